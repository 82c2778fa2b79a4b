// The keyboard, mouse and gamepad without a window: look rates, the bindings, what a frame of
// them writes in the input layer, and a button looked at once a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "engine/input/device_mapping.h"
#include "engine/input/input.h"
#include "engine/input/input_actions.h"
#include "media_fixture.h"

namespace rl::test {
namespace {

// --- look rates ------------------------------------------------------------------------------

TEST(LookRateTest, ACentimetreOfDragTurnsAlikeOnEveryScreenAndAtEveryFrameRate) {
    // Screen densities in pixels per millimetre, from coarse to fine. The same 10 mm drag is 37.8
    // pixels on the first and 180 on the last, yet the turn has to come out equal.
    const float pixelsPerMillimetre[] = {3.78f, 10, 18};
    const int framesPerSecond[] = {30, 60, 144};
    for (float ppm : pixelsPerMillimetre) {
        for (int fps : framesPerSecond) {
            SCOPED_TRACE(testing::Message() << ppm << " px/mm at " << fps << " fps");
            // A 10 mm drag over a fifth of a second; the look components multiply by frame time.
            const int n = fps / 5;
            // Integer division gives 6, 12 and 28 frames. At 144 fps that is slightly less than a
            // fifth of a second, which does no harm because the drag is shared out over n frames,
            // not over time.
            const float dt = 1.0f / static_cast<float>(fps);
            float turned = 0;
            // lookRate returns a speed, so multiplying by dt gives the turn of one frame. At 3.78
            // px/mm and 30 fps each frame moves 6.3 pixels, or 1.667 mm, and six of them make up
            // the 10 mm.
            for (int i = 0; i < n; ++i) turned += lookRate(10 * ppm / static_cast<float>(n), ppm, dt, kTouchLookPerMillimetre) * dt;
            EXPECT_NEAR(turned, 10 * kTouchLookPerMillimetre, 1e-3f);
        }
    }
}

// The arguments are pixels moved, pixels per millimetre, frame time and turn per millimetre. The
// comparison with zero is exact, so an infinity or NaN from a division by zero would fail, and a
// negative frame time must not turn the view backwards.
TEST(LookRateTest, AFrameOfNoLengthOrAScreenOfNoSizeGivesNoRate) {
    EXPECT_EQ(lookRate(50, 4, 0, 1), 0);
    EXPECT_EQ(lookRate(50, 0, 1.0f / 60, 1), 0);
    EXPECT_EQ(lookRate(50, 4, -1, 1), 0);
}

// --- keyboard, mouse and gamepad -------------------------------------------------------------

struct WrittenInput : ::testing::Test {
    Input input;
    // Lives as long as the fixture, because what a frame writes depends on the frames before it: a
    // held key must not count as a new press.
    InputWriter writer;
    std::int64_t frame = 0;
    // Writes a frame the way the window does (between two engine frames) and starts the next.
    bool write(const InputFrame& f) {
        // The order matters. The last frame is closed first, then the devices are written, then
        // the new frame is numbered and updated, so buttonDown() and buttonUp() read after write()
        // describe the frame just begun.
        input.frameEnded();
        // True when this frame asked for a weapon switch. The switch is handed back to the caller
        // instead of being read from the input layer.
        const bool switched = writer.write(input, f);
        input.setFrame(++frame);
        input.update(kFrame);
        return switched;
    }
    // The state is built afresh on each call, so a key left out of the list counts as released:
    // desktop({}) lets go of whatever the previous call held.
    bool desktop(std::initializer_list<DeviceKey> keys, Vec2 mouseDelta = Vec2(0.0f), bool mouseButtons = true) {
        DesktopState d;
        for (DeviceKey k : keys) d.press(k);
        d.mouseDelta = mouseDelta;
        d.mouseButtons = mouseButtons;
        InputFrame f;
        // The 4 is the screen's pixels per millimetre and 1/60 the frame time in seconds; mouse
        // movement needs both to become a look rate.
        addDesktop(f, d, 4, 1.0f / 60);
        return write(f);
    }
};

TEST_F(WrittenInput, KeysWriteTheAxesButtonsAndKeysTheGameReads) {
    using D = DeviceKey;
    struct Case {
        std::vector<D> keys;
        float horizontal, vertical;
        std::vector<std::string> buttons, keyNames;
    };
    // Opposite keys cancel to 0, and two keys for the same direction (W and Up) still give 1, not
    // 2. C, P and Escape are read by key(), the other named actions by button().
    const Case cases[] = {
        {{D::W}, 0, 1, {}, {}},
        {{D::W, D::S}, 0, 0, {}, {}},
        {{D::W, D::Up, D::D}, 1, 1, {}, {}},
        {{D::Left}, -1, 0, {}, {}},
        {{D::MouseLeft, D::MouseRight}, 0, 0, {"Fire1", "Aim"}, {}},
        {{D::LeftShift, D::LeftCtrl, D::Space}, 0, 0, {"Fire2", "Crouch", "Jump"}, {}},
        {{D::R, D::F, D::G, D::V}, 0, 0, {"Reload", "Special", "ThrowGrenade", "Melee"}, {}},
        {{D::C, D::P, D::Escape}, 0, 0, {}, {"C", "P", "Escape"}},
    };
    const char* allButtons[] = {"Fire1", "Aim", "Fire2", "Crouch", "Jump", "Reload", "Special", "ThrowGrenade", "Melee"};
    const char* allKeys[] = {"C", "P", "Escape"};
    // The cases share one input layer, so each also proves that the keys of the case before were
    // let go. Going through the full name lists catches a button that is down without being asked
    // for.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case with " << c.keys.size() << " keys, first " << static_cast<int>(c.keys[0]));
        // The state is filled in by hand because desktop() takes an initializer list, which a
        // vector cannot be turned into.
        DesktopState d;
        for (D k : c.keys) d.press(k);
        InputFrame f;
        addDesktop(f, d, 4, 1.0f / 60);
        write(f);
        EXPECT_EQ(input.axisRaw("Horizontal"), c.horizontal);
        EXPECT_EQ(input.axisRaw("Vertical"), c.vertical);
        for (const char* b : allButtons)
            EXPECT_EQ(input.button(b), std::count(c.buttons.begin(), c.buttons.end(), b) == 1) << b;
        for (const char* k : allKeys)
            EXPECT_EQ(input.key(k), std::count(c.keyNames.begin(), c.keyNames.end(), k) == 1) << k;
    }
    // The mouse buttons also read as the axes of the same names.
    desktop({D::MouseLeft});
    EXPECT_EQ(input.axis("Fire1"), 1);
    EXPECT_EQ(input.axis("Aim"), 0);
}

TEST_F(WrittenInput, EveryButtonAndKeyHasOneKeyAndNoKeyIsBoundTwice) {
    std::set<std::string> reached;
    std::set<DeviceKey> used;
    for (const KeyBinding& b : keyBindings()) {
        // insert() reports false in second when the key is already in the set, so a key bound
        // twice fails here under its label.
        EXPECT_TRUE(used.insert(b.key).second) << b.label;
        const ActionTarget& t = actionTarget(b.action);
        // Movement bindings drive the axes, so they are left out of the names collected for
        // buttons and keys.
        if (t.kind != ActionTarget::Kind::Move) reached.insert(t.name.str());
    }
    for (const char* name : {"Fire1", "Aim", "Fire2", "Crouch", "Jump", "Reload", "Special", "ThrowGrenade", "Melee",
                             "C", "P", "Escape", "SwitchWeapon"})
        EXPECT_EQ(reached.count(name), 1u) << name;
}

TEST_F(WrittenInput, TheWeaponSwitchesOncePerPressAndOncePerWheelTurn) {
    using D = DeviceKey;
    struct Step {
        bool q;
        float wheel;
        bool switches;
    };
    // Q switches on the frame it goes down, not while held, and again only after a frame with it
    // up. The wheel switches in either direction, and a turn of -2 in one frame is still a single
    // switch.
    const Step steps[] = {{true, 0, true}, {true, 0, false}, {true, 0, false}, {false, 0, false},
                          {true, 0, true}, {false, 0, false}, {false, 1, true}, {false, -2, true}, {false, 0, false}};
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        // The device state is new in each step, so the memory of Q being held has to come from the
        // fixture's writer and input, which last through the whole loop.
        DesktopState d;
        if (s.q) d.press(D::Q);
        d.wheel = s.wheel;
        InputFrame f;
        addDesktop(f, d, 4, 1.0f / 60);
        EXPECT_EQ(write(f), s.switches);
    }
}

