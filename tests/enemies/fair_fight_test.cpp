// One fight at any frame rate: a rifleman on the ground and a tower soldier firing at the
// player, stepped at 30, 60 and 120 frames per second; and what the soldiers see of him.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/base/random.h"
#include "engine/engine.h"
#include "engine/scene/register.h"
#include "engine/sound/audio.h"
#include "game/enemies/StaticFireBehavior.h"
#include "game/level/LevelLogic.h"

namespace {

// Stands in for the player's controller: loses what "Damage" says and keeps the level's
// record of his health, as the controller does.
class FairFightPlayer : public rl::Component {
public:
    void Damage(float amount) {
        hitpoints -= amount;
        LevelLogic::playerHealth = hitpoints;
        ++hits;
    }
    float hitpoints = 100;
    int hits = 0;
};

}  // namespace

RL_COMPONENT(FairFightPlayer, RL_OPERATIONS(Damage))

namespace {

const std::filesystem::path kEnemyScenes = std::filesystem::path(RIDGELINE_TEST_SCENES) / "enemies";

class FairFightTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    void TearDown() override {
        engine_.reset();
        LevelLogic::resetForNewRun();
    }
    void start() {
        engine_.reset();
        LevelLogic::resetForNewRun();
        LevelLogic::intance.reset();
        rl::Random::seed(7);
        engine_ = std::make_unique<rl::Engine>(rl::EngineOptions{.contentDir = kEnemyScenes / "content"});
        engine_->loadSceneFile(kEnemyScenes / "fair_fight.json");
    }
    rl::SceneObject& obj(const char* path) {
        rl::SceneObject* o = engine_->scene().find(path);
        if (!o) throw std::runtime_error(std::string("no object ") + path);
        return *o;
    }
    FairFightPlayer& player() { return *obj("Player").getComponent<FairFightPlayer>(); }
    int shots(const char* shooter) { return obj(shooter).getComponent<rl::AudioSource>()->oneShotsPlaying(); }
    // Game seconds at `fps` frames a second.
    void play(float seconds, int fps) {
        const int n = static_cast<int>(seconds * static_cast<float>(fps) + 0.5f);
        for (int k = 0; k < n; ++k) engine_->step(1.0f / static_cast<float>(fps));
    }
    // Raises a box of cover `height` tall across the line between the rifleman and the player.
    void cover(float height) {
        rl::SceneObject& c = obj("Cover");
        c.setLocalScale({1, height, 1});
        c.setPosition({6, height / 2, 0});
    }

private:
    std::unique_ptr<rl::Engine> engine_;
};

TEST_F(FairFightTest, TheSameFightCostsTheSameHealthAtThirtySixtyAndOneHundredTwentyFramesASecond) {
    // The 20 s of Level1.1's play test: 11 s of the rifleman's fire (3 hit points a second) and
    // the tower soldier's stays (1.2 a second).
    play(20, 60);
    const float at60 = player().hitpoints;
    const int lookoutAt60 = shots("Lookout");
    ASSERT_LT(at60, 70.0f) << "both soldiers hurt the player";
    ASSERT_GT(at60, 40.0f);
    for (int fps : {30, 120}) {
        SCOPED_TRACE(::testing::Message() << fps << " frames a second");
        start();
        play(20, fps);
        // Within a hit point of the 60-frame fight (its loss is some 45): the fire phases' ends
        // fall on frame boundaries.
        EXPECT_NEAR(player().hitpoints, at60, 1.0f);
        EXPECT_NEAR(shots("Lookout"), lookoutAt60, 1);
    }
}

TEST_F(FairFightTest, TheTowerSoldierSoundsAtMostTwoShotsASecondEachOneSound) {
    for (int fps : {30, 60, 120}) {
        SCOPED_TRACE(::testing::Message() << fps << " frames a second");
        start();
        obj("Rifleman").setActive(false);
        int last = shots("Lookout");
        float lastShot = -1;
        for (int k = 0; k < 10 * fps; ++k) {
            play(1.0f / static_cast<float>(fps), fps);
            const int now = shots("Lookout");
            EXPECT_LE(now - last, 1) << "one sound a shot";
            if (now > last) {
                const float t = static_cast<float>(k + 1) / static_cast<float>(fps);
                if (lastShot >= 0) EXPECT_GE(t - lastShot, 0.5f - 1e-3f);
                lastShot = t;
            }
            last = now;
        }
        EXPECT_GE(shots("Lookout"), 4) << "he does fire";
    }
}

// What a man standing there would see: over open ground, over knee-high sandbags, not through
// a wall.
TEST_F(FairFightTest, ASoldierOnLevelGroundHurtsThePlayerWheneverAManStandingThereWouldSeeHim) {
    struct Case {
        const char* what;
        float coverHeight;  // 0: none
        bool hurts;
    };
    for (const Case& c : {Case{"open ground", 0, true}, Case{"knee-high cover", 0.5f, true}, Case{"a wall", 3, false}}) {
        SCOPED_TRACE(c.what);
        start();
        obj("Lookout").setActive(false);
        if (c.coverHeight > 0) cover(c.coverHeight);
        play(8, 60);  // one rest and one fire of the rifleman's cycle
        if (c.hurts) {
            // Every frame of the five seconds of fire: 3 hit points a second.
            EXPECT_NEAR(player().hitpoints, 100 - 15, 0.2f);
        } else {
            EXPECT_EQ(player().hits, 0);
        }
    }
}

TEST_F(FairFightTest, SoldiersHoldFireAtADeadPlayer) {
    struct Case {
        const char* what;
        float health;
    };
    for (const Case& c : {Case{"dead from the start", 0}, Case{"killed in the fight", 4}}) {
        SCOPED_TRACE(c.what);
        start();
        player().hitpoints = c.health;
        LevelLogic::playerHealth = c.health;
        play(4, 60);  // the rifleman has opened fire; a second of it takes 3 hit points
        ASSERT_LE(player().hitpoints, 0.0f);
        const int hits = player().hits;
        const int riflemanShots = shots("Rifleman");
        const int lookoutShots = shots("Lookout");
        play(16, 60);
        EXPECT_EQ(player().hits, hits);
        EXPECT_EQ(shots("Rifleman"), riflemanShots);
        EXPECT_EQ(shots("Lookout"), lookoutShots);
        EXPECT_GT(player().hitpoints, -0.1f) << "no fire after the frame that killed him";
    }
}

}  // namespace
