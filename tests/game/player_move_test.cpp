// The player's movement step on its own: no physics, no scene, a frame's input written by hand.
#include "game/player/player_move.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using namespace playermove;

constexpr float kDt = 1.0f / 60;
constexpr float kLater = 5;  // a game time well past the first moments' jump wait

// Room above or not, as the test says; counts how often it was asked.
struct Ceiling final : Headroom {
    bool room = true;
    int asked = 0;
    bool roomAbove() override {
        ++asked;
        return room;
    }
};

struct Body {
    State state;
    Tuning tuning;
    Ceiling ceiling;
    Step step(const Input& in, float dt = kDt) { return playermove::step(state, in, tuning, dt, ceiling); }
};

Input onGround(float now = kLater) {
    Input in;
    in.grounded = true;
    in.now = now;
    return in;
}

Input inAir(float now = kLater) {
    Input in;
    in.now = now;
    return in;
}

Input onLadder(float vertical) {
    Input in = inAir();
    in.onLadder = true;
    in.climbdirection = {0, 1, 0};
    in.vertical = vertical;
    return in;
}

std::string describe(Events events) {
    const std::pair<Event, const char*> names[] = {{Jumped, "Jumped"},      {Footstep, "Footstep"}, {StepsQuiet, "StepsQuiet"},
                                                   {TookOff, "TookOff"},    {Landed, "Landed"},     {LandedHard, "LandedHard"},
                                                   {LandSound, "LandSound"}};
    std::string out;
    for (const auto& [bit, name] : names)
        if (events & bit) out += (out.empty() ? "" : " | ") + std::string(name);
    return out.empty() ? "none" : out;
}

float horizontalSpeed(const Step& s, float dt = kDt) { return glm::length(glm::vec2(s.move.x, s.move.z)) / dt; }

