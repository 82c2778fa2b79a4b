// Buttons and sliders of the retained interface, pressed by touches and pointed at by the mouse
// in screen pixels (from the bottom-left corner), on a screen twice the reference layout's size.
#include <optional>
#include <string>
#include <vector>

#include "engine/interface/canvas_draws.h"
#include "engine/interface/gui.h"
#include "engine/interface/screen.h"
#include "engine/scene/register.h"
#include "media_fixture.h"

namespace rl::test {

// Writes down what the interface told it.
class PanelLog : public Component {
public:
    // Calls are kept in order with their argument, so a test can compare the whole list and notice
    // an extra or repeated call as well as a missing one.
    std::vector<std::string> calls;
    std::vector<float> values;
    void Resume() { calls.push_back("Resume"); }
    void LoadLevel(const std::string& which) { calls.push_back("LoadLevel " + which); }
    void SetVolume(float v) { values.push_back(v); }
};
// The operations listed here are the ones the buttons and the slider below name as text in their
// operation field.
RL_COMPONENT(PanelLog, RL_OPERATIONS(Resume, LoadLevel, SetVolume))

namespace {

class GuiEventsTest : public MediaFixture {
protected:
    void SetUp() override {
        MediaFixture::SetUp();
        // Twice 1280 x 720, so that mixing up screen pixels and layout units gives a wrong
        // position instead of passing by luck.
        Screen::width = 2560;
        Screen::height = 1440;
        SceneObject& canvas = make("Canvas");
        canvas.addComponent<Canvas>();
        log_ = &make("Panel").addComponent<PanelLog>();
        // Made first on the canvas; the drawing test relies on this when it takes the first draw
        // as this button's.
        resume_ = &button(canvas, "Resume", {100, 100}, "Resume", "");
        level_ = &button(canvas, "Level", {300, 100}, "LoadLevel", "1.3");
        SceneObject& s = make("Volume", &canvas);
        volume_ = &s.addComponent<Slider>();
        volume_->position = {100, 400};
        volume_->size = {400, 40};
        // The target is the object holding the log, not the component; the operation name picks
        // the method.
        volume_->target = &log_->object();
        volume_->operation = "SetVolume";
    }
    void TearDown() override {
        // The screen size is static and outlives the test, so it is put back for the tests that
        // run after this one.
        Screen::width = 1280;
        Screen::height = 720;
        MediaFixture::TearDown();
    }
    // The position is the top-left corner in layout units, with y growing downwards. A button at
    // 100, 100 therefore covers 100 to 250 across and 100 to 160 down.
    UIButton& button(SceneObject& canvas, const char* name, Vec2 at, const char* op, const char* arg) {
        UIButton& b = make(name, &canvas).addComponent<UIButton>();
        b.position = at;
        b.size = {150, 60};
        b.target = &log_->object();
        b.operation = op;
        b.argument = arg;
        return b;
    }
    // A touch at a reference-layout point: screen pixels are twice as many, counted from below.
    void touch(TouchPhase phase, Vec2 reference, int id = 0) {
        // Layout point 120, 120 becomes pixel 240, 1200: both are doubled and y is taken from the
        // top edge at 1440. The list is emptied after one frame, so a later frame without touch()
        // reports no finger at all.
        engine().input().setTouches({{id, phase, {reference.x * 2, 1440 - reference.y * 2}}});
        frames(1);
        engine().input().setTouches({});
    }
    PanelLog* log_ = nullptr;
    UIButton *resume_ = nullptr, *level_ = nullptr;
    Slider* volume_ = nullptr;
};

TEST_F(GuiEventsTest, AButtonClicksWhenATouchGoesDownAndUpOverIt) {
    frames(1);
    struct Case {
        const char* name;
        Vec2 down, up;
        std::vector<std::string> calls;
    };
    // A click needs both ends on the same button. The point 600, 600 lies on no element, so the
    // last two cases each have just one end on Resume.
    const Case cases[] = {
        {"on the button", {120, 120}, {130, 125}, {"Resume"}},
        {"with its argument", {310, 110}, {320, 120}, {"LoadLevel 1.3"}},
        {"released off it", {120, 120}, {600, 600}, {}},
        {"pressed beside it, released on it", {600, 600}, {120, 120}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_->calls.clear();
        touch(TouchPhase::Began, c.down);
        touch(TouchPhase::Ended, c.up);
        EXPECT_EQ(log_->calls, c.calls);
    }
    resume_->interactable = false;
    log_->calls.clear();
    touch(TouchPhase::Began, {120, 120});
    touch(TouchPhase::Ended, {120, 120});
    EXPECT_TRUE(log_->calls.empty()) << "not interactable";
}

TEST_F(GuiEventsTest, ASliderFollowsItsDragWithinItsRangeAndTellsEachChange) {
    frames(1);
    // The slider runs from 100 to 500, so 200 gives (200 - 100) / 400 = 0.25 and 400 gives 0.75.
    // At 900 the sum would be 2, which is held at 1.
    touch(TouchPhase::Began, {200, 420});  // a quarter of the way along
    EXPECT_FLOAT_EQ(volume_->value, 0.25f);
    EXPECT_TRUE(volume_->pressed());
    touch(TouchPhase::Moved, {400, 420});
    EXPECT_FLOAT_EQ(volume_->value, 0.75f);
    touch(TouchPhase::Moved, {900, 420});  // beyond its end
    EXPECT_FLOAT_EQ(volume_->value, 1.0f);
    EXPECT_TRUE(volume_->pressed()) << "dragged off, it still follows the finger";
    touch(TouchPhase::Ended, {900, 420});
    EXPECT_FALSE(volume_->pressed());
    // Three values for four touches: lifting the finger where it already was changes nothing, so
    // the operation is not called again.
    EXPECT_EQ(log_->values, (std::vector<float>{0.25f, 0.75f, 1.0f}));
}

TEST_F(GuiEventsTest, AButtonShowsPressedWhileTheFingerThatBeganOnItIsOverIt) {
    frames(1);
    // Both endings go through the same steps, so the sole difference is whether the lift over the
    // button counts as a click.
    for (const TouchPhase ending : {TouchPhase::Ended, TouchPhase::Canceled}) {
        SCOPED_TRACE(ending == TouchPhase::Ended ? "released" : "cancelled");
        struct Step {
            const char* name;
            std::optional<TouchPhase> phase;  // none: the finger is held and not reported
            Vec2 at;
            bool pressed;
        };
        // The finger belongs to the button it began on. Sliding over Level does not press that
        // one, and coming back presses Resume again, so lifting there still clicks.
        const Step steps[] = {
            {"down on it", TouchPhase::Began, {120, 120}, true},
            {"held there", std::nullopt, {}, true},
            {"slid off", TouchPhase::Moved, {600, 600}, false},
            {"slid onto the other button", TouchPhase::Moved, {310, 110}, false},
            {"slid back on", TouchPhase::Moved, {130, 125}, true},
            {"lifted over it", ending, {130, 125}, false},
        };
        log_->calls.clear();
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            // A frame with no touch reported must leave the button as it was: a missing report is
            // not a release.
            if (step.phase) touch(*step.phase, step.at);
            else frames(1);
            EXPECT_EQ(resume_->pressed(), step.pressed);
            EXPECT_FALSE(level_->pressed());
        }
        EXPECT_EQ(log_->calls, ending == TouchPhase::Ended ? std::vector<std::string>{"Resume"} : std::vector<std::string>{});
    }
    resume_->interactable = false;
    touch(TouchPhase::Began, {120, 120});
    EXPECT_FALSE(resume_->pressed()) << "not interactable";
}

TEST_F(GuiEventsTest, TheFreePointerHoversTheButtonOrSliderUnderIt) {
    // Covers 660 to 720 down at the left edge, the bottom-left corner of the screen, where pixel
    // 0, 0 lies. It would light up if an untold pointer were taken to be at the origin.
    UIButton& corner = button(*scene().find("Canvas"), "Corner", {0, 660}, "Resume", "");
    frames(1);
    EXPECT_FALSE(corner.hovered()) << "no pointer told (a touch screen): nothing is under pointer()'s origin";
    struct Case {
        const char* name;
        Vec2 at;
        CursorLock lock;
        const Graphic* hovered;
    };
    // A confined pointer still hovers, while a locked one does not, even though the last case puts
    // it on the same spot as the first.
    const Case cases[] = {
        {"over a button", {120, 120}, CursorLock::None, resume_},
        {"over another", {310, 110}, CursorLock::Confined, level_},
        {"over a slider", {200, 420}, CursorLock::None, volume_},
        {"over nothing", {700, 300}, CursorLock::None, nullptr},
        {"locked, turning the view", {120, 120}, CursorLock::Locked, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine().input().cursorLock = c.lock;
        engine().input().setPointer({c.at.x * 2, 1440 - c.at.y * 2}, false);
        frames(1);
        // Each element is compared with the one expected, so a case also fails when a second
        // element is hovered; a null expectation means none is.
        EXPECT_EQ(resume_->hovered(), c.hovered == resume_);
        EXPECT_EQ(level_->hovered(), c.hovered == level_);
        EXPECT_EQ(volume_->hovered(), c.hovered == volume_);
        EXPECT_FALSE(corner.hovered());
    }
    engine().input().cursorLock = CursorLock::None;
    resume_->interactable = false;
    engine().input().setPointer({240, 1200}, false);
    frames(1);
    EXPECT_FALSE(resume_->hovered()) << "not interactable";
}

TEST_F(GuiEventsTest, AButtonIsDrawnDimmedPressedOrHoveredAsItIs) {
    resume_->color = {0.4f, 0.6f, 0.8f, 1};
    frames(1);
    struct Case {
        const char* name;
        bool interactable, pointerOver, fingerDown;
        Vec4 rect, colour;
        float outline;
    };
    // On the screen everything is twice its reference size: the button is 300 x 120 at 200, 200.
    const Vec4 plain{200, 200, 300, 120}, sunk{204.8f, 204.8f, 290.4f, 110.4f};  // by 4 % of its height
    // The button's colour times 0.7 with alpha unchanged. In the table below, hovering goes a
    // quarter of the way to white (0.4 becomes 0.55), and dimming halves the colour and sets alpha
    // to 0.6.
    const Vec4 darker{0.28f, 0.42f, 0.56f, 1};
    const Case cases[] = {
        {"as it is", true, false, false, plain, {0.4f, 0.6f, 0.8f, 1}, 0},
        {"hovered: lighter, outlined", true, true, false, plain, {0.55f, 0.7f, 0.85f, 1}, 6},
        {"pressed: darker, sunk", true, false, true, sunk, darker, 0},
        {"pressed shows over hovered", true, true, true, sunk, darker, 0},
        {"not interactable: dimmed, neither", false, true, true, plain, {0.2f, 0.3f, 0.4f, 0.6f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resume_->interactable = c.interactable;
        // The second point is 500, 120 in the layout, to the right of both buttons and above the
        // slider, so nothing is hovered there.
        engine().input().setPointer(c.pointerOver ? Vec2(240, 1200) : Vec2(1000, 1200), false);
        if (c.fingerDown) touch(TouchPhase::Began, {120, 120});
        else frames(1);
        // Collected after the touch list was emptied; the button still shows pressed because the
        // finger has not been reported as lifted.
        const CanvasDraw d = collectCanvasDraws(scene(), referenceLayout({2560, 1440})).front();
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(d.rect[k], c.rect[k], 1e-3f);
            EXPECT_NEAR(d.colour[k], c.colour[k], 1e-5f);
        }
        EXPECT_FLOAT_EQ(d.outline, c.outline);
        // Ends the press before the next case, which would otherwise start with the finger still
        // holding the button. Cancelling does this without a click.
        if (c.fingerDown) touch(TouchPhase::Canceled, {120, 120});
    }
}

}  // namespace
}  // namespace rl::test
