#pragma once
// Keys of the persistent preferences store.
#include <string>

namespace prefkeys {
// The unlock mark of level `level` of world `world`: "level1:3".
inline std::string level(int world, int level) { return "level" + std::to_string(world) + ":" + std::to_string(level); }
inline constexpr const char* MusicValue = "MusicValue";
inline constexpr const char* SoundValue = "SoundValue";
inline constexpr const char* Aim = "Aim";
inline constexpr const char* AimStatus = "Aim Status";
inline constexpr const char* Drag = "Drag";
inline constexpr const char* DragStatus = "Drag Status";
inline constexpr const char* SoundStatus = "Sound Status";
inline constexpr const char* Sound = "Sound";
inline constexpr const char* MusicStatus = "Music Status";
inline constexpr const char* Music = "Music";
// Switches of the options panel, ints: 1 on, 0 off.
inline constexpr const char* AimAssist = "AimAssist";        // absent: on for a touch player, off for the mouse
inline constexpr const char* BulletCamera = "BulletCamera";  // absent: on; the camera rides a sniper's kill shot
}  // namespace prefkeys