TEST_F(WrittenInput, TheMouseLooksOnlyWhileLockedAndUpLooksUp) {
    DesktopState d;
    d.mouseDelta = {8, -4};  // right and up, in window units
    InputFrame locked;
    addDesktop(locked, d, 4, 1.0f / 60);
    write(locked);
    EXPECT_FLOAT_EQ(input.axis("Mouse X"), lookRate(8, 4, 1.0f / 60, kMouseLookPerMillimetre));
    // Window y grows downwards, so the delta of -4 becomes a look of +4: moving the mouse up looks
    // up.
    EXPECT_FLOAT_EQ(input.axis("Mouse Y"), lookRate(4, 4, 1.0f / 60, kMouseLookPerMillimetre));
    // The delta is kept and just the lock changes. Both axes must go back to 0, or the rate
    // written in the locked frame would go on turning the view.
    d.mouseLooks = false;
    InputFrame free;
    addDesktop(free, d, 4, 1.0f / 60);
    write(free);
    EXPECT_EQ(input.axis("Mouse X"), 0);
    EXPECT_EQ(input.axis("Mouse Y"), 0);
}

TEST_F(WrittenInput, WhileTheMouseIsATouchItsButtonsAndWheelDoNothing) {
    DesktopState d;
    d.press(DeviceKey::MouseLeft);
    d.wheel = 1;
    d.mouseDelta = {30, 0};
    // With this off, the click, the wheel turn and the movement set above must all be ignored. The
    // wheel alone would otherwise make write() return true.
    d.mouseButtons = false;
    InputFrame f;
    addDesktop(f, d, 4, 1.0f / 60);
    EXPECT_FALSE(write(f));
    EXPECT_FALSE(input.button("Fire1"));
    EXPECT_EQ(input.axis("Mouse X"), 0);
}

