// The bullet camera on kill shots: it follows a shot that fells a soldier even when the level
// goes on (at the kill shot's own pace), not when the player has turned it off, and it never
// stops inside what the bullet passes through nor closer to the strike than its clearance.
#include "engine/scene/preferences.h"
#include "engine/scene/register.h"
#include "kits/sniper/bullet_manager.h"
#include "sniper_fixture.h"

// The test handler that also says a "Terrorist" falls to every strike.
class SniperTestsKillHandler : public SniperTestsHandler {
public:
    bool fells(const rl::RaycastHit& hit) const override { return hit.object().compareTag("Terrorist"); }
};
RL_COMPONENT(SniperTestsKillHandler)

namespace {

class KillShotCameraTest : public SniperFixture {
protected:
    BulletCamera& camera() { return *hidden("BulletCam").getComponent<BulletCamera>(); }
    bool cameraShown() { return hidden("BulletCam").activeInHierarchy(); }
};

TEST_F(KillShotCameraTest, FollowsAKillShotUnlessTurnedOffAndSlowsOnlyTheLevelEndingOne) {
    struct Case {
        const char* prefab;
        int soldiersLeft;
        int preference;  // "BulletCamera"; -1: not set
        bool followed;
        float pace;
    };
    const Case cases[] = {
        {"KillBullet", 2, -1, true, 1},     // a kill the level goes on after
        {"KillBullet", 1, -1, true, 0.2f},  // the last one: slow motion
        {"KillBullet", 2, 0, false, 1},     // turned off in the settings
        {"KillBullet", 1, 0, false, 1},
        {"KillBullet", 2, 1, true, 1},
        {"Bullet", 2, -1, false, 1},  // a handler that says nothing of kills
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.prefab << ", " << c.soldiersLeft << " left, preference " << c.preference);
        restart();
        if (c.preference >= 0) engine().preferences().setInt(BulletManager::kPreference, c.preference);
        load("overlook.json");
        StrikeLog::soldiersLeft = c.soldiersLeft;
        SniperBullet& bullet = fire(c.prefab);
        frames(1);
        EXPECT_EQ(bullet.followed(), c.followed);
        EXPECT_EQ(cameraShown(), c.followed);
        EXPECT_NEAR(bullet.distanceFlown(), 100 * kFrame * c.pace, 1e-4f);
    }
}

TEST_F(KillShotCameraTest, NeverStopsInsideWhatTheBulletPassesNorNearerTheStrikeThanItsClearance) {
    load("overlook.json");
    StrikeLog::soldiersLeft = 1;  // slow: many camera places along the way
    camera().clearance = 3;
    const rl::SceneObject& bush = obj("Bush");
    SniperBullet& bullet = fire("KillBullet");
    const std::string name = bullet.object().name();
    frames(1);
    ASSERT_TRUE(bullet.followed());
    int inside = 0;
    for (int f = 0; f < 400 && cameraShown(); ++f) {
        frames(1);
        const rl::Vec3 at = hidden("BulletCam").position() - bush.position();
        inside += std::abs(at.x) <= 1 && std::abs(at.y) <= 1 && std::abs(at.z) <= 0.25f ? 1 : 0;
        // The soldier's front face is at z 49.5.
        EXPECT_GE(49.5f - hidden("BulletCam").position().z, camera().clearance - 1e-3f);
    }
    EXPECT_EQ(inside, 0) << "frames with the camera inside the bush";
    EXPECT_FALSE(cameraShown()) << "the follow ended and the view came back";
    int strikes = 0;
    for (const std::string& s : StrikeLog::struckBy(name)) strikes += s == "Soldier" ? 1 : 0;
    EXPECT_EQ(strikes, 1) << "the bullet reached the soldier";
}

}  // namespace
