// The bullet camera: it follows only a shot whose look-ahead ends the level, slows the
// bullets' own flight (never the game clock), holds after the strike and gives the view back.
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "sniper_fixture.h"

namespace {

// The overlook: a bush at z 15 (passed through), hidden concrete cover at z 25, the soldier
// with his front at z 49.5. Bullets fly at 100 along +Z; the camera slows them to 0.2.
class BulletCameraTest : public SniperFixture {
protected:
    BulletCamera& camera() { return *hidden("BulletCam").getComponent<BulletCamera>(); }
    bool cameraShown() { return hidden("BulletCam").activeInHierarchy(); }
    int soldierStrikes(const std::string& bullet) {
        int n = 0;
        for (const std::string& s : StrikeLog::struckBy(bullet)) n += s == "Soldier" ? 1 : 0;
        return n;
    }
    std::int64_t soldierStrikeFrame(const std::string& bullet) {
        for (const StrikeNote& n : StrikeLog::notes)
            if (n.bullet == bullet && n.struck == "Soldier") return n.frame;
        return -1;
    }
    SniperBullet& fireNamed(const char* name, const char* prefab = "Bullet") {
        SniperBullet& b = fire(prefab);
        b.object().setName(name);
        return b;
    }
};

TEST_F(BulletCameraTest, FollowsOnlyAShotWhoseLookAheadEndsTheLevel) {
    struct Case {
        const char* prefab;
        int soldiersLeft;
        bool cover;
        bool followed;
    };
    const std::vector<Case> cases = {
        {"Bullet", 1, false, true},
        {"Bullet", 2, false, false},       // the soldier is not the last one
        {"Bullet", 1, true, false},        // the shot stops at the cover first
        {"BareBullet", 1, false, false},   // no "goes on" answer: the bush is taken as the stop
        {"PlainBullet", 1, false, false},  // no handler, nothing to ask
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.prefab << ", " << c.soldiersLeft << " left, cover " << c.cover);
        restart();
        load("overlook.json");
        EXPECT_FALSE(cameraShown());
        StrikeLog::soldiersLeft = c.soldiersLeft;
        if (c.cover) hidden("Cover").setActive(true);
        SniperBullet& bullet = fire(c.prefab);
        frames(1);
        EXPECT_EQ(bullet.followed(), c.followed);
        EXPECT_EQ(cameraShown(), c.followed);
        EXPECT_NEAR(bullet.distanceFlown(), 100 * kFrame * (c.followed ? 0.2f : 1.0f), 1e-4f);
    }
}

TEST_F(BulletCameraTest, TheFollowedShotFliesSlowTheCameraRidesBehindThenHoldsAndHides) {
    load("overlook.json");
    SniperBullet& bullet = fireNamed("Shot");
    const std::int64_t before = frameNow();
    float flown = 0;
    int slowFrames = 0;
    while (soldierStrikes("Shot") == 0 && frameNow() - before < 400) {
        frames(1);
        EXPECT_EQ(engine().clock().timeScale(), 1.0f) << "the game clock is never slowed";
        EXPECT_FLOAT_EQ(engine().clock().deltaTime(), kFrame);
        if (!bullet.followed()) break;
        ++slowFrames;
        EXPECT_NEAR(bullet.distanceFlown() - flown, 100 * 0.2f * kFrame, 1e-4f);
        flown = bullet.distanceFlown();
        // Behind the bullet, looking along its flight.
        const rl::SceneObject& cam = hidden("BulletCam");
        EXPECT_LT(cam.position().z, bullet.object().position().z);
        EXPECT_TRUE(rl::approxEqual(cam.forward(), rl::kForward, 1e-4f));
    }
    // 49.5 units at 20 a second, a third of a unit a frame: the 149th frame gets there.
    EXPECT_EQ(soldierStrikeFrame("Shot"), before + 149);
    EXPECT_EQ(slowFrames, 148) << "followed up to the frame of the strike";
    EXPECT_EQ(StrikeLog::struckBy("Shot"), (std::vector<std::string>{"Bush", "Soldier"}));

    // The strike ends the follow: the bullet goes on at full pace, the camera holds still.
    EXPECT_FALSE(bullet.followed());
    EXPECT_TRUE(camera().holding());
    const rl::Vec3 held = hidden("BulletCam").position();
    flown = bullet.distanceFlown();
    frames(1);
    EXPECT_NEAR(bullet.distanceFlown() - flown, 100 * kFrame, 1e-4f);
    EXPECT_TRUE(rl::approxEqual(hidden("BulletCam").position(), held));
    seconds(1.4f);
    EXPECT_TRUE(cameraShown());
    seconds(0.2f);
    EXPECT_FALSE(cameraShown()) << "the view is given back after the hold";
    EXPECT_EQ(engine().clock().timeScale(), 1.0f);
}

TEST_F(BulletCameraTest, ASecondShotWhileOneIsFollowedIsSlowedTooButNotFollowed) {
    load("overlook.json");
    SniperBullet& first = fireNamed("First");
    frames(30);
    ASSERT_TRUE(first.followed());
    SniperBullet& second = fireNamed("Second");
    frames(1);
    EXPECT_FALSE(second.followed());
    EXPECT_TRUE(first.followed()) << "the camera stays with the first shot";
    // Every bullet flies at the slowed pace while the camera follows, so none overtakes it.
    float flown = second.distanceFlown();
    frames(1);
    EXPECT_NEAR(second.distanceFlown() - flown, 100 * 0.2f * kFrame, 1e-4f);

    seconds(3);
    ASSERT_EQ(soldierStrikes("First"), 1);
    ASSERT_EQ(soldierStrikes("Second"), 1);
    EXPECT_LT(soldierStrikeFrame("First"), soldierStrikeFrame("Second"));
    int managers = 0;
    engine().scene().forEachObject([&](rl::SceneObject& o) { managers += o.name() == "BulletManager" ? 1 : 0; });
    EXPECT_EQ(managers, 1);
}

TEST_F(BulletCameraTest, AFollowedShotRemovedMidFlightEndsTheFollowAndTheNextShotIsFollowedAgain) {
    load("overlook.json");
    rl::LogCapture errors(rl::LogLevel::Error);
    rl::Ref<SniperBullet> bullet = fireNamed("Short");
    engine().scene().destroy(bullet->object(), 0.5f);  // the rifle's lifetime, cut short
    frames(1);
    ASSERT_TRUE(bullet->followed());
    seconds(0.5f);
    EXPECT_FALSE(bullet);
    EXPECT_TRUE(camera().holding());
    EXPECT_EQ(soldierStrikes("Short"), 0);
    seconds(1.6f);
    EXPECT_FALSE(cameraShown());

    SniperBullet& next = fireNamed("Next");
    frames(1);
    EXPECT_TRUE(next.followed());
    EXPECT_TRUE(errors.lines().empty());
}

TEST_F(BulletCameraTest, ALongShotIsSlowedLessSoTheFollowStaysWithinItsLongest) {
    struct Case {
        float soldierZ;
        float pace;  // max(0.2, flight time / 4 s), at most 1
    };
    for (const Case c : {Case{50, 0.2f}, Case{150, (149.5f / 100) / 4}, Case{450, 1.0f}}) {
        SCOPED_TRACE(::testing::Message() << "soldier at " << c.soldierZ);
        restart();
        load("overlook.json");
        obj("Soldier").setPosition({0, 0, c.soldierZ});
        SniperBullet& bullet = fireNamed("Long");
        frames(1);
        ASSERT_TRUE(bullet.followed());
        EXPECT_NEAR(camera().flightScale(), c.pace, 1e-3f);
    }
}

}  // namespace
