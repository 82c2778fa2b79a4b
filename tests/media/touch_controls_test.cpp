// The on-screen touch controls without a window: their layout, what touches on them do, and
// the mouse as one finger.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/input_actions.h"
#include "engine/input/input_names.h"
#include "engine/input/offered_actions.h"
#include "engine/input/touch_controls.h"
#include "engine/scene/preferences.h"

namespace rl::test {
namespace {

// --- the touch controls ----------------------------------------------------------------------

TEST(TouchLayoutTest, FitsPhonesAndDesktopsWithThumbSizedButtons) {
    struct Case {
        const char* what;
        Vec2 screen;
        float ppm;
        float across, apart;  // millimetres at least: a button's width, the room between two
    };
    // A 6-inch 20:9 phone gets the full size; a 4.7-inch one, narrower than the layout's
    // 120 mm, a little less; a tiny window only has to fit.
    const Case cases[] = {
        {"large phone", {2340, 1080}, 16, 9, 4},  {"small phone", {1334, 750}, 12.8f, 7.5f, 3.5f},
        {"desktop", {1280, 720}, 3.78f, 9, 4},    {"wide desktop", {2560, 1080}, 3.2f, 9, 4},
        {"tiny window", {320, 200}, 3.78f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TouchLayout layout = touchLayout(c.screen, c.ppm);
        auto inside = [&](const TouchCircle& a) {
            return a.centre.x - a.radius >= 0 && a.centre.y - a.radius >= 0 && a.centre.x + a.radius <= c.screen.x &&
                   a.centre.y + a.radius <= c.screen.y;
        };
        EXPECT_TRUE(inside(layout.stick));
        EXPECT_LE(layout.stick.centre.x + layout.stick.radius, layout.lookFrom);
        for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
            const TouchCircle& a = layout.buttons[i].area;
            SCOPED_TRACE(actionLabel(layout.buttons[i].action));
            EXPECT_TRUE(inside(a));
            EXPECT_GE(a.centre.x - a.radius, layout.lookFrom - 1e-3f);
            EXPECT_GE(2 * a.radius / c.ppm, c.across);
            for (std::size_t j = i + 1; j < layout.buttons.size(); ++j) {
                const TouchCircle& b = layout.buttons[j].area;
                const auto pair = [&](Action x, Action y) {
                    return (layout.buttons[i].action == x && layout.buttons[j].action == y) ||
                           (layout.buttons[i].action == y && layout.buttons[j].action == x);
                };
                // The knife (sniper rifle) and the silencer (rifle) are never offered together,
                // nor the handbrake (at the wheel) with anything but getting out and the pause.
                if (pair(Action::Knife, Action::Silencer)) continue;
                const Action x = layout.buttons[i].action, y = layout.buttons[j].action;
                if ((x == Action::Handbrake || y == Action::Handbrake) && !pair(Action::Handbrake, Action::Enter) &&
                    !pair(Action::Handbrake, Action::Pause))
                    continue;
                const float gap = glm::length(a.centre - b.centre) - a.radius - b.radius;
                EXPECT_GT(gap, 0.0f);
                EXPECT_GE(gap / c.ppm, c.apart);
            }
        }
    }
}

TEST(TouchLayoutTest, HasAButtonForEachOfThePlayersActions) {
    const TouchLayout layout = touchLayout({1280, 720}, 3.78f);
    for (Action a : {Action::Fire, Action::Aim, Action::Reload, Action::Jump, Action::Crouch, Action::Grenade,
                     Action::Knife, Action::Silencer, Action::SwitchWeapon, Action::Pause, Action::Enter,
                     Action::Handbrake}) {
        EXPECT_EQ(std::count_if(layout.buttons.begin(), layout.buttons.end(), [&](const TouchButton& b) { return b.action == a; }), 1)
            << actionLabel(a);
    }
}

struct Touching : ::testing::Test {
    TouchLayout layout = touchLayout({1280, 720}, 4);
    TouchControls controls;
    InputFrame frame;
    void touch(std::vector<Touch> touches) {
        controls.update(touches, layout);
        frame = {};
        controls.addTo(frame, layout, 4, 1.0f / 60);
    }
    Vec2 button(Action a) const {
        for (const TouchButton& b : layout.buttons)
            if (b.action == a) return b.area.centre;
        return {};
    }
};

TEST_F(Touching, AButtonHoldsFromItsTouchUntilTheTouchEndsAndTheFireTouchAlsoAims) {
    const Vec2 fire = button(Action::Fire);
    touch({{1, TouchPhase::Began, fire}});
    EXPECT_TRUE(frame.holds(Action::Fire));
    EXPECT_EQ(frame.look, Vec2(0.0f));
    touch({{1, TouchPhase::Moved, fire + Vec2(-200, 40)}});  // slid off the button, dragging
    EXPECT_TRUE(frame.holds(Action::Fire));
    EXPECT_LT(frame.look.x, 0);
    EXPECT_LT(frame.look.y, 0);
    touch({{1, TouchPhase::Ended, fire + Vec2(-200, 40)}});
    EXPECT_FALSE(frame.holds(Action::Fire));
    touch({});
    EXPECT_FALSE(frame.holds(Action::Fire));
}

TEST_F(Touching, ATouchThatSlidesOntoAButtonDoesNotPressIt) {
    const Vec2 reload = button(Action::Reload);
    touch({{3, TouchPhase::Began, {700, 100}}});
    touch({{3, TouchPhase::Moved, reload}});
    EXPECT_FALSE(frame.holds(Action::Reload));
    EXPECT_NE(frame.look, Vec2(0.0f));  // it drags the view instead
}

// A button whose action the game does not offer is not there: the touch drags the view, and
// of the two sharing a place the offered one takes it.
TEST_F(Touching, AButtonTheGameDoesNotOfferTakesNoTouch) {
    struct Case {
        bool knifeOffered;
        Action held;  // Action::Count: none, the touch looks around
    };
    const Vec2 place = button(Action::Knife);
    ASSERT_EQ(place, button(Action::Silencer));
    for (const Case c : {Case{true, Action::Knife}, Case{false, Action::Silencer}}) {
        OfferedActions::offer(Action::Knife, c.knifeOffered);
        OfferedActions::offer(Action::Silencer, !c.knifeOffered);
        touch({{4, TouchPhase::Began, place}});
        EXPECT_TRUE(frame.holds(c.held)) << actionLabel(c.held);
        touch({{4, TouchPhase::Ended, place}});
    }
    OfferedActions::offer(Action::Knife, false);
    OfferedActions::offer(Action::Silencer, false);
    touch({{4, TouchPhase::Began, place}});
    touch({{4, TouchPhase::Moved, place + Vec2(-30, 0)}});
    EXPECT_FALSE(frame.holds(Action::Knife) || frame.holds(Action::Silencer));
    EXPECT_NE(frame.look, Vec2(0.0f));
    OfferedActions::offerAll();
}

// At the wheel the fire button's place pulls the handbrake, which is the jump's button: the
// button stays held while either action holds it.
TEST_F(Touching, AtTheWheelTheFirePlacePullsTheHandbrakeOnTheJumpButton) {
    OfferedActions::offer(Action::Fire, false);
    OfferedActions::offer(Action::Handbrake, true);
    const Vec2 place = button(Action::Handbrake);
    ASSERT_EQ(place, button(Action::Fire));
    touch({{5, TouchPhase::Began, place}});
    EXPECT_TRUE(frame.holds(Action::Handbrake));
    EXPECT_FALSE(frame.holds(Action::Fire));

    Input input;
    InputWriter writer;
    struct Step {
        bool jump, handbrake, held;
    };
    for (const Step s : {Step{false, true, true}, Step{true, true, true}, Step{true, false, true}, Step{false, false, false},
                         Step{true, true, true}, Step{false, true, true}}) {
        InputFrame f;
        if (s.jump) f.hold(Action::Jump);
        if (s.handbrake) f.hold(Action::Handbrake);
        writer.write(input, f);
        EXPECT_EQ(input.button(inputs::Jump), s.held) << s.jump << s.handbrake;
    }
    OfferedActions::offerAll();
    EXPECT_FALSE(OfferedActions::offered(Action::Handbrake));  // the car's actions wait for a car
    EXPECT_FALSE(OfferedActions::offered(Action::Enter));
}

TEST_F(Touching, TheStickStartsWhereTheTouchBeganAndRunsAtTheRim) {
    const float reach = layout.stickReach;
    struct Case {
        Vec2 offset;
        Vec2 move;
        bool runs;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}, false},
        {{0, -0.5f * reach}, {0, 0.5f}, false},
        {{0, -reach}, {0, 1}, true},
        {{0, -3 * reach}, {0, 1}, true},
        {{reach, 0}, {1, 0}, false},
        {{0, reach}, {0, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << ", " << c.offset.y);
        const Vec2 start{300, 300};  // well away from the stick's home
        touch({{5, TouchPhase::Began, start}});
        EXPECT_EQ(frame.move, Vec2(0.0f));
        touch({{5, TouchPhase::Moved, start + c.offset}});
        EXPECT_NEAR(frame.move.x, c.move.x, 1e-5f);
        EXPECT_NEAR(frame.move.y, c.move.y, 1e-5f);
        EXPECT_EQ(frame.holds(Action::Run), c.runs);
        touch({{5, TouchPhase::Ended, start + c.offset}});
        EXPECT_EQ(frame.move, Vec2(0.0f));
        EXPECT_EQ(controls.stick().base, layout.stick.centre);
    }
}

TEST_F(Touching, TwoFingersMoveAndFireTogetherAndAThirdCannotTakeTheStick) {
    const Vec2 fire = button(Action::Fire);
    touch({{1, TouchPhase::Began, {200, 500}}, {2, TouchPhase::Began, fire}});
    touch({{1, TouchPhase::Moved, {200, 500 - layout.stickReach}}, {2, TouchPhase::Stationary, fire},
           {3, TouchPhase::Began, {100, 300}}});
    EXPECT_TRUE(frame.holds(Action::Fire));
    EXPECT_NEAR(frame.move.y, 1, 1e-5f);
    // The third finger in the left half does nothing, and the stick stays with the first.
    touch({{1, TouchPhase::Stationary, {200, 500 - layout.stickReach}}, {2, TouchPhase::Stationary, fire},
           {3, TouchPhase::Moved, {100, 100}}});
    EXPECT_NEAR(frame.move.y, 1, 1e-5f);
    EXPECT_EQ(controls.stick().base, Vec2(200, 500));
    // A touch that vanishes without an end lets go too.
    touch({{3, TouchPhase::Stationary, {100, 100}}});
    EXPECT_FALSE(frame.holds(Action::Fire));
    EXPECT_EQ(frame.move, Vec2(0.0f));
}

// The options screen's settings: "Drag Status" against a quarter, "Aim Status" against three.
TEST(TouchSensitivityTest, TheStoredSettingsScaleTheRightHalfsDragAndTheFireButtonsDragApart) {
    struct Case {
        const char* what;
        std::optional<float> dragStatus, aimStatus;
        float drag, aim;
    };
    for (const Case& c : std::vector<Case>{{"never stored", {}, {}, 1, 1},
                                           {"drag slider at 2, aim at 0.5", 0.5f, 1.5f, 2, 0.5f},
                                           {"a nonsense store", -1.0f, 0.0f, 1, 1}}) {
        Preferences prefs;
        if (c.dragStatus) prefs.setFloat(kDragStatusKey, *c.dragStatus);
        if (c.aimStatus) prefs.setFloat(kAimStatusKey, *c.aimStatus);
        const TouchSensitivity s = touchSensitivity(prefs);
        EXPECT_FLOAT_EQ(s.drag, c.drag) << c.what;
        EXPECT_FLOAT_EQ(s.aim, c.aim) << c.what;
    }

    // The same finger movement, once on the right half and once from the fire button.
    const TouchLayout layout = touchLayout({1280, 720}, 4);
    const auto lookOf = [&](Vec2 from, TouchSensitivity s) {
        TouchControls controls;
        controls.update({{1, TouchPhase::Began, from}}, layout);
        controls.update({{1, TouchPhase::Moved, from + Vec2(30, 0)}}, layout);
        InputFrame frame;
        controls.addTo(frame, layout, 4, 1.0f / 60, s);
        return frame.look.x;
    };
    Vec2 fire{};
    for (const TouchButton& b : layout.buttons)
        if (b.action == Action::Fire) fire = b.area.centre;
    const Vec2 rightHalf{900, 300};
    const float tunedDrag = lookOf(rightHalf, {}), tunedAim = lookOf(fire, {});
    ASSERT_GT(tunedDrag, 0);
    EXPECT_FLOAT_EQ(lookOf(rightHalf, {2, 0.5f}), 2 * tunedDrag);
    EXPECT_FLOAT_EQ(lookOf(fire, {2, 0.5f}), 0.5f * tunedAim);
}

TEST(MouseTouchTest, TheMouseIsOneFingerWhileItsButtonIsDown) {
    struct Step {
        bool down;
        Vec2 at;
        std::optional<TouchPhase> phase;
    };
    const Step steps[] = {
        {false, {5, 5}, std::nullopt},       {true, {10, 20}, TouchPhase::Began}, {true, {10, 20}, TouchPhase::Stationary},
        {true, {15, 20}, TouchPhase::Moved}, {false, {15, 20}, TouchPhase::Ended}, {false, {15, 20}, std::nullopt},
        {true, {1, 2}, TouchPhase::Began},
    };
    MouseTouch mouse;
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        const std::optional<Touch> t = mouse.next(s.down, s.at);
        ASSERT_EQ(t.has_value(), s.phase.has_value());
        if (!t) continue;
        EXPECT_EQ(t->id, 0);
        EXPECT_EQ(t->phase, *s.phase);
        EXPECT_EQ(t->position, s.at);
    }
    // The input layer counts from the bottom-left corner.
    EXPECT_EQ(touchesFromBottomLeft({{0, TouchPhase::Began, {10, 20}}}, 720)[0].position, Vec2(10, 700));
}

}  // namespace
}  // namespace rl::test
