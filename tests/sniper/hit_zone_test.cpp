// Hit-zone targets: whole-number hit points, zone multipliers, and the one fall as the points
// drop from 1 or more to 0 or less, which the strike tells whoever struck.
#include <string>
#include <vector>

#include "sniper_fixture.h"

namespace {

class HitZoneTest : public SniperFixture {
protected:
    HitZoneTarget& dummy() { return *obj("Dummy").getComponent<HitZoneTarget>(); }
    // The strike of a bullet's ray on the collider of the object at `path`.
    rl::RaycastHit hitOn(const std::string& path) {
        rl::RaycastHit hit;
        hit.collider = obj(path).getComponent<rl::Collider>();
        hit.point = obj(path).position();
        hit.normal = rl::kBack;
        return hit;
    }
};

// Dummy zones: Head 2.5, Chest 1, Arm 0.5, Leg 0.35.
TEST_F(HitZoneTest, AZoneTakesTheBulletDamageTimesItsMultiplierRoundedToWholePoints) {
    struct Case {
        const char* zone;
        int damage;
        int before;
        int after;
        bool downed;
    };
    const std::vector<Case> cases = {
        {"Head", 100, 300, 50, false},
        {"Leg", 100, 100, 65, false},
        {"Leg", 25, 100, 91, false},    // 8.75 -> 9
        {"Arm", 25, 100, 87, false},    // 12.5 -> 13: halves round away from zero
        {"Leg", 100, 36, 1, false},     // 1 left is still up
        {"Leg", 100, 35, 0, true},      // exactly 0 is down
        {"Chest", 100, 100, 0, true},
        {"Head", 100, 1, -249, true},   // overkill is kept
        {"Chest", 100, 0, 0, false},    // already down: ignored
        {"Chest", 100, -5, -5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.zone << " " << c.damage << " on " << c.before);
        restart();
        load("dummy.json");
        dummy().hitPoints = c.before;
        SniperBullet& bullet = fire("PlainBullet");
        bullet.damage = c.damage;
        EXPECT_EQ(bullet.impact(hitOn(std::string("Dummy/") + c.zone)), c.downed ? 1 : 0) << "targets felled";
        EXPECT_EQ(dummy().hitPoints, c.after);
        EXPECT_EQ(dummy().dead(), c.after <= 0);
        frames(1);
        EXPECT_EQ(engine().scene().find("Mark(Clone)"), nullptr) << "a zone took the strike: no impact mark";
    }
}

TEST_F(HitZoneTest, ATargetFallsOnceAsThePointsDropFromOneOrMoreToZeroOrLess) {
    struct Case {
        int start;
        std::vector<int> strikes;
        std::vector<bool> downedBy;  // what each strike returns
    };
    const std::vector<Case> cases = {
        {10, {5, 5, 5}, {false, true, false}},
        {10, {20, 20}, {true, false}},
        {1, {1}, {true}},
        {0, {10}, {false}},         // left at 0: never down
        {-5, {10}, {false}},
        {10, {-5, 20}, {false, true}},  // no check of the sign: a negative strike heals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << c.start << ", " << c.strikes.size() << " strikes");
        restart();
        load("dummy.json");
        dummy().hitPoints = c.start;
        int falls = 0;
        for (std::size_t i = 0; i < c.strikes.size(); ++i) {
            EXPECT_EQ(dummy().strike(c.strikes[i]), c.downedBy[i]) << "strike " << i;
            falls += c.downedBy[i] ? 1 : 0;
        }
        EXPECT_EQ(obj("Dummy").getComponent<SniperTestsFallProbe>()->falls, falls) << "its death steps ran once per fall";
    }
}

TEST_F(HitZoneTest, AFallenTargetsZonesAreSwitchedOffSoTheNextShotPassesThrough) {
    load("dummy.json");
    // Chest high, straight at the dummy (chest 100 points at 1x), with the berm behind it.
    fire("PlainBullet", {0, 1.1f, 0}, rl::kForward, 600);
    frames(3);
    EXPECT_TRUE(dummy().dead());
    for (const char* zone : {"Dummy/Head", "Dummy/Chest", "Dummy/Arm", "Dummy/Leg"})
        EXPECT_FALSE(obj(zone).getComponent<rl::Collider>()->enabled()) << zone;
    EXPECT_EQ(obj("Dummy").getComponent<SniperTestsFallProbe>()->falls, 1);
    EXPECT_EQ(engine().scene().find("Mark(Clone)"), nullptr);

    fire("PlainBullet", {0, 1.1f, 0}, rl::kForward, 600);
    frames(3);
    const rl::SceneObject* mark = engine().scene().find("Mark(Clone)");
    ASSERT_NE(mark, nullptr) << "the second shot went through to the berm";
    EXPECT_NEAR(mark->position().z, 19.5f, 1e-3f);
    EXPECT_EQ(obj("Dummy").getComponent<SniperTestsFallProbe>()->falls, 1);
}

TEST_F(HitZoneTest, ZonesSwitchedOffByAStrikeTakeNoFurtherStrikeInTheSameFlightStep) {
    // From the side, through chest then arm in one step: the chest strike fells the dummy.
    load("dummy.json");
    SniperBullet& bullet = fire("Bullet", {-5, 1.1f, 10}, rl::kRight, 6000);
    bullet.maxDistance = 8;  // short of the scarecrow
    frames(2);
    EXPECT_EQ(StrikeLog::struckBy("Bullet(Clone)"), std::vector<std::string>{"Chest"});
    EXPECT_EQ(StrikeLog::felled, 1) << "the impact told the strike handler of the fall";
    EXPECT_EQ(dummy().hitPoints, 0);
}

TEST_F(HitZoneTest, ATargetWithABodyLeavesItInItsPlace) {
    load("dummy.json");
    const rl::Vec3 at = obj("Scarecrow").position();
    SniperBullet& bullet = fire("PlainBullet");
    bullet.damage = 50;
    EXPECT_EQ(bullet.impact(hitOn("Scarecrow/Straw")), 1);
    frames(1);
    EXPECT_EQ(engine().scene().find("Scarecrow"), nullptr) << "the target makes way for its body";
    ASSERT_NE(engine().scene().find("Body(Clone)"), nullptr);
    EXPECT_TRUE(rl::approxEqual(obj("Body(Clone)").position(), at));
    seconds(3.1f);
    EXPECT_EQ(engine().scene().find("Body(Clone)"), nullptr) << "removed after bodyLifeTime";
}

TEST_F(HitZoneTest, ABodyLifeTimeOfZeroOrLessMeansTheBodyStays) {
    struct Case {
        float lifeTime;
        bool stays;
    };
    const Case cases[] = {{0.5f, false}, {0, true}, {-1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "bodyLifeTime " << c.lifeTime);
        restart();
        load("dummy.json");
        obj("Scarecrow").getComponent<HitZoneTarget>()->bodyLifeTime = c.lifeTime;
        SniperBullet& bullet = fire("PlainBullet");
        bullet.damage = 50;
        ASSERT_EQ(bullet.impact(hitOn("Scarecrow/Straw")), 1);
        frames(1);
        ASSERT_NE(engine().scene().find("Body(Clone)"), nullptr) << "left in the target's place";
        seconds(10);
        EXPECT_EQ(engine().scene().find("Body(Clone)") != nullptr, c.stays);
    }
}

}  // namespace
