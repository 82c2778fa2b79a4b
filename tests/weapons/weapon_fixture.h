#pragma once
// The player's rig on an empty range, facing +Z, with its rifle drawn and ready (after ready()). Targets are
// made by the tests; a HitRecorder on a target writes down what it was told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../game/level_fixture.h"
#include "engine/animation/clip_animation.h"
#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/scene/register.h"
#include "engine/sound/audio.h"
#include "game/core/player_values.h"
#include "game/level/LevelLogic.h"
#include "game/player/CXshooter.h"
#include "game/player/RayFirer.h"
#include "game/player/SniperShooter.h"
#include "game/player/playercontroller.h"
#include "kits/weapons/weapon_inventory.h"

// Writes down the "BulletHit" and "Damage" messages its object receives.
class HitRecorder : public rl::Component {
public:
    std::vector<float> bulletHits, damages;
    void BulletHit(float amount) { bulletHits.push_back(amount); }
    void Damage(float amount) { damages.push_back(amount); }
};

class WeaponFixture : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        PlayerValues::resetForNewRun();
        engine().loadSceneFile(std::filesystem::path(RIDGELINE_TEST_SCENES) / "weapons" / "range.json");
        ASSERT_NE(find("Player"), nullptr);
    }
    // The player starts with the sniper rifle: the rifle is drawn and its ready clip plays out.
    void ready() {
        frames(45);
        inventory().switchTo(0);
        seconds(0.6f);
        frames(45);
    }

    rl::SceneObject* find(const std::string& path) { return engine().scene().find(path); }
    CXshooter& rifle() { return *engine().scene().find("Player/Camera/Gunspring/Rifle")->getComponent<CXshooter>(); }
    WeaponInventory& inventory() { return *find("Player")->getComponent<WeaponInventory>(); }
    playercontroller& body() { return *find("Player")->getComponent<playercontroller>(); }
    rl::Input& input() { return engine().input(); }
    void hold(const char* button, bool down = true) { input().setButton(rl::Name(button), down); }
    // Presses a button for one frame.
    void press(const char* button) {
        hold(button);
        frames(1);
        hold(button, false);
    }

    // A box target `distance` ahead of the camera, at its height.
    rl::SceneObject& target(const std::string& name, const char* tag, float distance = 10, rl::Vec3 size = {2, 2, 0.5f}) {
        rl::SceneObject& o = engine().scene().createObject(rl::Name(name));
        o.setTag(rl::Name(tag));
        o.setPosition({0, 1.75f, distance});
        o.addComponent<rl::BoxCollider>().size = size;
        return o;
    }
    HitRecorder& recorder(rl::SceneObject& o) { return o.addComponent<HitRecorder>(); }
    int count(const std::string& name) {
        int n = 0;
        engine().scene().forEachObject([&](rl::SceneObject& o) { n += o.name() == name && o.activeInHierarchy(); });
        return n;
    }
};
