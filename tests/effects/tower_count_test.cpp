// A tower soldier's fall is counted once, on the tower counter, and the level stays open
// while a soldier still stands.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "effects_fixture.h"
#include "engine/physics/physics.h"
#include "game/effects/SniperBulletStrike.h"
#include "game/level/LevelLogic.h"
#include "kits/sniper/sniper_bullet.h"

namespace {

class TowerCountTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        LevelLogic::enemyActive = true;  // past the run's mass alert
        load("soldiers.json");
        // The hub with no objectives of its own: the counters are the test's.
        LevelLogic::enemyTerroristInScene = 1;
        LevelLogic::enemyVehicleInScene = 0;
        LevelLogic::towerTerroristInScene = 1;
        scene().createObject("Level").addComponent<LevelLogic>();
        frames(1);
        ASSERT_FALSE(LevelLogic::intance->levelComplete);
    }
    // A sniper bullet's strike on `target`, along +Z at chest height.
    void snipe(const std::string& target) {
        rl::SceneObject& o = obj(target);
        const rl::Vec3 from{o.position().x, 1.2f, o.position().z - 5};
        rl::SceneObject& b = scene().createObject("SniperBullet");
        b.setPosition(from);
        auto& bullet = b.addComponent<SniperBullet>();
        bullet.setEnabled(false);
        auto& strike = b.addComponent<SniperBulletStrike>();
        for (const rl::RaycastHit& h : rl::Physics::raycastAll(from, rl::kForward, 20))
            if (&h.object() == &o) {
                strike.strike(h, bullet);
                return;
            }
        throw std::runtime_error("the ray misses " + target);
    }
};

TEST_F(TowerCountTest, ATowerSoldiersFallLowersOnlyTheTowerCounterAndTheLevelWaitsForTheLastSoldier) {
    snipe("Lookout");
    frames(2);
    EXPECT_EQ(scene().find("Lookout"), nullptr) << "fallen and removed";
    EXPECT_EQ(LevelLogic::towerTerroristInScene, 0);
    EXPECT_EQ(LevelLogic::enemyTerroristInScene, 1) << "the soldier still stands";
    EXPECT_FALSE(LevelLogic::intance->levelComplete);

    snipe("Rifleman");
    frames(1);
    EXPECT_EQ(LevelLogic::enemyTerroristInScene, 0);
    EXPECT_TRUE(LevelLogic::intance->levelComplete);
}

}  // namespace
