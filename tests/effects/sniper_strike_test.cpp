#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "effects_fixture.h"
#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "game/effects/DamageEnemy.h"
#include "game/effects/SniperBulletStrike.h"
#include "game/level/LevelLogic.h"
#include "kits/sniper/hit_zone.h"
#include "kits/sniper/sniper_bullet.h"

namespace {

class SniperStrikeTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        // Past the run's mass alert: the soldiers' follow behaviours are shells and stay off.
        LevelLogic::enemyActive = true;
        load("soldiers.json");
        frames(1);
    }

    void counters(int terrorists, int vehicles, int towers) {
        LevelLogic::enemyTerroristInScene = terrorists;
        LevelLogic::enemyVehicleInScene = vehicles;
        LevelLogic::towerTerroristInScene = towers;
    }

    // A straight-flying bullet with the game's strike step. Held still unless `flying`, so
    // that a test can hand it strikes itself.
    SniperBullet& bullet(rl::Vec3 at, bool flying = false) {
        rl::SceneObject& o = scene().createObject("SniperBullet");
        o.setPosition(at);
        auto& b = o.addComponent<SniperBullet>();
        b.gravityScale = 0;
        b.impactEffect = engine().content().prefab("Mark");
        o.addComponent<SniperBulletStrike>();
        if (!flying) b.setEnabled(false);
        return b;
    }
    SniperBulletStrike& handler(SniperBullet& b) { return *b.object().getComponent<SniperBulletStrike>(); }

    // Where a ray along +Z from 5 in front of `target` first meets it, at chest height.
    static rl::Vec3 inFront(rl::SceneObject& target) {
        const rl::Vec3 p = target.position();
        return {p.x, 1.2f, p.z - 5};
    }
    rl::RaycastHit hitOn(const std::string& target) {
        rl::SceneObject& o = obj(target);
        for (const rl::RaycastHit& h : rl::Physics::raycastAll(inFront(o), rl::kForward, 20))
            if (&h.object() == &o) return h;
        throw std::runtime_error("the ray misses " + target);
    }
    void pistolInHand() { scene().createObject("arms@pistol2"); }
};

// --- the strike table ---

struct StrikeRow {
    const char* target;
    bool pistol;
    bool goesOn;
    int terroristsDrop, vehiclesDrop, towersDrop;
    std::optional<float> hpAfter;  // for soldiers: their points after the strike
    bool capsuleOff;
    bool slowMotionLine;
    int marks;  // impact marks the bullet left
};

const StrikeRow kStrikeRows[] = {
    {"Rifleman", false, true, 1, 0, 0, 0.0f, true, true, 0},
    {"Rifleman", true, true, 0, 0, 0, 100.0f, false, false, 0},  // the pistol is in hand
    {"Veteran", false, true, 0, 0, 0, 50.0f, true, true, 0},     // survives, capsule off
    {"Lookout", false, true, 0, 0, 1, 0.0f, true, false, 0},     // a tower soldier counts once, as one
    {"Lookout", true, true, 0, 0, 1, 0.0f, true, false, 0},      // the pistol spares only "Terrorist"
    {"Sand", false, false, 0, 0, 0, std::nullopt, false, false, 1},
    {"Crate", false, false, 0, 0, 0, std::nullopt, false, false, 0},
    {"Meat", false, true, 0, 0, 0, std::nullopt, false, false, 0},
    {"Barrel", false, false, 0, 1, 0, std::nullopt, false, false, 0},
};

TEST_F(SniperStrikeTest, EachStruckColliderIsHandledByItsTag) {
    for (const StrikeRow& row : kStrikeRows) {
        SCOPED_TRACE(::testing::Message() << row.target << (row.pistol ? " with the pistol" : ""));
        load("soldiers.json");
        frames(1);
        counters(5, 5, 5);
        if (row.pistol) pistolInHand();
        const rl::RaycastHit hit = hitOn(row.target);
        SniperBullet& b = bullet(inFront(obj(row.target)));

        rl::LogCapture log;
        EXPECT_EQ(handler(b).strike(hit, b), row.goesOn);
        EXPECT_EQ(handler(b).goesOn(hit), row.goesOn);
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines()[0].text, hit.object().name());
        EXPECT_EQ(log.count("Hit bullet slow motion"), row.slowMotionLine ? 1 : 0);
        EXPECT_EQ(LevelLogic::enemyTerroristInScene, 5 - row.terroristsDrop);
        EXPECT_EQ(LevelLogic::enemyVehicleInScene, 5 - row.vehiclesDrop);
        EXPECT_EQ(LevelLogic::towerTerroristInScene, 5 - row.towersDrop);
        EXPECT_EQ(countNamed("Mark(Clone)"), row.marks);
        if (row.hpAfter) {
            EXPECT_FLOAT_EQ(hit.object().getComponent<DamageEnemy>()->HP, *row.hpAfter);
            EXPECT_EQ(hit.object().getComponent<rl::CapsuleCollider>()->enabled(), !row.capsuleOff);
        }
        EXPECT_EQ(countNamed("Decal(Clone)"), row.hpAfter && row.capsuleOff ? 1 : 0);  // Damage ran
    }
}

TEST_F(SniperStrikeTest, ASoldierThatSurvivesTheStrikeTakesNoMoreRayHits) {
    const rl::RaycastHit hit = hitOn("Veteran");
    SniperBullet& b = bullet(inFront(obj("Veteran")));
    handler(b).strike(hit, b);
    frames(1);
    EXPECT_TRUE(exists("Veteran"));
    EXPECT_FLOAT_EQ(obj("Veteran").getComponent<DamageEnemy>()->HP, 50);
    for (const rl::RaycastHit& later : rl::Physics::raycastAll(inFront(obj("Veteran")), rl::kForward, 20))
        EXPECT_NE(&later.object(), &obj("Veteran"));
}

