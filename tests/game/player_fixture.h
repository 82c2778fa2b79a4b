#pragma once
// The player on a small course: flat ground, a wall ahead (+Z), a low roof at x = -10, a
// ladder at x = 10 and a ledge, with a level hub that counts one far-away soldier.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/interface/gui.h"
#include "engine/physics/physics.h"
#include "engine/sound/audio.h"
#include "game/core/player_values.h"
#include "game/player/look.h"
#include "game/player/playercontroller.h"
#include "level_fixture.h"

class PlayerFixture : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        PlayerValues::resetForNewRun();
        engine().loadSceneFile(std::filesystem::path(RIDGELINE_TEST_SCENES) / "player" / "course.json");
        player_ = engine().scene().find("Player");
        ASSERT_NE(player_, nullptr);
    }

    rl::SceneObject& player() { return *player_; }
    playercontroller& body() { return *player_->getComponent<playercontroller>(); }
    rl::CharacterController& capsule() { return *player_->getComponent<rl::CharacterController>(); }
    rl::AudioSource& steps() { return *engine().scene().find("Player/Steps")->getComponent<rl::AudioSource>(); }
    rl::AudioSource& voice() { return *engine().scene().find("Player/Voice")->getComponent<rl::AudioSource>(); }
    rl::Input& input() { return engine().input(); }

    // Puts the player somewhere before the first frame (or between frames).
    void place(rl::Vec3 at) { player_->setPosition(at); }
    // Runs until the capsule stands on the ground (at most `limit` frames).
    void settle(int limit = 120) {
        for (int i = 0; i < limit && !(i > 0 && capsule().isGrounded()); ++i) frames(1);
    }

private:
    rl::SceneObject* player_ = nullptr;
};