TEST(PlayerMove, SpeedFollowsTheStanceAndRunningNeedsTheButtonAndForwardSpeedAlready) {
    struct Case {
        const char* what;
        bool grounded;
        bool crouching;
        bool canrun;  // as the last grounded frame left it
        bool runHeld;
        float forwardZ;  // the controller's velocity ahead, in the body's frame
        float speed;
        bool running;
    };
    const Case cases[] = {
        {"walking", true, false, true, false, 4, 4, false},
        {"running", true, false, true, true, 0.6f, 8, true},
        {"run held at exactly 0.5 ahead", true, false, true, true, 0.5f, 4, false},
        {"run held standing still", true, false, true, true, 0, 4, false},
        {"run held walking backwards", true, false, true, true, -4, 4, false},
        {"crouched with run held", true, true, true, true, 4, 1, false},
        {"in the air, running on", false, false, true, true, 8, 8, true},
        {"in the air after crouching", false, true, false, true, 8, 1, false},
        {"in the air, canrun cleared", false, false, false, true, 8, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Body body;
        body.state.crouching = c.crouching;
        body.state.canrun = body.state.canrun2 = c.canrun;
        Input in = c.grounded ? onGround() : inAir();
        in.vertical = 1;
        in.runHeld = c.runHeld;
        in.localvelocity = {0, 0, c.forwardZ};
        const Step s = body.step(in);
        EXPECT_FLOAT_EQ(body.state.speed, c.speed);
        EXPECT_EQ(body.state.running, c.running);
        EXPECT_NEAR(horizontalSpeed(s), c.speed, 1e-4f);
    }
}

TEST(PlayerMove, TheStickMovesAlongTheHeadingAtFullSpeedWhateverItsSize) {
    struct Case {
        const char* what;
        rl::Vec3 forward;
        float h, v;
        rl::Vec3 direction;
    };
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {"ahead", {0, 0, 1}, 0, 1, {0, 0, 1}},
        {"right", {0, 0, 1}, 1, 0, {1, 0, 0}},
        {"ahead, heading +X", {1, 0, 0}, 0, 1, {1, 0, 0}},
        {"right, heading +X", {1, 0, 0}, 1, 0, {0, 0, -1}},
        {"diagonal", {0, 0, 1}, 1, 1, {d, 0, d}},
        {"a light push", {0, 0, 1}, 0, 0.3f, {0, 0, 1}},
        {"back", {0, 0, 1}, 0, -1, {0, 0, -1}},
        {"no stick", {0, 0, 1}, 0, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Body body;
        Input in = onGround();
        in.forward = c.forward;
        in.horizontal = c.h;
        in.vertical = c.v;
        const Step s = body.step(in);
        const rl::Vec3 expected = c.direction * (body.tuning.normalspeed * kDt);
        EXPECT_NEAR(s.move.x, expected.x, 1e-6f);
        EXPECT_NEAR(s.move.z, expected.z, 1e-6f);
    }
}

TEST(PlayerMove, AJumpWaitsOutTheFirstMomentsAndTheIntervalFromTheLastAirborneFrame) {
    struct Case {
        const char* what;
        float lastAirborne;  // game time of an airborne frame before, or < 0 for none
        float now;
        bool held;
        bool jumped;
    };
    const Case cases[] = {
        {"at 1.2 s", -1, 1.2f, true, false},
        {"just after 1.2 s", -1, 1.21f, true, true},
        {"not held", -1, kLater, false, false},
        {"the interval after the air", 3, 4.5f, true, false},
        {"just past the interval", 3, 4.51f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Body body;
        if (c.lastAirborne >= 0) body.step(inAir(c.lastAirborne));
        body.state.moveDirection.y = 0;
        Input in = onGround(c.now);
        in.jumpHeld = c.held;
        const Step s = body.step(in);
        EXPECT_EQ((s.events & Jumped) != 0, c.jumped);
        EXPECT_FLOAT_EQ(s.move.y / kDt, c.jumped ? body.tuning.jumpHeight : 0);
        if (c.jumped) {
            EXPECT_FLOAT_EQ(body.state.nextjump, c.now + body.tuning.jumpinterval);
        }
    }
}

TEST(PlayerMove, InTheAirGravityPullsTheMoveDownAndAirTimeCountsUntilTheGround) {
    struct Case {
        float gravity, dt;
        int frames;
        float fallSpeed, airTime;
    };
    for (const Case c :
         {Case{20, 1.0f / 60, 30, -10, 0.5f}, Case{20, 1.0f / 30, 15, -10, 0.5f}, Case{10, 1.0f / 120, 240, -20, 2}}) {
        SCOPED_TRACE(testing::Message() << "gravity " << c.gravity << ", dt " << c.dt);
        Body body;
        body.tuning.gravity = c.gravity;
        Step s;
        for (int i = 0; i < c.frames; ++i) s = body.step(inAir(), c.dt);
        EXPECT_EQ(s.mode, Mode::Airborne);
        EXPECT_NEAR(s.move.y / c.dt, c.fallSpeed, 1e-3f);
        EXPECT_NEAR(body.state.airTime, c.airTime, 1e-4f);

        // On the ground the air time is gone, but the last fall speed stays in the move.
        s = body.step(onGround(), c.dt);
        EXPECT_EQ(body.state.airTime, 0);
        EXPECT_NEAR(s.move.y / c.dt, c.fallSpeed, 1e-3f);
    }
}

TEST(PlayerMove, TakeOffAndTouchDownReportTheirEventsAndAHardLandingItsDamage) {
    struct Case {
        const char* what;
        bool wasGrounded, grounded;
        float airTime, falldamage, falltreshold;
        float lastTouchDown;  // game time of the touch-down before, or < 0 for none
        Events events;
        float damage;
    };
    const float now = kLater;
    const Case cases[] = {
        {"stays on the ground", true, true, 0, 10, 2, -1, 0, 0},
        {"stays in the air", false, false, 3, 10, 2, -1, 0, 0},
        {"takes off", true, false, 0, 10, 2, -1, TookOff, 0},
        {"lands softly", false, true, 1, 10, 2, -1, Landed | LandSound, 0},
        {"lands after exactly falltreshold", false, true, 2, 10, 2, -1, Landed | LandSound, 0},
        {"lands hard", false, true, 2.5f, 10, 2, -1, Landed | LandedHard | LandSound, 50},
        {"lands hard without fall damage", false, true, 2.5f, 0, 2, -1, Landed | LandedHard | LandSound, 0},
        {"lands under a higher treshold", false, true, 2.5f, 10, 3, -1, Landed | LandSound, 0},
        {"lands again within 0.8 s", false, true, 1, 10, 2, now - 0.7f, Landed, 0},
        {"lands again after 0.8 s", false, true, 1, 10, 2, now - 0.9f, Landed | LandSound, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        State state;
        Tuning tuning;
        tuning.falldamage = c.falldamage;
        tuning.falltreshold = c.falltreshold;
        if (c.lastTouchDown >= 0) afterMove(state, true, c.lastTouchDown, tuning);
        state.prevGrounded = c.wasGrounded;
        state.airTime = c.airTime;
        const Landing l = afterMove(state, c.grounded, now, tuning);
        EXPECT_EQ(describe(l.events), describe(c.events));
        EXPECT_FLOAT_EQ(l.damage, c.damage);
        EXPECT_EQ(state.prevGrounded, c.grounded);
    }
}

TEST(PlayerMove, TheStanceTogglesOnTheGroundWithRoomAboveAndSetsTheCapsuleAndCamera) {
    struct Case {
        const char* what;
        bool crouching;
        bool grounded;
        bool pressed, jump;
        bool room;
        bool crouchingAfter;
        int asked;
        float capsule;  // on the ground
        float camera;
    };
    const Case cases[] = {
        {"standing, no press", false, true, false, false, true, false, 0, 2, 1.75f},
        {"crouches", false, true, true, false, true, true, 1, 1, 0.9f},
        {"crouching refused", false, true, true, false, false, false, 1, 2, 1.75f},
        {"stands up", true, true, true, false, true, false, 1, 2, 1.75f},
        {"standing up refused", true, true, true, false, false, true, 1, 1, 0.9f},
        {"a press in the air", false, false, true, false, true, false, 0, 0, 1.75f},
        // The capsule stays low for this frame: it follows on the next grounded one.
        {"a jump while crouched stands up", true, true, false, true, true, false, 1, 1, 0.9f},
        {"a jump while crouched under a roof", true, true, false, true, false, true, 1, 1, 0.9f},
        {"crouch and jump at once", false, true, true, true, true, false, 2, 1, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Body body;
        body.state.crouching = c.crouching;
        body.state.cameranextposition = c.crouching ? 0.9f : 1.75f;
        body.ceiling.room = c.room;
        Input in = c.grounded ? onGround() : inAir();
        in.crouchPressed = c.pressed;
        in.jumpHeld = c.jump;
        const Step s = body.step(in);
        EXPECT_EQ(body.state.crouching, c.crouchingAfter);
        EXPECT_EQ(body.ceiling.asked, c.asked);
        if (c.grounded) {
            EXPECT_FLOAT_EQ(s.capsuleHeight, c.capsule);
            // Crouching forbids running and climbing until the player stands again.
            EXPECT_EQ(body.state.canrun, s.capsuleHeight == 2);
            EXPECT_EQ(body.state.canclimb, s.capsuleHeight == 2);
        }
        EXPECT_FLOAT_EQ(body.state.cameranextposition, c.camera);
    }
}

TEST(PlayerMove, OnALadderTheSignOfVerticalClimbsAtClimbSpeedWithoutGravity) {
    struct Case {
        float vertical, climbSpeed;
    };
    for (const Case c : {Case{1, 2}, Case{0.3f, 2}, Case{0, 0}, Case{-0.01f, -2}, Case{-1, -2}}) {
        SCOPED_TRACE(c.vertical);
        Body body;
        body.state.crouching = true;
        body.state.airTime = 1;
        body.state.moveDirection = {0, -5, 0};
        const Step s = body.step(onLadder(c.vertical));
        EXPECT_EQ(s.mode, Mode::Climbing);
        EXPECT_FLOAT_EQ(s.move.y / kDt, c.climbSpeed);
        EXPECT_EQ(body.state.airTime, 0);
        EXPECT_FALSE(body.state.crouching) << "climbing stands up";
    }

    // Pulled onto the ladder's axis, unless already within 0.05 of it.
    struct Pull {
        float offset, pullSpeed;
    };
    for (const Pull p : {Pull{0.3f, 2}, Pull{0.06f, 2}, Pull{0.04f, 0}}) {
        SCOPED_TRACE(p.offset);
        Body body;
        Input in = onLadder(0);
        in.toLadder = {0, 0, p.offset};
        EXPECT_FLOAT_EQ(body.step(in).move.z / kDt, p.pullSpeed);
    }
}

TEST(PlayerMove, ALadderIsClimbedOnlyOffTheGroundWhileClimbingIsAllowed) {
    struct Case {
        const char* what;
        bool grounded, canclimb;
        Mode mode;
    };
    const Case cases[] = {
        {"off the ground", false, true, Mode::Climbing},
        {"on the ground", true, true, Mode::Grounded},
        {"while a weapon sequence forbids it", false, false, Mode::Airborne},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Body body;
        body.state.canclimb = c.canclimb;
        Input in = onLadder(1);
        in.grounded = c.grounded;
        EXPECT_EQ(body.step(in).mode, c.mode);
    }
}

TEST(PlayerMove, FootstepsFollowTheGaitOfTheFrameBeforeAndPauseWhenStillOrInTheAir) {
    enum class Where { Ground, Air, Ladder };
    struct Case {
        const char* what;
        Where where;
        float lastSpeed;  // chosen the frame before
        float moving;     // the controller's speed
        bool jump;
        Events events;
        Gait gait;
    };
    const Case cases[] = {
        {"still", Where::Ground, 4, 0, false, StepsQuiet, Gait::Walk},
        {"barely moving", Where::Ground, 4, 0.3f, false, StepsQuiet, Gait::Walk},
        {"walking", Where::Ground, 4, 0.5f, false, Footstep, Gait::Walk},
        {"running", Where::Ground, 8, 8, false, Footstep, Gait::Run},
        {"crouching", Where::Ground, 1, 1, false, Footstep, Gait::Crouch},
        {"a jump while walking", Where::Ground, 4, 4, true, Jumped | Footstep, Gait::Walk},
        {"in the air", Where::Air, 4, 4, false, StepsQuiet, Gait::Walk},
        {"still on a ladder", Where::Ladder, 4, 0, false, 0, Gait::Walk},
        {"climbing", Where::Ladder, 4, 2, false, Footstep, Gait::Climb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Body body;
        body.state.speed = c.lastSpeed;
        Input in = c.where == Where::Ground ? onGround() : c.where == Where::Air ? inAir() : onLadder(1);
        in.localvelocity = {0, 0, c.moving};
        in.jumpHeld = c.jump;
        const Step s = body.step(in);
        EXPECT_EQ(describe(s.events), describe(c.events));
        if (s.events & Footstep) {
            EXPECT_EQ(s.gait, c.gait);
        }
    }
}

}  // namespace
