// The car's dashboard: the text CarGUI writes each frame from a car (a stand-in readout here,
// set by hand), and the formatter of its display's composite format.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "engine/interface/gui_text.h"
#include "engine/interface/immediate_gui.h"
#include "engine/scene/register.h"
#include "game/player/CarGUI.h"
#include "level_fixture.h"

// A car whose five values a test sets.
class CarGuiTestsCar : public vehicles::CarReadout {
public:
    float speed = 0, revs = 0, throttle = 0;
    // Gears count from zero here, while the dashboard counts from one: gear 0 of 5 is shown as
    // "1/5".
    int gear = 0, gears = 5;
    float CurrentSpeed() const override { return speed; }
    int CurrentGear() const override { return gear; }
    int NoOfGears() const override { return gears; }
    float Revs() const override { return revs; }
    float AccelInput() const override { return throttle; }
};
RL_COMPONENT(CarGuiTestsCar)

namespace {

class CarGuiTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        rl::SceneObject& jeep = engine().scene().createObject(rl::Name("Jeep"));
        car_ = &jeep.addComponent<CarGuiTestsCar>();
        rl::SceneObject& dash = engine().scene().createObject(rl::Name("Dashboard"));
        text_ = &dash.addComponent<rl::GuiText>();
        gui_ = &dash.addComponent<CarGUI>();
        gui_->car = car_;
    }
    // Runs one frame so that CarGUI rewrites the text, then returns a reference to the live
    // string. A later frame changes what that reference reads, so copy it to keep it.
    const std::string& shown() {
        frames(1);
        return text_->text;
    }
    CarGuiTestsCar* car_ = nullptr;
    rl::GuiText* text_ = nullptr;
    CarGUI* gui_ = nullptr;
};

TEST_F(CarGuiTest, TheDashboardShowsSpeedInMphGearOfGearsRevsAndThrottle) {
    struct Case {
        const char* what;
        float speed;
        int gear, gears;
        float revs, throttle;
        const char* text;
    };
    // Multiplying a speed by MphtoMps gives mph, so dividing 2.5 by it yields a car at exactly 2.5
    // mph. A speed of 10 comes to about 22.4 and shows 22; -4 comes to about -8.9 and shows -9.
    const Case cases[] = {
        {"driving", 10, 1, 5, 0.5f, 1, "22 mph \nGear: 2/5\nRevs 50%\nThrottle: 100%\n"},
        {"standing still", 0, 0, 5, 0, 0, "0 mph \nGear: 1/5\nRevs 0%\nThrottle: 0%\n"},
        {"reversing", -4, 0, 4, 0.25f, 0.3f, "-9 mph \nGear: 1/4\nRevs 25%\nThrottle: 30%\n"},
        {"2.5 mph rounds up", 2.5f / CarGUI::MphtoMps, 0, 5, 0.125f, 0.005f, "3 mph \nGear: 1/5\nRevs 13%\nThrottle: 1%\n"},
        {"-2.5 mph rounds down", -2.5f / CarGUI::MphtoMps, 0, 5, 0, 0, "-3 mph \nGear: 1/5\nRevs 0%\nThrottle: 0%\n"},
        {"creeping back shows no -0", -0.1f, 0, 5, -0.004f, 0, "0 mph \nGear: 1/5\nRevs 0%\nThrottle: 0%\n"},
    };
    // One car serves all the cases, so each sets all five values and nothing carries over from the
    // case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        car_->speed = c.speed;
        car_->gear = c.gear;
        car_->gears = c.gears;
        car_->revs = c.revs;
        car_->throttle = c.throttle;
        EXPECT_EQ(shown(), c.text);
    }
}

TEST_F(CarGuiTest, TheTextElementDrawsTheDashboardInTheGuiPass) {
    car_->speed = 10;
    text_->position = {40, 600};
    // A copy, compared with the draws recorded in the same frame.
    const std::string text = shown();
    int drawn = 0;
    // Text and position must both match, so other draws do not count, and a dashboard drawn twice
    // would fail.
    for (const rl::GuiDraw& d : rl::ImmediateGui::draws())
        if (d.text == text && d.rect.x == 40 && d.rect.y == 600) ++drawn;
    EXPECT_EQ(drawn, 1);
}

