// Buttons and sliders of the retained interface, pressed by touches in screen pixels (from the
// bottom-left corner), on a screen twice the reference layout's size.
#include <string>
#include <vector>

#include "engine/interface/gui.h"
#include "engine/interface/screen.h"
#include "engine/scene/register.h"
#include "media_fixture.h"

namespace rl::test {

// Writes down what the interface told it.
class PanelLog : public Component {
public:
    std::vector<std::string> calls;
    std::vector<float> values;
    void Resume() { calls.push_back("Resume"); }
    void LoadLevel(const std::string& which) { calls.push_back("LoadLevel " + which); }
    void SetVolume(float v) { values.push_back(v); }
};
RL_COMPONENT(PanelLog, RL_OPERATIONS(Resume, LoadLevel, SetVolume))

namespace {

class GuiEventsTest : public MediaFixture {
protected:
    void SetUp() override {
        MediaFixture::SetUp();
        Screen::width = 2560;
        Screen::height = 1440;
        SceneObject& canvas = make("Canvas");
        canvas.addComponent<Canvas>();
        log_ = &make("Panel").addComponent<PanelLog>();
        resume_ = &button(canvas, "Resume", {100, 100}, "Resume", "");
        level_ = &button(canvas, "Level", {300, 100}, "LoadLevel", "1.3");
        SceneObject& s = make("Volume", &canvas);
        volume_ = &s.addComponent<Slider>();
        volume_->position = {100, 400};
        volume_->size = {400, 40};
        volume_->target = &log_->object();
        volume_->operation = "SetVolume";
    }
    void TearDown() override {
        Screen::width = 1280;
        Screen::height = 720;
        MediaFixture::TearDown();
    }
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
    touch(TouchPhase::Began, {200, 420});  // a quarter of the way along
    EXPECT_FLOAT_EQ(volume_->value, 0.25f);
    touch(TouchPhase::Moved, {400, 420});
    EXPECT_FLOAT_EQ(volume_->value, 0.75f);
    touch(TouchPhase::Moved, {900, 420});  // beyond its end
    EXPECT_FLOAT_EQ(volume_->value, 1.0f);
    touch(TouchPhase::Ended, {900, 420});
    EXPECT_EQ(log_->values, (std::vector<float>{0.25f, 0.75f, 1.0f}));
}

}  // namespace
}  // namespace rl::test
