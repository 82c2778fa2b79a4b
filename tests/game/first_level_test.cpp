// The first level as the player meets it: it can be won with the sniper rifle alone, target by
// target (the jeep when it stands at the stop point facing the start), and it is lost to the
// soldiers' fire when the player only stands and watches.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "game/core/player_values.h"
#include "game/player/SniperShooter.h"
#include "game/player/look.h"
#include "level_fixture.h"

namespace {

class FirstLevel : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        PlayerValues::resetForNewRun();
        engine().loadScene("Level1.1");
        ASSERT_NE(player(), nullptr);
        seconds(1);  // the rifle comes out and is ready
    }

    rl::SceneObject* player() { return engine().scene().findWithTag(rl::Name("Player")); }
    template <class T> T& first() {
        T* found = nullptr;
        engine().scene().forEachObject([&](rl::SceneObject& o) {
            if (!found && o.activeInHierarchy()) found = o.getComponent<T>();
        });
        EXPECT_NE(found, nullptr);
        return *found;
    }
    rl::Input& input() { return engine().input(); }
    void press(const char* button) {
        input().setButton(rl::Name(button), true);
        frames(1);
        input().setButton(rl::Name(button), false);
    }

    // Turns the body and tilts the camera pivot until the scope camera looks at `point` (it
    // sits off the pivot, so a few rounds settle it).
    void aimAt(rl::Vec3 point) {
        const rl::Camera& scope = *first<SniperShooter>().NormalCamera;
        camerarotate& pivot = first<camerarotate>();
        for (int round = 0; round < 4; ++round) {
            const rl::Vec3 to = point - scope.object().position();
            const float yaw = glm::degrees(std::atan2(to.x, to.z));
            const float pitch = glm::degrees(std::atan2(to.y, std::hypot(to.x, to.z)));
            player()->setLocalEulerAngles({0, yaw, 0});
            pivot.rotationY = pitch;
            frames(1);
        }
    }

    // Fires one round at the object, at `height` above its feet, and lets the bolt cycle.
    void shootAt(const std::string& name, float height) {
        rl::SceneObject* target = engine().scene().find(name);
        if (!target) return;
        aimAt(target->position() + rl::Vec3(0, height, 0));
        press("Fire1");
        seconds(2.5f);  // the bullet's flight, its slow-motion camera, the bolt; a reload after the fifth
    }

    rl::SceneObject* jeep() { return engine().scene().find("Vehicle"); }
    // Until the jeep stands held at the stop point seen from the start, at most `limit` seconds.
    bool untilHeldAtTheNearStop(float limit) {
        const rl::Vec3 stop = engine().scene().find("JeepStopEast")->position();
        for (float t = 0; t < limit; t += 1.0f / 60) {
            rl::SceneObject* j = jeep();
            if (!j) return false;
            rl::Vec3 off = j->position() - stop;
            off.y = 0;
            if (j->getComponent<rl::Rigidbody>()->isKinematic && glm::length(off) < 6) return true;
            frames(1);
        }
        return false;
    }
};

TEST_F(FirstLevel, IsWonWithTheSniperRifleTargetByTarget) {
    press("Aim");  // through the scope: the rifle's aimed spread
    struct Target {
        const char* name;
        float height;
    };
    // The shooters first: they are the ones hurting the player from the start. The tower
    // soldier shows only his head and shoulders over the rail, and the bullet drops on its way.
    const Target targets[] = {{"TowerSoldier1", 1.7f}, {"StaticSoldier1", 1.3f},  {"PatrolSoldier1", 1.3f},
                              {"PatrolSoldier2", 1.3f}, {"WanderSoldier1", 1.3f}};
    for (const Target& t : targets)
        for (int shot = 0; shot < 3 && engine().scene().find(t.name); ++shot) shootAt(t.name, t.height);
    // The jeep drives its circuit: the drum is shot while it stands, where it is then.
    for (int shot = 0; shot < 3 && LevelLogic::enemyVehicleInScene > 0; ++shot) {
        ASSERT_TRUE(untilHeldAtTheNearStop(60)) << "the jeep never stood at the near stop";
        shootAt("Vehicle/Barrel", 0.25f);  // over the tail of the jeep's body, which hides the drum's foot
    }
    seconds(3);
    // Each enemy is counted off once: the counters end at zero, not below.
    EXPECT_EQ(LevelLogic::enemyTerroristInScene, 0);
    EXPECT_EQ(LevelLogic::enemyVehicleInScene, 0);
    EXPECT_EQ(LevelLogic::towerTerroristInScene, 0);
    EXPECT_TRUE(hub().levelComplete);
    EXPECT_FALSE(hub().gameOver);
    EXPECT_GT(LevelLogic::playerHealth, 0);
    EXPECT_EQ(pref("level1:2"), 1) << "the next level is unlocked";
}

// The jeep laps its own circuit west of the bunkers, clear of everything standing there, and
// stands 3 s at each stop point before it drives on.
TEST_F(FirstLevel, TheJeepDrivesItsCircuitAndStopsAtTheStopPoints) {
    rl::SceneObject& car = *jeep();
    rl::Rigidbody& body = *car.getComponent<rl::Rigidbody>();
    const rl::Vec3 start = car.position();
    float farthest = 0, lowestUp = 1;
    bool east = false, west = false;
    for (float t = 0; t < 90 && !(east && west); t += 1.0f / 60) {
        frames(1);
        farthest = std::max(farthest, glm::length(car.position() - start));
        lowestUp = std::min(lowestUp, car.up().y);
        if (!body.isKinematic) continue;
        const auto near = [&](const char* stop) {
            rl::Vec3 off = car.position() - engine().scene().find(stop)->position();
            off.y = 0;
            return glm::length(off) < 6;
        };
        east = east || near("JeepStopEast");
        west = west || near("JeepStopWest");
        const rl::Vec3 held = car.position();
        seconds(2.8f);
        EXPECT_TRUE(body.isKinematic);
        EXPECT_LT(glm::length(car.position() - held), 0.01f) << "held still";
        seconds(0.4f);
        EXPECT_FALSE(body.isKinematic) << "drives on after 3 s";
        seconds(1);
        EXPECT_GT(glm::length(car.position() - held), 2.0f);
    }
    EXPECT_TRUE(east) << "at " << car.position().x << ", " << car.position().z;
    EXPECT_TRUE(west);
    EXPECT_GT(farthest, 25.0f) << "the jeep crosses its oval";
    EXPECT_GT(lowestUp, 0.9f) << "upright";
    EXPECT_EQ(LevelLogic::enemyVehicleInScene, 1) << "still the level's one vehicle";
    EXPECT_EQ(car.tag(), rl::Name("Vehicle"));
}

TEST_F(FirstLevel, IsLostWhenThePlayerOnlyWatches) {
    for (int s = 0; s < 180 && !hub().gameOver; ++s) seconds(1);
    EXPECT_TRUE(hub().gameOver);
    EXPECT_FALSE(hub().levelComplete);
    EXPECT_LE(LevelLogic::playerHealth, 0);
}

}  // namespace
