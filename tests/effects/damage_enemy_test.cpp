/*
 * Hits soldiers from scene files through the two ways DamageEnemy takes damage, the BulletHit
 * message and a direct Damage call with a raycast hit and a bullet. The tests follow each hit from
 * the hit points to the level's counters, the mass alert, the body left behind, the hit effects
 * and the flinch. LevelLogic's state is static and outlives a scene load, so tests set the values
 * they depend on. A killed soldier is removed only at the end of the frame: hit points are read
 * straight after the hit, absence only after a frame has run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects_fixture.h"
#include "engine/animation/clip_animation.h"
#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "game/effects/DamageEnemy.h"
#include "game/enemies/FollowBehavior.h"
#include "game/level/LevelLogic.h"

namespace {

// Loads no scene itself; each test loads the one it needs. Tests about the alert call
// LevelLogic::resetForNewRun() first, to undo the enemyActive set here.
class DamageEnemyTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        // The run's mass alert is long past, unless a test is about it: the follow behaviours
        // of these soldiers are only shells and must stay switched off.
        LevelLogic::enemyActive = true;
    }

    // The reference is good only while the soldier exists, so it must not be used after the frame
    // in which he dies.
    DamageEnemy& enemy(const std::string& name) { return *obj(name).getComponent<DamageEnemy>(); }

    // A sniper hit on `name` at `point`, by a bullet flying along +Z.
    void sniperHit(const std::string& name, float amount, rl::Vec3 point) {
        rl::RaycastHit hit;
        hit.collider = obj(name).getComponent<rl::CapsuleCollider>();
        hit.point = point;
        // Made on first use and shared by later hits in the same scene. The scene owns it, so a
        // test that loads again before another sniper hit must set the pointer back to null first.
        if (!bullet_) bullet_ = &scene().createObject("Bullet");
        enemy(name).Damage(amount, hit, *bullet_);
    }

    rl::SceneObject* bullet_ = nullptr;
};

// --- applying amounts ---

enum class Entry { Message, Sniper };

// The amounts are applied in order with no frame between them. `dies` means that these hits kill
// him: a soldier who starts at or below zero does not die again and stays in the scene.
struct AmountCase {
    const char* what;
    float hp;
    std::vector<float> amounts;  // all in one frame
    float hpAfter;
    bool dies;
};

// In the two-hit case 50 - 60 = -10 kills him, and the second 60 is ignored because he is already
// at or below zero. If it were applied, he would end at -70 and could be counted off twice.
const AmountCase kAmountCases[] = {
    {"a hit that leaves points", 100, {25}, 75, false},
    {"exactly zero is dead", 100, {100}, 0, true},
    {"overkill is not clamped", 30, {100}, -70, true},
    {"two killing hits in one frame die once", 50, {60, 60}, -10, true},
    {"a soldier left at zero never loses points", 0, {100}, 0, false},
    {"below zero is dead already", -5, {10}, -5, false},
    {"a negative amount is taken as it comes", 40, {-20}, 60, false},
};

TEST_F(DamageEnemyTest, AmountsComeOffTheHitPointsAndTheDeadIgnoreThem) {
    for (const Entry entry : {Entry::Message, Entry::Sniper}) {
        for (const AmountCase& c : kAmountCases) {
            SCOPED_TRACE(::testing::Message() << c.what << (entry == Entry::Message ? " (BulletHit)" : " (sniper)"));
            // Set afresh for each case, so that one death reads as 4 and none as 5 whatever the
            // case before did.
            LevelLogic::enemyTerroristInScene = 5;
            bullet_ = nullptr;
            load("soldiers.json");
            enemy("Rifleman").HP = c.hp;
            // A Ref reads as null once its object is gone, which lets the last check of the case
            // ask about a removed soldier.
            rl::Ref<rl::SceneObject> soldier = &obj("Rifleman");
            for (float amount : c.amounts) {
                // The message carries a whole number while the direct call takes a float. The
                // returned 1 is the number of receivers, and it is expected even when the soldier
                // is already dead and ignores the amount.
                if (entry == Entry::Message) EXPECT_EQ(soldier->sendMessage("BulletHit", static_cast<int>(amount)), 1);
                else sniperHit("Rifleman", amount, {0, 1.2f, 9.7f});
            }
            EXPECT_FLOAT_EQ(soldier->getComponent<DamageEnemy>()->HP, c.hpAfter);
            EXPECT_EQ(LevelLogic::enemyTerroristInScene, c.dies ? 4 : 5);
            EXPECT_EQ(soldier->pendingRemoval(), c.dies);
            frames(1);
            EXPECT_EQ(soldier.get() == nullptr, c.dies);  // removed at the end of the frame
        }
    }
}

TEST_F(DamageEnemyTest, ASoldiersDeathCountsHimOffATowerSoldiersLeavesTheSoldiersCount) {
    load("soldiers.json");
    // Both counters start at the same value, so a death taken off the wrong one shows up in either
    // check.
    LevelLogic::enemyTerroristInScene = 3;
    LevelLogic::towerTerroristInScene = 3;
    obj("Lookout").sendMessage("BulletHit", 100);  // a tower soldier
    obj("Sentry").sendMessage("BulletHit", 100);
    EXPECT_EQ(LevelLogic::enemyTerroristInScene, 2);
    EXPECT_EQ(LevelLogic::towerTerroristInScene, 3);  // only the sniper bullet lowers this one
}

TEST_F(DamageEnemyTest, TheOneArgumentDamageMessageDoesNothingToASoldier) {
    load("soldiers.json");
    // The expected result is that nobody receives the message, hence Optional. The Damage that the
    // sniper uses takes a hit and a bullet as well, and a lone amount does not reach it.
    EXPECT_EQ(obj("Rifleman").sendMessage("Damage", 100.0f, rl::Receiver::Optional), 0);
    EXPECT_FLOAT_EQ(enemy("Rifleman").HP, 100);
}

// --- the mass alert ---

struct Alerted {
    // A snapshot of whose FollowBehavior is switched on, which is how the alert shows on a
    // soldier.
    bool rifleman, veteran, recruit, reserve, lookout;
};

TEST_F(DamageEnemyTest, TheFirstBulletHitOfTheRunSendsEveryActiveTerroristAfterThePlayerOnce) {
    LevelLogic::resetForNewRun();
    load("soldiers.json");
    auto alerted = [&] {
        auto on = [&](const char* name) {
            // Starts false, so a name that matches no object also reads as not alerted.
            bool enabled = false;
            forEachNamed(name, [&](rl::SceneObject& o) { enabled = o.getComponent<FollowBehavior>()->enabled(); });
            return enabled;
        };
        return Alerted{on("Rifleman"), on("Veteran"), on("Recruit"), on("Reserve"), on("Lookout")};
    };
    rl::LogCapture log;

    // The first hit lands on a soldier left at 0 points: it loses nothing, yet the level wakes.
    obj("Recruit").sendMessage("BulletHit", 25);
    const Alerted first = alerted();
    EXPECT_TRUE(first.rifleman);
    EXPECT_TRUE(first.veteran);
    EXPECT_TRUE(first.recruit);
    EXPECT_FALSE(first.reserve);  // inactive: lookups skip it
    EXPECT_FALSE(first.lookout);  // a tower soldier is not tagged "Terrorist"
    EXPECT_TRUE(LevelLogic::enemyActive);
    EXPECT_FLOAT_EQ(enemy("Recruit").HP, 0);
    // The line is logged once for each BulletHit, even on a soldier who loses nothing. The capture
    // spans both levels, so the count reaches 3 after the two later hits.
    EXPECT_EQ(log.count("Bullet Hit Method"), 1);

    // Later hits, in this level or the next, wake nobody: the flag survives level loads.
    for (const char* name : {"Rifleman", "Veteran", "Recruit"}) obj(name).getComponent<FollowBehavior>()->setEnabled(false);
    obj("Veteran").sendMessage("BulletHit", 25);
    EXPECT_FALSE(alerted().rifleman);
    load("soldiers.json");
    obj("Rifleman").sendMessage("BulletHit", 25);
    const Alerted nextLevel = alerted();
    EXPECT_FALSE(nextLevel.veteran);
    EXPECT_FALSE(nextLevel.rifleman);
    EXPECT_TRUE(LevelLogic::enemyActive);
    EXPECT_EQ(log.count("Bullet Hit Method"), 3);
}

TEST_F(DamageEnemyTest, ASniperHitNeverAlertsTheLevel) {
    LevelLogic::resetForNewRun();
    load("soldiers.json");
    // The veteran survives this with 50 points, so the alert is absent after a hit that really did
    // damage, not just after one that was ignored.
    sniperHit("Veteran", 100, {4, 1.2f, 9.7f});
    EXPECT_FALSE(LevelLogic::enemyActive);
    EXPECT_FALSE(obj("Rifleman").getComponent<FollowBehavior>()->enabled());
}

// --- death ---

TEST_F(DamageEnemyTest, DeathLeavesTheBodyInTheSoldiersPlaceForFiveSeconds) {
    load("soldiers.json");
    rl::SceneObject& soldier = obj("Rifleman");
    // Turned away from the default facing, so that a body left unrotated would fail the check
    // below.
    soldier.setEulerAngles({0, 30, 0});
    const rl::Vec3 at = soldier.position();
    const rl::Quat facing = soldier.rotation();
    soldier.sendMessage("BulletHit", 100);

    // The body is there as soon as the message returns, before the soldier himself is removed.
    ASSERT_EQ(countNamed("Corpse(Clone)"), 1);
    forEachNamed("Corpse(Clone)", [&](rl::SceneObject& body) {
        EXPECT_EQ(body.position(), at);
        EXPECT_NEAR(rl::angleBetween(body.forward(), facing * rl::kForward), 0, 1e-3f);
    });
    frames(1);
    EXPECT_FALSE(exists("Rifleman"));
    // With the frame above this stops just short of five seconds; the next 0.3 s carries the time
    // to about 5.1, past the body's lifetime.
    seconds(4.8f);
    EXPECT_EQ(countNamed("Corpse(Clone)"), 1);
    seconds(0.3f);
    EXPECT_EQ(countNamed("Corpse(Clone)"), 0);
}

TEST_F(DamageEnemyTest, ASoldierWithoutABodyTemplateLeavesNone) {
    load("soldiers.json");
    obj("Sentry").sendMessage("BulletHit", 100);
    frames(1);
    EXPECT_FALSE(exists("Sentry"));
    EXPECT_EQ(countNamed("Corpse(Clone)"), 0);
}

// --- the sniper's hit effects ---

TEST_F(DamageEnemyTest, ASniperHitLeavesEffectsAtTheHitPointForTheirLifetimesAndASound) {
    load("soldiers.json");
    const rl::Vec3 point{0.1f, 1.3f, 9.7f};
    rl::LogCapture log;
    // Compared with the count before the hit, so sounds already playing do not matter.
    const int voices = pointVoices();
    sniperHit("Veteran", 100, point);  // survives at 50
    EXPECT_EQ(log.count("DestroyEnemy"), 1);
    EXPECT_EQ(pointVoices(), voices + 1);
    for (const char* effect : {"Decal(Clone)", "Spurt(Clone)", "Bleed(Clone)"}) {
        SCOPED_TRACE(effect);
        EXPECT_EQ(countNamed(effect), 1);
        forEachNamed(effect, [&](rl::SceneObject& o) { EXPECT_EQ(o.position(), point); });
    }
    // The decal faces along the bullet, tilted slightly downwards.
    forEachNamed("Decal(Clone)", [&](rl::SceneObject& decal) {
        // A drop of 0.2 for each 1 forward is about 11 degrees below the bullet's path.
        EXPECT_NEAR(rl::angleBetween(decal.forward(), rl::Vec3(0, -0.2f, 1)), 0, 1e-3f);
    });
    forEachNamed("Spurt(Clone)", [&](rl::SceneObject& o) { EXPECT_EQ(o.rotation(), rl::kIdentity); });

    struct Lifetime {
        const char* effect;
        float seconds;
    };
    // Time since the hit. Each effect is checked 0.1 s before and 0.1 s after its lifetime: the
    // spurt at 2.9 and 3.1, then the bleed after a further 0.8 at 3.9 and 4.1, then the decal at
    // 9.9 and 10.1. The list must stay sorted by lifetime, or the wait would come out negative.
    float elapsed = 0;
    for (const Lifetime& l : {Lifetime{"Spurt(Clone)", 3}, {"Bleed(Clone)", 4}, {"Decal(Clone)", 10}}) {
        SCOPED_TRACE(l.effect);
        seconds(l.seconds - 0.1f - elapsed);
        EXPECT_EQ(countNamed(l.effect), 1);
        seconds(0.2f);
        EXPECT_EQ(countNamed(l.effect), 0);
        elapsed = l.seconds + 0.1f;
    }
}

TEST_F(DamageEnemyTest, ASniperHitOnADeadSoldierStillLeavesItsEffectsAndSound) {
    load("soldiers.json");
    LevelLogic::enemyTerroristInScene = 2;
    const int voices = pointVoices();
    // The effects and the sound do not depend on the soldier being alive; only the hit points and
    // the counter do.
    sniperHit("Recruit", 100, {8, 1.2f, 9.7f});  // left at 0 points
    EXPECT_EQ(countNamed("Decal(Clone)"), 1);
    EXPECT_EQ(countNamed("Spurt(Clone)"), 1);
    EXPECT_EQ(countNamed("Bleed(Clone)"), 1);
    EXPECT_EQ(pointVoices(), voices + 1);
    EXPECT_FLOAT_EQ(enemy("Recruit").HP, 0);
    EXPECT_EQ(LevelLogic::enemyTerroristInScene, 2);
}

TEST_F(DamageEnemyTest, ASoldierWithNoEffectsOrSoundsStillTakesTheHit) {
    load("soldiers.json");
    LevelLogic::enemyTerroristInScene = 1;
    const int voices = pointVoices();
    sniperHit("Sentry", 100, {16, 1.2f, 9.7f});
    EXPECT_EQ(pointVoices(), voices);
    EXPECT_EQ(countNamed("Decal(Clone)") + countNamed("Spurt(Clone)") + countNamed("Bleed(Clone)"), 0);
    // The count falling from 1 to 0 shows that the hit ran through to his death although there was
    // nothing to spawn or play.
    EXPECT_EQ(LevelLogic::enemyTerroristInScene, 0);
}

// --- the pose copy ---

TEST_F(DamageEnemyTest, ThePoseCopyFollowsChildrenOfTheSameName) {
    rl::SceneObject& src = scene().createObject("Soldier");
    rl::SceneObject& head = scene().createObject("Head", &src);
    rl::SceneObject& arm = scene().createObject("Arm", &src);
    rl::SceneObject& hand = scene().createObject("Hand", &arm);
    src.setPositionAndRotation({3, 0, 4}, rl::fromEuler({0, 45, 0}));
    // The uneven scale reaches the children too: the head's local height of 1.7 becomes 3.4 in the
    // world.
    src.setLocalScale({1, 2, 1});
    head.setLocalPosition({0, 1.7f, 0.1f});
    head.setLocalEulerAngles({20, 0, 0});
    arm.setLocalPosition({0.4f, 1.3f, 0});
    arm.setLocalEulerAngles({0, 0, -60});
    hand.setLocalPosition({0, -0.5f, 0});

    // The same tree under a differently named root: the two roots are paired by the call, and only
    // the children are matched by name. Hand sits under Arm, so the copy has to go down more than
    // one level.
    rl::SceneObject& dst = scene().createObject("Body");
    rl::SceneObject& dstHead = scene().createObject("Head", &dst);
    rl::SceneObject& dstArm = scene().createObject("Arm", &dst);
    rl::SceneObject& dstHand = scene().createObject("Hand", &dstArm);
    rl::SceneObject& tail = scene().createObject("Tail", &dst);  // nothing of that name in the source
    tail.setLocalPosition({0, 0, -1});

    // The source comes first and the object to be posed second.
    DamageEnemy::CopyTransformsRecurse(src, dst);

    EXPECT_EQ(dst.localScale(), src.localScale());
    const std::pair<rl::SceneObject*, rl::SceneObject*> pairs[] = {{&src, &dst}, {&head, &dstHead}, {&arm, &dstArm}, {&hand, &dstHand}};
    // Compared in world space, so an error in a parent shows in its children as well. Forward and
    // up together fix the whole rotation; forward alone would miss a roll.
    for (auto [from, to] : pairs) {
        SCOPED_TRACE(from->name());
        EXPECT_LT(rl::distance(from->position(), to->position()), 1e-4f);
        EXPECT_NEAR(rl::angleBetween(from->forward(), to->forward()), 0, 1e-2f);
        EXPECT_NEAR(rl::angleBetween(from->up(), to->up()), 0, 1e-2f);
    }
    // Only its local position is kept: in the world it moves along with the body it hangs from.
    EXPECT_EQ(tail.localPosition(), rl::Vec3(0, 0, -1));
}

}  // namespace

namespace {

// A hit he lives through plays the flinch over what he was doing, which comes back once it
// ends; the hit that fells him does not flinch.
TEST_F(DamageEnemyTest, AHitHeLivesThroughFlinchesAndHeGoesBackToWhatHeWasDoing) {
    struct Case {
        float amount;
        bool flinches;
    };
    for (const Case c : {Case{30, true}, Case{100, false}}) {
        SCOPED_TRACE(c.amount);
        // Loaded again for each amount, so the killing hit lands on a soldier with full points and
        // no flinch behind him.
        load("flinch.json");
        // Lets the standing clip take hold first, so there is something for the flinch to play
        // over and return to.
        frames(2);
        rl::SceneObject& soldier = obj("Flincher");
        auto& clips = *soldier.getComponent<rl::ClipAnimation>();
        ASSERT_EQ(clips.strongest(), rl::Name("Stand"));
        soldier.sendMessage("BulletHit", static_cast<int>(c.amount));
        if (!c.flinches) {
            EXPECT_FALSE(clips.isPlaying(rl::Name("Flinch")));
            continue;
        }
        frames(6);  // past the 0.05 s fade
        // Asks for the strongest clip rather than a playing one, because during a fade both clips
        // can be playing at once.
        EXPECT_EQ(clips.strongest(), rl::Name("Flinch"));
        // Long enough for the flinch to end and fade out, after which it must no longer be playing
        // at all.
        seconds(0.5f);
        EXPECT_EQ(clips.strongest(), rl::Name("Stand"));
        EXPECT_FALSE(clips.isPlaying(rl::Name("Flinch")));
    }
}

}  // namespace