TEST_F(SniperStrikeTest, EachStrikeOnABarrelCountsAVehicleOffAgain) {
    counters(0, 2, 0);
    SniperBullet& b = bullet(inFront(obj("Truck/Barrel")));
    rl::AudioSource& blast = *obj("Truck/Barrel").getComponent<rl::AudioSource>();
    handler(b).strike(hitOn("Truck/Barrel"), b);
    frames(10);
    ASSERT_TRUE(exists("Truck/Barrel"));  // still there for its destroyBarrelTime
    handler(b).strike(hitOn("Truck/Barrel"), b);
    EXPECT_EQ(LevelLogic::enemyVehicleInScene, 0);
    EXPECT_EQ(blast.oneShotsPlaying(), 2);  // the wreck ran twice
}

// --- the level-ending forecast ---

struct EndsRow {
    const char* target;
    int terrorists, vehicles, towers;
    bool pistol;
    bool ends;
};

const EndsRow kEndsRows[] = {
    {"Rifleman", 1, 0, 0, false, true},
    {"Rifleman", 2, 0, 0, false, false},
    {"Rifleman", 1, 1, 0, false, false},
    {"Rifleman", 1, 0, 0, true, false},   // the pistol: nothing happens to him
    {"Veteran", 1, 0, 0, false, false},   // 150 points: survives
    {"Recruit", 1, 0, 0, false, false},   // left at 0 points: takes nothing
    {"Lookout", 1, 0, 1, false, false},   // a soldier still stands
    {"Lookout", 0, 0, 1, false, true},    // a level that counts only tower soldiers
    {"Lookout", 1, 0, 2, false, false},
    {"Barrel", 0, 1, 0, false, true},
    {"Barrel", 1, 1, 0, false, false},
    {"Dummy", 1, 0, 0, false, true},      // its hit zone takes 100 of its 60 points
    {"Armour", 1, 0, 0, false, false},    // half of 100 leaves it standing
    {"Sand", 0, 0, 0, false, false},      // nothing counted falls
    {"Meat", 0, 0, 0, false, false},
};

TEST_F(SniperStrikeTest, TheForecastTellsAStrikeThatLeavesNoCountedEnemyAndChangesNothing) {
    SniperBullet& b = bullet({0, 1.2f, 0});
    for (const EndsRow& row : kEndsRows) {
        SCOPED_TRACE(::testing::Message() << row.target << " at " << row.terrorists << "/" << row.vehicles << "/"
                                          << row.towers << (row.pistol ? " with the pistol" : ""));
        counters(row.terrorists, row.vehicles, row.towers);
        rl::Ref<rl::SceneObject> pistol;
        if (row.pistol) pistol = &scene().createObject("arms@pistol2");
        const rl::RaycastHit hit = hitOn(row.target);
        const DamageEnemy* enemy = hit.object().getComponent<DamageEnemy>();
        const float hp = enemy ? enemy->HP : 0;
        const std::size_t objects = scene().objectCount();

        EXPECT_EQ(handler(b).endsLevel(hit), row.ends);

        EXPECT_EQ(LevelLogic::enemyTerroristInScene, row.terrorists);
        EXPECT_EQ(LevelLogic::enemyVehicleInScene, row.vehicles);
        EXPECT_EQ(LevelLogic::towerTerroristInScene, row.towers);
        if (enemy) {
            EXPECT_FLOAT_EQ(enemy->HP, hp);
        }
        EXPECT_TRUE(hit.collider->enabled());
        EXPECT_EQ(scene().objectCount(), objects);
        if (pistol) pistol->setActive(false);  // lookups skip it from now on
    }
}

// --- hit-zone targets ---

TEST_F(SniperStrikeTest, AHitZoneTargetThatGoesDownIsOneSoldierFewer) {
    counters(3, 0, 0);
    SniperBullet& b = bullet(inFront(obj("Dummy")));
    handler(b).strike(hitOn("Dummy"), b);  // 100 against 60
    EXPECT_EQ(LevelLogic::enemyTerroristInScene, 2);
    EXPECT_EQ(countNamed("Mark(Clone)"), 0);  // the zone took the strike

    auto& dummy = *obj("Dummy").getComponent<HitZoneTarget>();
    EXPECT_FALSE(dummy.strike(10));  // down already: ignored, not counted again
    EXPECT_EQ(LevelLogic::enemyTerroristInScene, 2);

    handler(b).strike(hitOn("Armour"), b);  // 50 against 60: still standing
    EXPECT_EQ(LevelLogic::enemyTerroristInScene, 2);
}

// --- a real flight ---

TEST_F(SniperStrikeTest, AFlyingBulletPassesThroughTheLastSoldierAndStopsAtTheWallBehind) {
    counters(1, 0, 0);
    rl::LogCapture log;
    rl::Ref<rl::SceneObject> shot = &bullet({0, 1.2f, 0}, true).object();
    rl::Ref<rl::SceneObject> soldier = &obj("Rifleman");
    frames(10);
    EXPECT_FALSE(shot);
    EXPECT_FALSE(soldier);
    EXPECT_EQ(LevelLogic::enemyTerroristInScene, 0);
    EXPECT_EQ(log.count("Rifleman"), 1);
    EXPECT_EQ(log.count("Backstop"), 1);
    EXPECT_EQ(countNamed("Mark(Clone)"), 1);
}

}  // namespace