TEST_F(CarGuiTest, AnItemTheDashboardCannotFormatIsShownAsWrittenWithOneLogLine) {
    car_->speed = 10;
    gui_->display = "{0:0.0} mph, gear {1:0}";
    // Set up before the first frame, because the warning is expected once only and would otherwise
    // be missed.
    rl::LogCapture log(rl::LogLevel::Warn);
    // The item it cannot format stays as written, while the one after it is still filled in: gear
    // 0 becomes 1.
    EXPECT_EQ(shown(), "{0:0.0} mph, gear 1");
    EXPECT_EQ(shown(), "{0:0.0} mph, gear 1");
    int lines = 0;
    // The comparison adds 1 for each line naming the item. Two frames met the same item, so a
    // total of 1 shows that the warning is not repeated every frame.
    for (const rl::LogLine& l : log.lines()) lines += l.text.find("{0:0.0}") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(CarGuiTest, ADashboardWithoutACarOrTextElementEndsItsStepAndTheGameGoesOn) {
    gui_->car = nullptr;
    rl::LogCapture log(rl::LogLevel::Error);
    frames(2);
    // The missing car has to be reported in the log, not passed over in silence.
    EXPECT_FALSE(log.lines().empty());
    EXPECT_EQ(text_->text, "");
}

TEST(DashboardFormat, WholeNumbersAndPercentsRoundHalvesAwayFromZero) {
    struct Case {
        const char* format;
        DashboardValue value;
        const char* text;
    };
    // Percent items are multiplied by 100 before rounding: 0.125 becomes 12.5 and then 13%. A
    // negative value that rounds to zero loses its sign, so -0.49 gives 0.
    const Case cases[] = {
        {"{0:0}", {2.5, false}, "3"},
        {"{0:0}", {-2.5, false}, "-3"},
        {"{0:0}", {2.4999, false}, "2"},
        // A float is read at 7 significant digits: the one just below 2.5 reads as 2.5.
        {"{0:0}", {std::nextafter(2.5f, 0.0f), false}, "3"},
        {"{0:0}", {0.5, false}, "1"},
        {"{0:0}", {0.49, false}, "0"},
        {"{0:0}", {-0.49, false}, "0"},
        {"{0:0}", {-0.0, false}, "0"},
        {"{0:0}", {9.5, false}, "10"},
        {"{0:0}", {99999.5, false}, "100000"},
        {"{0:0}", {1e9, false}, "1000000000"},
        {"{0:0}", {7, true}, "7"},
        {"{0:0%}", {0.005, false}, "1%"},
        {"{0:0%}", {-0.005, false}, "-1%"},
        {"{0:0%}", {0.004, false}, "0%"},
        {"{0:0%}", {1.0, false}, "100%"},
        {"{0:0%}", {2, true}, "200%"},
        {"{0:0%}", {0.125, false}, "13%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " of " << c.value.value);
        EXPECT_EQ(formatDashboard(c.format, std::array{c.value}), c.text);
    }
}

TEST(DashboardFormat, TextBracesAndItemsItCannotFormat) {
    struct Case {
        const char* format;
        const char* text;
        const char* unsupported;
    };
    // Doubled braces stand for one brace, so "{{{0:0}}}" reads as a brace, the item and a brace:
    // "{1}". An item that cannot be formatted is copied unchanged and also reported, even when its
    // closing brace is missing.
    const Case cases[] = {
        {"Gear: {0:0}/{1:0}\n", "Gear: 1/5\n", ""},
        {"{{{0:0}}}", "{1}", ""},
        {"{0}", "{0}", "{0}"},
        {"{0:0.0}", "{0:0.0}", "{0:0.0}"},
        {"{0,4:0}", "{0,4:0}", "{0,4:0}"},
        {"{2:0} and {0:0}", "{2:0} and 1", "{2:0}"},
        {"{x:0}", "{x:0}", "{x:0}"},
        {"speed {0:0", "speed {0:0", "{0:0"},
    };
    // Two values make 0 and 1 the valid indexes, which is why "{2:0}" above is left as it stands.
    const std::array<DashboardValue, 2> values{{{1, true}, {5, true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // A new string for each case, so an empty result means that this call reported nothing.
        std::string unsupported;
        EXPECT_EQ(formatDashboard(c.format, values, &unsupported), c.text);
        EXPECT_EQ(unsupported, c.unsupported);
    }
}

}  // namespace
