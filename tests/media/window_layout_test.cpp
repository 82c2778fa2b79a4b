// The window's layout and input mapping without a window: the reference layout, what the
// canvases draw, look rates, the bindings, and the on-screen touch controls.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/gui.h"
#include "engine/input.h"
#include "engine/window_layout.h"
#include "media_fixture.h"

namespace rl::test {
namespace {

// --- the reference layout --------------------------------------------------------------------

TEST(ReferenceLayoutTest, KeepsTheAspectByTheSmallerFactorAndCentres) {
    // scale and offset are what the layout must work out for the screen: the smaller of width /
    // 1280 and height / 720, then half of what is left over on each axis.
    struct Case {
        Vec2 screen;
        float scale;
        Vec2 offset;
    };
    // 1280 x 1024 gives factors 1 and 1.42, so the scale is 1 and the spare 304 rows split into
    // 152 above and below. 640 x 720 is bound by its width: scale 0.5, a picture 360 high, 180
    // above it. An empty screen counts as 1 x 1, which keeps the scale above zero: 1 / 1280, with
    // the offset centring a picture 0.5625 high in one pixel.
    const Case cases[] = {
        {{1280, 720}, 1, {0, 0}},      {{2560, 1440}, 2, {0, 0}},  {{1280, 1024}, 1, {0, 152}},
        {{1920, 720}, 1, {320, 0}},    {{640, 720}, 0.5f, {0, 180}}, {{0, 0}, 1 / 1280.0f, {0, 0.5f - 720 / 2560.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << " x " << c.screen.y);
        const ReferenceLayout layout = referenceLayout(c.screen);
        EXPECT_FLOAT_EQ(layout.scale, c.scale);
        EXPECT_NEAR(layout.offset.x, c.offset.x, 1e-4f);
        EXPECT_NEAR(layout.offset.y, c.offset.y, 1e-4f);
        // The far corner of the reference canvas stays on the screen.
        const Vec2 corner = layout.toScreen(kReferenceSize);
        // The max with 1 matches the empty screen being treated as one pixel; the small slack is
        // for float rounding.
        EXPECT_LE(corner.x, std::max(c.screen.x, 1.0f) + 1e-3f);
        EXPECT_LE(corner.y, std::max(c.screen.y, 1.0f) + 1e-3f);
    }
}

// --- the canvases ----------------------------------------------------------------------------

using CanvasDraws = MediaFixture;

// Builds one tree holding each reason to draw or skip an element, then compares the whole list, so
// an extra draw, a missing one or a wrong order all fail.
TEST_F(CanvasDraws, DrawsTheLiveElementsOfEachActiveCanvasOnceInTreeOrder) {
    SceneObject& hud = make("HUD");
    hud.addComponent<Canvas>();
    Text& health = make("Health", &hud).addComponent<Text>();
    health.text = "100";
    health.position = {10, 20};
    health.size = {80, 40};
    health.fontSize = 30;
    Image& gauge = make("Gauge", &hud).addComponent<Image>();
    gauge.sprite = "gauge";
    gauge.position = {100, 600};
    gauge.size = {200, 20};
    gauge.fillAmount = 1.5f;  // drawn full
    RawImage& flash = make("Flash", &hud).addComponent<RawImage>();
    // The colour's alpha and the fade multiply: 0.5 * 0.5 gives the 0.25 expected below. The fade
    // has no duration, so it has its full effect at once.
    flash.color = {1, 0, 0, 0.5f};
    flash.crossFadeAlpha(0.5f, 0, true);
    flash.size = {1280, 720};
    Text& hidden = make("Off", &hud).addComponent<Text>();
    hidden.text = "off";
    // Two ways of being off: here the component is disabled on an active object, while the next
    // element is enabled on an inactive object. Neither may draw.
    hidden.setEnabled(false);
    SceneObject& inactive = make("Inactive", &hud);
    inactive.addComponent<Text>().text = "inactive";
    inactive.setActive(false);
    Text& empty = make("Empty", &hud).addComponent<Text>();
    // This and the next two are live but have nothing to show: no characters, a font size of zero,
    // and a fill below zero, which counts as empty.
    empty.text = "";
    Text& tiny = make("Tiny", &hud).addComponent<Text>();
    tiny.text = "tiny";
    tiny.fontSize = 0;
    Image& drained = make("Drained", &hud).addComponent<Image>();
    drained.fillAmount = -1;
    // A canvas under the first one draws its own elements; switched off, it hides them.
    SceneObject& panel = make("Panel", &hud);
    // The title lies under both canvases, so a walk that let the outer canvas descend into the
    // inner one would list it twice.
    panel.addComponent<Canvas>();
    Text& title = make("Title", &panel).addComponent<Text>();
    title.text = "title";
    SceneObject& menu = make("Menu", &hud);
    // The switched-off canvas is itself under the active HUD, so its text must not fall back to
    // the outer canvas and be drawn there.
    menu.addComponent<Canvas>().setEnabled(false);
    make("Resume", &menu).addComponent<Text>().text = "resume";
    // Outside any canvas nothing draws.
    make("Loose").addComponent<Text>().text = "loose";
    frames(1);

    // 2560 x 1440: everything twice as big.
    const std::vector<CanvasDraw> draws = collectCanvasDraws(scene(), referenceLayout({2560, 1440}));
    // For a sprite the text is the sprite's name; for a plain rectangle it is empty. The rect is
    // x, y, width and height in screen pixels.
    struct Expected {
        CanvasDraw::Kind kind;
        std::string text;
        Vec4 rect;
        float alpha;
    };
    using Kind = CanvasDraw::Kind;
    // Layout units times two: the health text at (10, 20), sized 80 x 40, lands at (20, 40), sized
    // 160 x 80. The title sets neither position nor size, so its 200 x 200 at the origin shows a
    // default of 100 x 100.
    const Expected expected[] = {
        {Kind::Text, "100", {20, 40, 160, 80}, 1},
        {Kind::Sprite, "gauge", {200, 1200, 400, 40}, 1},
        {Kind::Rect, "", {0, 0, 2560, 1440}, 0.25f},
        {Kind::Text, "title", {0, 0, 200, 200}, 1},
    };
    // An assertion rather than an expectation, because the loop indexes expected by the number of
    // draws.
    ASSERT_EQ(draws.size(), std::size(expected));
    for (std::size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(draws[i].kind, expected[i].kind);
        EXPECT_EQ(std::string(draws[i].text), expected[i].text);
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(draws[i].rect[k], expected[i].rect[k]);
        EXPECT_FLOAT_EQ(draws[i].colour.a, expected[i].alpha);
    }
    // The font grows with the layout as well: 30 * 2.
    EXPECT_FLOAT_EQ(draws[0].fontSize, 60);
}

// Changes the same two elements between collections without running a frame, so each collection
// has to read the current fill and fade.
TEST_F(CanvasDraws, AGaugeFillsFromTheLeftAndAFadedElementDisappears) {
    SceneObject& hud = make("HUD");
    hud.addComponent<Canvas>();
    Image& gauge = make("Gauge", &hud).addComponent<Image>();
    gauge.position = {100, 0};
    gauge.size = {200, 10};
    RawImage& flash = make("Flash", &hud).addComponent<RawImage>();
    frames(1);
    const ReferenceLayout layout = referenceLayout(kReferenceSize);
    struct Case {
        float fill, fade;
        std::size_t draws;
        float gaugeWidth;
    };
    // A fill of 0.25 leaves 50 of the gauge's 200 units, and the flash is drawn too. A fade of 0
    // removes the flash and leaves the full gauge. A fill of 0 removes the gauge, while a flash at
    // one per cent still counts as a draw.
    for (const Case& c : {Case{0.25f, 1, 2, 50}, Case{1, 0, 1, 200}, Case{0, 0.01f, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << "fill " << c.fill << ", fade " << c.fade);
        gauge.fillAmount = c.fill;
        flash.crossFadeAlpha(c.fade, 0, false);
        const std::vector<CanvasDraw> draws = collectCanvasDraws(scene(), layout);
        ASSERT_EQ(draws.size(), c.draws);
        // With the gauge empty, the one draw left is the flash, so draws[0] says nothing about the
        // gauge.
        if (c.gaugeWidth > 0) {
            EXPECT_FLOAT_EQ(draws[0].rect.x, 100);
            EXPECT_FLOAT_EQ(draws[0].rect.z, c.gaugeWidth);
            // The draw carries the fraction beside the shortened width, so that the renderer can
            // cut the texture at the same place.
            EXPECT_FLOAT_EQ(draws[0].fill, c.fill) << "the picture is cut, not squeezed";
        }
    }
}

// The two images differ in how they are placed: one fills the reference canvas, the other asks for
// the whole screen. On a screen of the reference shape they would come out the same.
TEST_F(CanvasDraws, AFullScreenOverlayCoversTheStripsBesideTheLayout) {
    SceneObject& hud = make("HUD");
    hud.addComponent<Canvas>();
    RawImage& placed = make("Placed", &hud).addComponent<RawImage>();
    placed.size = kReferenceSize;
    RawImage& overlay = make("Overlay", &hud).addComponent<RawImage>();
    overlay.fullScreen = true;
    overlay.position = {100, 100};  // not used
    frames(1);
    // Wider than the layout: strips of 320 pixels on either side.
    const std::vector<CanvasDraw> draws = collectCanvasDraws(scene(), referenceLayout({2560, 1080}));
    ASSERT_EQ(draws.size(), 2u);
    // The scale is the smaller of 2560 / 1280 = 2 and 1080 / 720 = 1.5, so the layout is 1920 wide
    // and starts at (2560 - 1920) / 2 = 320. The full-screen element ignores scale, offset and its
    // own position.
    EXPECT_EQ(draws[0].rect, Vec4(320, 0, 1920, 1080));
    EXPECT_EQ(draws[1].rect, Vec4(0, 0, 2560, 1080));
}

// --- look rates ------------------------------------------------------------------------------

TEST(LookRateTest, ACentimetreOfDragTurnsAlikeOnEveryScreenAndAtEveryFrameRate) {
    const float pixelsPerMillimetre[] = {3.78f, 10, 18};
    const int framesPerSecond[] = {30, 60, 144};
    for (float ppm : pixelsPerMillimetre) {
        for (int fps : framesPerSecond) {
            SCOPED_TRACE(testing::Message() << ppm << " px/mm at " << fps << " fps");
            // A 10 mm drag over a fifth of a second; the look components multiply by frame time.
            const int n = fps / 5;
            // 144 / 5 is cut to 28 frames, not 28.8. The drag is divided by n below, so it still
            // adds up to 10 mm.
            const float dt = 1.0f / static_cast<float>(fps);
            float turned = 0;
            // lookRate divides the pixels by the density and the frame time, and multiplying by dt
            // here undoes the latter. Each frame then turns by 10 / n millimetres' worth, and the
            // sum is free of ppm and fps.
            for (int i = 0; i < n; ++i) turned += lookRate(10 * ppm / static_cast<float>(n), ppm, dt, kTouchLookPerMillimetre) * dt;
            EXPECT_NEAR(turned, 10 * kTouchLookPerMillimetre, 1e-3f);
        }
    }
}

// Both values are divisors in the rate. A first frame of zero length or an unknown screen density
// must give 0, not infinity, and a negative frame time must not turn the view backwards.
TEST(LookRateTest, AFrameOfNoLengthOrAScreenOfNoSizeGivesNoRate) {
    EXPECT_EQ(lookRate(50, 4, 0, 1), 0);
    EXPECT_EQ(lookRate(50, 0, 1.0f / 60, 1), 0);
    EXPECT_EQ(lookRate(50, 4, -1, 1), 0);
}

// --- keyboard, mouse and gamepad -------------------------------------------------------------

struct WrittenInput : ::testing::Test {
    Input input;
    // Kept from frame to frame, because the writer works from changes: it has to know what the
    // last frame held to tell a new press from a held key.
    InputWriter writer;
    std::int64_t frame = 0;
    // Writes a frame the way the window does (between two engine frames) and starts the next.
    bool write(const InputFrame& f) {
        // The order matters: ending the frame before the write makes the new values count as this
        // frame's presses and releases, which buttonDown and buttonUp rely on.
        input.frameEnded();
        const bool switched = writer.write(input, f);
        input.setFrame(++frame);
        input.update(kFrame);
        return switched;
    }
    // Shorthand for a desktop frame at 4 pixels per millimetre and 60 frames a second; returns
    // whether the weapon was switched.
    bool desktop(std::initializer_list<DeviceKey> keys, Vec2 mouseDelta = Vec2(0.0f), bool mouseButtons = true) {
        DesktopState d;
        for (DeviceKey k : keys) d.press(k);
        d.mouseDelta = mouseDelta;
        d.mouseButtons = mouseButtons;
        InputFrame f;
        addDesktop(f, d, 4, 1.0f / 60);
        return write(f);
    }
};

// Runs the cases through one writer in a row, so every case also checks that what the case before
// it held has been let go.
TEST_F(WrittenInput, KeysWriteTheAxesButtonsAndKeysTheGameReads) {
    using D = DeviceKey;
    struct Case {
        std::vector<D> keys;
        float horizontal, vertical;
        std::vector<std::string> buttons, keyNames;
    };
    // Opposite keys cancel: W and S give 0. Two keys for the same direction do not add up: W and
    // Up give 1, not 2.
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
    // The full lists are checked in every case, so a key that sets one name too many fails as well
    // as one that sets too few.
    const char* allButtons[] = {"Fire1", "Aim", "Fire2", "Crouch", "Jump", "Reload", "Special", "ThrowGrenade", "Melee"};
    const char* allKeys[] = {"C", "P", "Escape"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case with " << c.keys.size() << " keys, first " << static_cast<int>(c.keys[0]));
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
    // The Aim axis has to be back at 0 here, although earlier frames held the right button.
    EXPECT_EQ(input.axis("Fire1"), 1);
    EXPECT_EQ(input.axis("Aim"), 0);
}

// Checks the binding table itself rather than its effect: no key may appear twice, and each name
// in the list below must be reached from it.
TEST_F(WrittenInput, EveryButtonAndKeyHasOneKeyAndNoKeyIsBoundTwice) {
    std::set<std::string> reached;
    std::set<DeviceKey> used;
    for (const KeyBinding& b : keyBindings()) {
        // insert reports false in second when the key is already in the set, which means an
        // earlier binding uses it.
        EXPECT_TRUE(used.insert(b.key).second) << b.label;
        const ActionTarget& t = actionTarget(b.action);
        // Movement is written to axes, so its targets are left out of the names to look for.
        if (t.kind != ActionTarget::Kind::Move) reached.insert(t.name.str());
    }
    for (const char* name : {"Fire1", "Aim", "Fire2", "Crouch", "Jump", "Reload", "Special", "ThrowGrenade", "Melee",
                             "C", "P", "Escape", "SwitchWeapon"})
        EXPECT_EQ(reached.count(name), 1u) << name;
}

// The steps share one writer and depend on their order, since a press is a change from the frame
// before.
TEST_F(WrittenInput, TheWeaponSwitchesOncePerPressAndOncePerWheelTurn) {
    using D = DeviceKey;
    struct Step {
        bool q;
        float wheel;
        bool switches;
    };
    // Q held for three frames switches once and has to be let go before it switches again. The
    // wheel has no held state: each frame in which it turned switches once, in either direction,
    // and a turn of -2 is still one switch.
    const Step steps[] = {{true, 0, true}, {true, 0, false}, {true, 0, false}, {false, 0, false},
                          {true, 0, true}, {false, 0, false}, {false, 1, true}, {false, -2, true}, {false, 0, false}};
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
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
    // Window coordinates grow downwards, so -4 is a move up and has to come out as a positive
    // Mouse Y. At 4 pixels per millimetre this is 2 mm to the right and 1 mm up.
    d.mouseDelta = {8, -4};  // right and up, in window units
    InputFrame locked;
    addDesktop(locked, d, 4, 1.0f / 60);
    write(locked);
    EXPECT_FLOAT_EQ(input.axis("Mouse X"), lookRate(8, 4, 1.0f / 60, kMouseLookPerMillimetre));
    EXPECT_FLOAT_EQ(input.axis("Mouse Y"), lookRate(4, 4, 1.0f / 60, kMouseLookPerMillimetre));
    // The delta stays at (8, -4), so the zeros below show that it is ignored, and that the axes
    // are reset instead of keeping the last look.
    d.mouseLooks = false;
    InputFrame free;
    addDesktop(free, d, 4, 1.0f / 60);
    write(free);
    EXPECT_EQ(input.axis("Mouse X"), 0);
    EXPECT_EQ(input.axis("Mouse Y"), 0);
}

// When the mouse plays the part of a finger, the touch controls handle its press and drag.
// Counting them here as well would fire and turn twice.
TEST_F(WrittenInput, WhileTheMouseIsATouchItsButtonsAndWheelDoNothing) {
    DesktopState d;
    d.press(DeviceKey::MouseLeft);
    d.wheel = 1;
    d.mouseDelta = {30, 0};
    // This flag alone has to silence the button, the wheel and the motion set above; mouseLooks is
    // left at its default.
    d.mouseButtons = false;
    InputFrame f;
    addDesktop(f, d, 4, 1.0f / 60);
    EXPECT_FALSE(write(f));
    EXPECT_FALSE(input.button("Fire1"));
    EXPECT_EQ(input.axis("Mouse X"), 0);
}

// The writer passes on changes, not states. Were it to write every value each frame, it would wipe
// out what scripts or tests set on the same Input.
TEST_F(WrittenInput, AValueNoSourceChangedIsLeftAsAnotherSourceSetIt) {
    desktop({DeviceKey::Space});
    input.setButton("Fire1", true);  // a script, say
    input.setAxis("Horizontal", 0.5f);
    // The same keys as the frame before: neither Fire1 nor Horizontal has changed on the desktop's
    // side, so both keep the values set by hand.
    desktop({DeviceKey::Space});
    EXPECT_TRUE(input.button("Fire1"));
    EXPECT_EQ(input.axisRaw("Horizontal"), 0.5f);
    // Letting go of Space is a change, so Jump is written, and its release shows in this very
    // frame.
    desktop({});
    EXPECT_FALSE(input.button("Jump"));
    EXPECT_TRUE(input.buttonUp("Jump"));
}

// Compares lengths, because the dead zone is a circle around the stick's centre rather than a band
// on each axis.
TEST(GamepadTest, TheDeadZoneIsCutOutAndTheRestRescaled) {
    struct Case {
        Vec2 stick;
        float length;
    };
    // 0.15 is still dead, and the rest is stretched over 0 to 1: (0.575 - 0.15) / (1 - 0.15) =
    // 0.5. A corner such as (1, 1), of length 1.41, is cut back to 1 so that diagonals are not
    // faster.
    for (const Case& c : {Case{{0.1f, 0}, 0}, Case{{0, -0.15f}, 0}, Case{{0.575f, 0}, 0.5f}, Case{{0, 1}, 1}, Case{{1, 1}, 1}}) {
        SCOPED_TRACE(testing::Message() << c.stick.x << ", " << c.stick.y);
        EXPECT_NEAR(glm::length(stickWithDeadZone(c.stick)), c.length, 1e-5f);
    }
}

// Everything is set in one pad state, so the sticks, triggers and buttons also have to work side
// by side.
TEST_F(WrittenInput, AGamepadMovesLooksAndHoldsItsBindings) {
    GamepadState pad;
    pad.leftStick = {0, -1};   // pushed up
    pad.rightStick = {1, 0};   // pushed right
    // The two triggers sit on either side of the threshold: 0.5 counts as pressed, 0.49 does not.
    pad.rightTrigger = 0.5f;
    pad.leftTrigger = 0.49f;
    pad.buttons[GamepadState::South] = true;
    pad.buttons[GamepadState::RightBumper] = true;
    InputFrame f;
    addGamepad(f, pad);
    EXPECT_TRUE(write(f));
    EXPECT_FLOAT_EQ(input.axisRaw("Vertical"), 1);
    // A stick gives a rate of turn already, so addGamepad takes neither pixel density nor frame
    // time, and full deflection is the look rate itself.
    EXPECT_FLOAT_EQ(input.axis("Mouse X"), kGamepadLookRate);
    EXPECT_TRUE(input.button("Fire1"));
    EXPECT_FALSE(input.button("Aim"));
    EXPECT_TRUE(input.buttonDown("Jump"));
}

// --- the touch controls ----------------------------------------------------------------------

TEST(TouchLayoutTest, FitsPhonesAndDesktopsWithThumbSizedButtons) {
    // ppm is pixels per millimetre: the layout sizes its controls by the hand, not by the pixel.
    struct Case {
        const char* what;
        Vec2 screen;
        float ppm;
    };
    const Case cases[] = {
        {"large phone", {2340, 1080}, 16},  {"small phone", {1334, 750}, 12.8f},
        {"desktop", {1280, 720}, 3.78f},    {"wide desktop", {2560, 1080}, 3.2f},
        {"tiny window", {320, 200}, 3.78f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TouchLayout layout = touchLayout(c.screen, c.ppm);
        // Tests the circle's bounding square against the screen's four edges.
        auto inside = [&](const TouchCircle& a) {
            return a.centre.x - a.radius >= 0 && a.centre.y - a.radius >= 0 && a.centre.x + a.radius <= c.screen.x &&
                   a.centre.y + a.radius <= c.screen.y;
        };
        EXPECT_TRUE(inside(layout.stick));
        // lookFrom is the x where the looking side begins. The stick must end before it and the
        // buttons start after it, so a touch there cannot be meant for both.
        EXPECT_LE(layout.stick.centre.x + layout.stick.radius, layout.lookFrom);
        for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
            const TouchCircle& a = layout.buttons[i].area;
            SCOPED_TRACE(actionLabel(layout.buttons[i].action));
            EXPECT_TRUE(inside(a));
            EXPECT_GE(a.centre.x - a.radius, layout.lookFrom - 1e-3f);
            if (std::string(c.what) != "tiny window") {
                // At least 4 mm of radius, 8 mm across, for a thumb: on the large phone that is 64
                // pixels. The tiny window, about 85 x 53 mm, is let off, as its buttons may shrink
                // to fit.
                EXPECT_GE(a.radius / c.ppm, 4.0f);
            }
            // Starting at i + 1 compares each pair once. The circles may not even touch, so one
            // point cannot press two buttons.
            for (std::size_t j = i + 1; j < layout.buttons.size(); ++j) {
                const TouchCircle& b = layout.buttons[j].area;
                EXPECT_GT(glm::length(a.centre - b.centre), a.radius + b.radius);
            }
        }
    }
}

// Run is not in the list because it has no button: pushing the stick to its rim gives it.
TEST(TouchLayoutTest, HasAButtonForEachOfThePlayersActions) {
    const TouchLayout layout = touchLayout({1280, 720}, 3.78f);
    for (Action a : {Action::Fire, Action::Aim, Action::Reload, Action::Jump, Action::Crouch, Action::Grenade,
                     Action::Knife, Action::SwitchWeapon, Action::Pause}) {
        EXPECT_EQ(std::count_if(layout.buttons.begin(), layout.buttons.end(), [&](const TouchButton& b) { return b.action == a; }), 1)
            << actionLabel(a);
    }
}

struct Touching : ::testing::Test {
    TouchLayout layout = touchLayout({1280, 720}, 4);
    // Keeps what each finger is doing from one update to the next, so the calls of touch() within
    // a test form one gesture.
    TouchControls controls;
    InputFrame frame;
    // Plays one frame of touches. The frame is emptied before addTo fills it, so a hold seen by a
    // test comes from this call and not from an earlier one.
    void touch(std::vector<Touch> touches) {
        controls.update(touches, layout);
        frame = {};
        controls.addTo(frame, layout, 4, 1.0f / 60);
    }
    // The centre of the action's button, or the origin if the layout has none.
    Vec2 button(Action a) const {
        for (const TouchButton& b : layout.buttons)
            if (b.action == a) return b.area.centre;
        return {};
    }
};

TEST_F(Touching, AButtonHoldsFromItsTouchUntilTheTouchEndsAndTheFireTouchAlsoAims) {
    const Vec2 fire = button(Action::Fire);
    // A touch that has just begun has no earlier position to measure from, so it holds the button
    // without turning the view.
    touch({{1, TouchPhase::Began, fire}});
    EXPECT_TRUE(frame.holds(Action::Fire));
    EXPECT_EQ(frame.look, Vec2(0.0f));
    // Left and down on the screen. Since screen y grows downwards and looking up is positive, both
    // look components come out negative.
    touch({{1, TouchPhase::Moved, fire + Vec2(-200, 40)}});  // slid off the button, dragging
    EXPECT_TRUE(frame.holds(Action::Fire));
    EXPECT_LT(frame.look.x, 0);
    EXPECT_LT(frame.look.y, 0);
    touch({{1, TouchPhase::Ended, fire + Vec2(-200, 40)}});
    EXPECT_FALSE(frame.holds(Action::Fire));
    touch({});
    EXPECT_FALSE(frame.holds(Action::Fire));
}

// A finger's job is settled where it lands. This one lands on the looking side clear of the
// buttons, so passing over Reload later changes nothing.
TEST_F(Touching, ATouchThatSlidesOntoAButtonDoesNotPressIt) {
    const Vec2 reload = button(Action::Reload);
    touch({{3, TouchPhase::Began, {700, 100}}});
    touch({{3, TouchPhase::Moved, reload}});
    EXPECT_FALSE(frame.holds(Action::Reload));
    EXPECT_NE(frame.look, Vec2(0.0f));  // it drags the view instead
}

// The stick is floating: its base is put under the finger, so only the offset from there counts.
TEST_F(Touching, TheStickStartsWhereTheTouchBeganAndRunsAtTheRim) {
    const float reach = layout.stickReach;
    struct Case {
        Vec2 offset;
        Vec2 move;
        bool runs;
    };
    // Move is the offset divided by the reach, with y turned round so that up is forward, and its
    // length is held at 1: three reaches up still give (0, 1). Running takes both the rim and a
    // push forward, so full sideways or backward does not run.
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
        // With the finger gone the base returns to its home, and the next case starts from an idle
        // stick.
        EXPECT_EQ(controls.stick().base, layout.stick.centre);
    }
}

TEST_F(Touching, TwoFingersMoveAndFireTogetherAndAThirdCannotTakeTheStick) {
    const Vec2 fire = button(Action::Fire);
    // Both fingers land in the same update, one taking the stick and the other the fire button.
    touch({{1, TouchPhase::Began, {200, 500}}, {2, TouchPhase::Began, fire}});
    touch({{1, TouchPhase::Moved, {200, 500 - layout.stickReach}}, {2, TouchPhase::Stationary, fire},
           {3, TouchPhase::Began, {100, 300}}});
    EXPECT_TRUE(frame.holds(Action::Fire));
    EXPECT_NEAR(frame.move.y, 1, 1e-5f);
    // The third finger in the left half does nothing, and the stick stays with the first.
    touch({{1, TouchPhase::Stationary, {200, 500 - layout.stickReach}}, {2, TouchPhase::Stationary, fire},
           {3, TouchPhase::Moved, {100, 100}}});
    EXPECT_NEAR(frame.move.y, 1, 1e-5f);
    // The base is where the first finger landed; the third finger has neither moved it nor taken
    // it over.
    EXPECT_EQ(controls.stick().base, Vec2(200, 500));
    // A touch that vanishes without an end lets go too.
    touch({{3, TouchPhase::Stationary, {100, 100}}});
    // Fingers 1 and 2 are missing from the list, which has to count as letting go, or a lost end
    // event would leave the gun firing. The third finger does not inherit the freed stick either.
    EXPECT_FALSE(frame.holds(Action::Fire));
    EXPECT_EQ(frame.move, Vec2(0.0f));
}

// The steps run through one MouseTouch, which needs the last button state and position to choose
// the phase.
TEST(MouseTouchTest, TheMouseIsOneFingerWhileItsButtonIsDown) {
    struct Step {
        bool down;
        Vec2 at;
        std::optional<TouchPhase> phase;
    };
    // A press gives Began, holding still Stationary and a move Moved. Release gives Ended for one
    // step, then nothing. Moving with the button up gives no touch.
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
        // Has to stop the test on a mismatch, because the phase is dereferenced below.
        ASSERT_EQ(t.has_value(), s.phase.has_value());
        if (!t) continue;
        EXPECT_EQ(t->id, 0);
        EXPECT_EQ(t->phase, *s.phase);
        EXPECT_EQ(t->position, s.at);
    }
    // The input layer counts from the bottom-left corner.
    EXPECT_EQ(touchesFromBottomLeft({{0, TouchPhase::Began, {10, 20}}}, 720)[0].position, Vec2(10, 700));
}

TEST(PolledButtonTest, ReleasesAndPressesBetweenTwoLooksAreNotLost) {
    // What a poll can tell: the state now and whether the button went down or up since the last
    // look. seen is what the button must report for it.
    struct Look {
        bool downNow, pressedSince, releasedSince;
        bool seen;
    };
    struct Case {
        const char* what;
        std::vector<Look> looks;
    };
    // A look reports one state, so a quick change is spread over two. Held, then let go and
    // pressed again: the second look reports up although the button is down, and the third reports
    // down. In the last case the click was reported as down after it had already ended, so its
    // release is still owed when the next press comes.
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
        // A new button for each case, starting out as up.
        PolledButton button;
        for (std::size_t i = 0; i < c.looks.size(); ++i) {
            const Look& l = c.looks[i];
            EXPECT_EQ(button.next(l.downNow, l.pressedSince, l.releasedSince), l.seen) << "look " << i;
        }
    }
}

}  // namespace
}  // namespace rl::test
