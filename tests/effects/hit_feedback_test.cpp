// The player's hit feedback: a tick on a hit, a kill's own tick when the points run out, nothing
// for an enemy already down, an arc turned towards the shooter, and silence (said once) when
// the content has no confirm sounds.
#include <cmath>

#include "effects_fixture.h"
#include "engine/base/log.h"
#include "engine/interface/gui.h"
#include "engine/scene/object.h"
#include "game/core/names.h"
#include "game/player/hit_feedback.h"

namespace {

class HitFeedbackTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        LevelLogic::enemyActive = true;  // no alert: the yard's soldier has nothing to chase with
        load("feedback.json");
        frames(1);
    }
    HitFeedback& feedback() { return *obj("Player").getComponent<HitFeedback>(); }
    float shown(const char* path) { return obj(path).getComponent<rl::Graphic>()->drawnAlpha(); }
    // A strike of the player's weapons on the soldier, as the rays send it.
    void strike(int points) {
        rl::SceneObject& soldier = obj("Alpha");
        HitFeedback::Strike told(soldier);
        soldier.sendMessage(messages::BulletHit, points);
        told.done();
    }
};

TEST_F(HitFeedbackTest, AHitTicksAKillTicksItsOwnAndAFallenEnemyNothing) {
    EXPECT_EQ(shown("HUD/Hit"), 0) << "nothing shows before the first hit";
    EXPECT_EQ(shown("HUD/Kill"), 0);
    EXPECT_EQ(shown("HUD/Arc"), 0);

    strike(60);
    EXPECT_EQ(feedback().hitsShown(), 1);
    EXPECT_EQ(feedback().killsShown(), 0);
    EXPECT_EQ(shown("HUD/Hit"), 1);
    seconds(0.3f);
    EXPECT_EQ(shown("HUD/Hit"), 0) << "the tick is gone after its fade";

    strike(60);  // 120 of his 100 points: he falls to this one
    EXPECT_EQ(feedback().hitsShown(), 1);
    EXPECT_EQ(feedback().killsShown(), 1);
    EXPECT_EQ(shown("HUD/Kill"), 1);
    EXPECT_EQ(shown("HUD/Hit"), 0);

    strike(60);  // the same frame: he is down but not yet removed
    EXPECT_EQ(feedback().hitsShown() + feedback().killsShown(), 2);
}

TEST_F(HitFeedbackTest, TheArcTurnsTowardsTheNearestShooterWithAClearLine) {
    // Counterclockwise degrees; 0 puts the arc on the screen's left edge.
    struct Case {
        rl::Vec3 shooter;
        float angle;
    };
    const Case cases[] = {{{0, 0, 30}, -90}, {{30, 0, 0}, -180}, {{-30, 0, 0}, 0}, {{0, 0, -30}, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.shooter.x << ", " << c.shooter.z);
        obj("Alpha").setPosition(c.shooter);
        frames(1);
        obj("Player").sendMessage(messages::Damage, 5.0f);
        EXPECT_EQ(shown("HUD/Arc"), 1);
        const float a = std::remainder(feedback().arcAngle() - c.angle, 360.0f);
        EXPECT_NEAR(a, 0, 0.5f);
    }
    // A nearer soldier behind the wall is not the one shooting.
    rl::SceneObject& hidden = spawn("Soldier", {0, 0, 8});
    obj("Alpha").setPosition({30, 0, 0});
    frames(1);
    obj("Player").sendMessage(messages::Damage, 5.0f);
    EXPECT_NE(hidden.position(), feedback().hurtFrom());
    EXPECT_NEAR(std::remainder(feedback().arcAngle() + 180, 360.0f), 0, 0.5f);
    seconds(1.1f);
    EXPECT_EQ(shown("HUD/Arc"), 0) << "the arc fades within its second";
}

TEST_F(HitFeedbackTest, WithoutTheConfirmSoundsItStaysSilentAndSaysSoOnce) {
    rl::LogCapture log;
    strike(10);
    strike(10);
    strike(10);
    int said = 0;
    for (const rl::LogLine& line : log.lines()) said += line.text.find("plays no sound") != std::string::npos ? 1 : 0;
    EXPECT_EQ(said, 1);
    EXPECT_EQ(feedback().hitsShown(), 3);
}

}  // namespace
