// The ray-cast firer: what a ray tells a soldier, the marks it leaves, the push it gives, and
// the knife's strike.
#include "weapon_fixture.h"

namespace {

class FirerTest : public WeaponFixture {
protected:
    RayFirer& firer() { return *find("Player/Camera/RifleFirePoint")->getComponent<RayFirer>(); }
    // With no spread and one projectile, a call to shoot() sends a single straight ray, so the
    // tests can expect exact counts and positions. It changes the firer of the current scene and
    // must be called again after each SetUp().
    void straight() {
        firer().inaccuracy = 0;
        firer().projectilecount = 1;
    }
};

// The pistol row and the last-soldier row both count one soldier, so only the object named
// "arms@pistol2" makes the difference between a hit of 25 and none. With two counted and no pistol
// the hit is 100.
TEST_F(FirerTest, TheSoldierRuleDecidesWhatARayTellsASoldier) {
    struct Case {
        const char* name;
        bool pistolOut;
        int soldiersCounted;
        std::vector<float> told;
        const char* logLine;
        int marks;
    };
    const Case cases[] = {
        {"pistol out", true, 1, {25}, "For Gun", 1},
        {"two or more counted", false, 2, {100}, "For Sniper", 1},
        {"the last soldier", false, 1, {}, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        frames(1);
        if (c.pistolOut) engine().scene().createObject("arms@pistol2");
        // The count is set by hand and need not match the scene, which holds one target soldier in
        // every row.
        LevelLogic::enemyTerroristInScene = c.soldiersCounted;
        rl::SceneObject& soldier = target("Soldier", "Terrorist");
        HitRecorder& told = recorder(soldier);
        straight();
        rl::LogCapture log;
        firer().shoot();
        // The whole list is compared, so the empty list of the last row fails on even one hit.
        EXPECT_EQ(told.bulletHits, c.told);
        if (c.logLine) {
            EXPECT_EQ(log.count(c.logLine), 1);
        }
        EXPECT_EQ(count("BloodSpray(Clone)"), c.marks);
    }
}

TEST_F(FirerTest, EveryRayOfAShotThatStrikesASoldierTellsItSeparately) {
    frames(1);
    // Five counted keeps the rule on its 100 branch; at one, without the pistol, no ray would tell
    // anything.
    LevelLogic::enemyTerroristInScene = 5;
    // The face is 6 by 6 so that deflected rays still land on it; a single miss would leave fewer
    // than eight hits.
    HitRecorder& told = recorder(target("Soldier", "Terrorist", 10, {6, 6, 0.5f}));
    firer().projectilecount = 8;
    firer().inaccuracy = 0.08f;
    firer().shoot();
    // The parentheses matter: they make eight entries of 100, where braces would make the two
    // entries 8 and 100.
    EXPECT_EQ(told.bulletHits, std::vector<float>(8, 100));
}

TEST_F(FirerTest, MarksFollowTheStruckTagAndMoveWithWhatTheyStruck) {
    struct Case {
        const char* tag;
        const char* mark;  // nullptr: none
        bool attached;
    };
    const Case cases[] = {{"Untagged", "BulletHole", true}, {"Concrete", "BulletHole", true}, {"water", "Splash", true},
                          {"nodecal", "Dust", true},        {"flesh", "BloodSpray", false},   {"Barrel", "Dust", true},
                          {"Desert", "Dust", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        TearDown();
        SetUp();
        frames(1);
        rl::SceneObject& wall = target("Wall", c.tag);
        straight();
        firer().shoot();
        rl::SceneObject* mark = nullptr;
        engine().scene().forEachObject([&](rl::SceneObject& o) {
            if (c.mark && o.name() == std::string(c.mark) + "(Clone)") mark = &o;
        });
        if (!c.mark) {
            EXPECT_EQ(count("BulletHole(Clone)") + count("Dust(Clone)") + count("BloodSpray(Clone)") + count("Splash(Clone)"), 0);
            continue;
        }
        ASSERT_NE(mark, nullptr);
        // On the wall's near face, its up axis along the face's normal (towards the gun).
        EXPECT_NEAR(mark->position().z, 10 - 0.25f, 1e-3f);
        EXPECT_LT(glm::length(mark->up() - rl::Vec3(0, 0, -1)), 1e-3f);
        // This checks both ways: blood must not hang on the wall, and every other mark must.
        EXPECT_EQ(mark->parent() == &wall, c.attached);
    }
}

TEST_F(FirerTest, AStruckBodyIsPushedAlongTheGunsForwardAxisEvenWhenTheRayWasDeflected) {
    frames(1);
    rl::SceneObject& crate = target("Crate", "Wood", 6, {3, 3, 1});
    auto& body = crate.addComponent<rl::Rigidbody>();
    // Gravity would add a downward speed of its own and spoil the check that v.y stays near 0.
    body.useGravity = false;
    firer().inaccuracy = 0.08f;
    firer().projectilecount = 1;
    firer().force = 500;
    // Five separately deflected shots add up, so a push along the rays themselves would show as
    // sideways speed.
    for (int i = 0; i < 5; ++i) firer().shoot();
    frames(2);
    const rl::Vec3 v = body.velocity();
    EXPECT_GT(v.z, 0.5f);
    EXPECT_NEAR(v.x, 0, 1e-3f);
    EXPECT_NEAR(v.y, 0, 1e-3f);
}

TEST_F(FirerTest, TheKnifeDamagesWhatItStrikesAndItsAncestorsAndCutsSoldiers) {
    frames(1);
    rl::SceneObject& squad = engine().scene().createObject("Squad");
    HitRecorder& squadTold = recorder(squad);
    rl::SceneObject& soldier = target("Soldier", "Terrorist", 2);
    soldier.setParent(&squad);
    HitRecorder& told = recorder(soldier);
    rl::LogCapture log;
    firer().meleeStrike();
    EXPECT_EQ(told.damages, std::vector<float>{50});
    EXPECT_EQ(squadTold.damages, std::vector<float>{50});
    EXPECT_EQ(told.bulletHits, std::vector<float>{30});
    EXPECT_EQ(log.count("Terrorist"), 1);
    EXPECT_EQ(count("BloodSpray(Clone)"), 1);

    // Anything else takes a knife mark, attached; out of reach (3 units) nothing happens.
    soldier.setTag(rl::Name("Wood"));
    firer().meleeStrike();
    ASSERT_EQ(count("KnifeMark(Clone)"), 1);
    EXPECT_NE(soldier.findChild("KnifeMark(Clone)"), nullptr);
    // The box is half a unit deep, so its near face is now at 3.75, past the reach; at 2 it was at
    // 1.75.
    soldier.setPosition({0, 1.75f, 4});
    frames(1);
    firer().meleeStrike();
    // The earlier mark still hangs on the soldier, so a count of 1 means no new one.
    EXPECT_EQ(count("KnifeMark(Clone)"), 1);
}

}  // namespace
