#pragma once
// Object names the logic looks up, and the messages and operations sent by name.
#include <string>

#include "engine/base/name.h"

namespace objects {
inline constexpr const char* GUIelements = "GUIelements";
inline constexpr const char* LoadingCanvas = "LoadingCanvas";
inline constexpr const char* LoadingImage = "LoadingImage";
inline constexpr const char* Vehicle = "Vehicle";
inline constexpr const char* LandRover_1 = "LandRover_1";
inline constexpr const char* Gunspring = "Gunspring";
inline constexpr const char* Target = "Target";  // the turrets' aim point, found by name (not by tag)
inline constexpr const char* ArmsPistol = "arms@pistol2";
inline constexpr const char* PatrolSoldier1 = "PatrolSoldier1";
inline constexpr const char* PatrolSoldier2 = "PatrolSoldier2";
// "LockedLevel" + level number.
inline std::string LockedLevel(int level) { return "LockedLevel" + std::to_string(level); }
inline constexpr const char* LockStatus = "Status";  // the line on a lock cover, under it
// "WanderSoldier1" ... "WanderSoldier4".
inline std::string WanderSoldier(int n) { return "WanderSoldier" + std::to_string(n); }
}  // namespace objects

namespace messages {
inline const rl::Name Damage{"Damage"};        // float amount
inline const rl::Name BulletHit{"BulletHit"};  // whole-number amount
// The weapon kit's own messages ("doRetract", "doNormal", "pickAmmo", "throwstuff", "melee")
// are published by the kit: kits/weapons/weapon_names.h.
}  // namespace messages

// Operations run by name after a delay or on a repeating timer.
namespace operations {
inline const rl::Name ShowNextLevelUI{"ShowNextLevelUI"};
inline const rl::Name MissionClear{"MissionClear"};
inline const rl::Name MissionFail{"MissionFail"};
inline const rl::Name GameOver{"GameOver"};
inline const rl::Name LoadMenuScene{"LoadMenuScene"};
inline const rl::Name PatrolOnAction{"PatrolOnAction"};
inline const rl::Name StopEffect{"StopEffect"};
inline const rl::Name StartEffect{"StartEffect"};
inline const rl::Name StartVechileMoving{"StartVechileMoving"};
inline const rl::Name ChangeMaterialColor{"ChangeMaterialColor"};
inline const rl::Name ExplosiveInScene{"ExplosiveInScene"};
inline const rl::Name RandomExplosion{"RandomExplosion"};
}  // namespace operations

// Scene names built from world and level numbers.
namespace scenes {
inline std::string level(int world, int level) { return "Level" + std::to_string(world) + "." + std::to_string(level); }
inline std::string levelScreen(int world) { return "LevelScreen" + std::to_string(world); }
inline constexpr const char* Splash = "Splash";
inline constexpr const char* Menu = "Menu";
}  // namespace scenes