TEST_F(WrittenInput, AValueNoSourceChangedIsLeftAsAnotherSourceSetIt) {
    desktop({DeviceKey::Space});
    input.setButton("Fire1", true);  // a script, say
    input.setAxis("Horizontal", 0.5f);
    // The same key is still held, so the devices have nothing new to write and the values set in
    // between survive. Writing the full state every frame would reset Fire1 to up and Horizontal
    // to 0.
    desktop({DeviceKey::Space});
    EXPECT_TRUE(input.button("Fire1"));
    EXPECT_EQ(input.axisRaw("Horizontal"), 0.5f);
    // Letting go of Space is a change, so this time Jump is written and its release edge can be
    // seen.
    desktop({});
    EXPECT_FALSE(input.button("Jump"));
    EXPECT_TRUE(input.buttonUp("Jump"));
}

TEST(GamepadTest, TheDeadZoneIsCutOutAndTheRestRescaled) {
    struct Case {
        Vec2 stick;
        float length;
    };
    // The numbers fit a dead zone of 0.15 with the rest stretched over 0 to 1: (0.575 - 0.15) /
    // 0.85 = 0.5. A stick exactly on the edge gives 0, and the diagonal, 1.41 long, is cut to 1.
    for (const Case& c : {Case{{0.1f, 0}, 0}, Case{{0, -0.15f}, 0}, Case{{0.575f, 0}, 0.5f}, Case{{0, 1}, 1}, Case{{1, 1}, 1}}) {
        SCOPED_TRACE(testing::Message() << c.stick.x << ", " << c.stick.y);
        EXPECT_NEAR(glm::length(stickWithDeadZone(c.stick)), c.length, 1e-5f);
    }
}

TEST_F(WrittenInput, AGamepadMovesLooksAndHoldsItsBindings) {
    GamepadState pad;
    pad.leftStick = {0, -1};   // pushed up
    pad.rightStick = {1, 0};   // pushed right
    // Half way counts as pressed: 0.5 holds Fire1, while 0.49 on the other trigger leaves Aim up.
    pad.rightTrigger = 0.5f;
    pad.leftTrigger = 0.49f;
    pad.buttons[GamepadState::South] = true;
    pad.buttons[GamepadState::RightBumper] = true;
    InputFrame f;
    addGamepad(f, pad);
    // Of the two pad buttons held, one gives the jump checked below and the other the weapon
    // switch reported here.
    EXPECT_TRUE(write(f));
    EXPECT_FLOAT_EQ(input.axisRaw("Vertical"), 1);
    // A stick's position is already a speed, so full deflection gives the rate itself, with no
    // frame time or screen density involved.
    EXPECT_FLOAT_EQ(input.axis("Mouse X"), kGamepadLookRate);
    EXPECT_TRUE(input.button("Fire1"));
    EXPECT_FALSE(input.button("Aim"));
    EXPECT_TRUE(input.buttonDown("Jump"));
}

// --- a button looked at once a frame --------------------------------------------------------

TEST(PolledButtonTest, ReleasesAndPressesBetweenTwoLooksAreNotLost) {
    struct Look {
        bool downNow, pressedSince, releasedSince;
        bool seen;
    };
    struct Case {
        const char* what;
        std::vector<Look> looks;
    };
    // The answer can change just once per look, so an edge that does not fit is shown at the next
    // one. After a whole click is seen as down, a new press reads as up first; otherwise the two
    // presses would look like one long hold.
    const Case cases[] = {
        {"plain holds", {{false, false, false, false}, {true, true, false, true}, {true, false, false, true}, {false, false, true, false}}},
        {"let go and pressed again between looks: the hold ends, the next begins",
         {{true, true, false, true}, {true, true, true, false}, {true, false, false, true}}},
        {"a whole click between looks: down once, then up",
         {{false, true, true, true}, {false, false, false, false}, {false, false, false, false}}},
        {"a click, then pressed and held: up for a look between the two",
         {{false, true, true, true}, {true, true, false, false}, {true, false, false, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new button for each case, since next() depends on what the earlier looks answered.
        PolledButton button;
        for (std::size_t i = 0; i < c.looks.size(); ++i) {
            const Look& l = c.looks[i];
            EXPECT_EQ(button.next(l.downNow, l.pressedSince, l.releasedSince), l.seen) << "look " << i;
        }
    }
}

}  // namespace
}  // namespace rl::test
