// The interface on the screen without a window: the reference layout and what the canvases
// draw on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/interface/canvas_draws.h"
#include "engine/interface/gui.h"
#include "engine/interface/screen_layout.h"
#include "media_fixture.h"

namespace rl::test {
namespace {

// --- the reference layout --------------------------------------------------------------------

TEST(ReferenceLayoutTest, KeepsTheAspectByTheSmallerFactorAndCentres) {
    // The scale is the smaller of width / 1280 and height / 720, and half of what is left over on
    // each axis becomes the offset.
    struct Case {
        Vec2 screen;
        float scale;
        Vec2 offset;
    };
    // For 1280 x 1024 the factors are 1 and about 1.42, so the scale is 1 and the offset (1024 -
    // 720) / 2 = 152 down. A 0 x 0 screen counts as 1 x 1: the scale is 1 / 1280, the picture
    // 0.5625 high, and the vertical offset (1 - 0.5625) / 2, about 0.219.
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
        // The floor of 1 matches the empty screen being laid out as one pixel; against 0 the last
        // case would fail.
        EXPECT_LE(corner.x, std::max(c.screen.x, 1.0f) + 1e-3f);
        EXPECT_LE(corner.y, std::max(c.screen.y, 1.0f) + 1e-3f);
    }
}

// --- the canvases ----------------------------------------------------------------------------

using CanvasDraws = MediaFixture;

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
    // Values above 1 are clamped: the expected width is 200 x 2 = 400, not 600.
    gauge.fillAmount = 1.5f;  // drawn full
    RawImage& flash = make("Flash", &hud).addComponent<RawImage>();
    flash.color = {1, 0, 0, 0.5f};
    // With a duration of 0 the fade holds at once. It multiplies the colour's own alpha, 0.5 x
    // 0.5, which gives the 0.25 expected below.
    flash.crossFadeAlpha(0.5f, 0, true);
    flash.size = {1280, 720};
    Text& hidden = make("Off", &hud).addComponent<Text>();
    hidden.text = "off";
    // From here to Drained, each element has a different reason to draw nothing: a disabled
    // component, an inactive object, an empty text, a font size of 0 and a negative fill. A draw
    // from any of them would break the count.
    hidden.setEnabled(false);
    SceneObject& inactive = make("Inactive", &hud);
    inactive.addComponent<Text>().text = "inactive";
    inactive.setActive(false);
    Text& empty = make("Empty", &hud).addComponent<Text>();
    empty.text = "";
    Text& tiny = make("Tiny", &hud).addComponent<Text>();
    tiny.text = "tiny";
    tiny.fontSize = 0;
    Image& drained = make("Drained", &hud).addComponent<Image>();
    drained.fillAmount = -1;
    // A canvas under the first one draws its own elements; switched off, it hides them.
    SceneObject& panel = make("Panel", &hud);
    // Title now has two canvases above it. It must come out once, from the nearer one, and not
    // again when the outer canvas is walked.
    panel.addComponent<Canvas>();
    Text& title = make("Title", &panel).addComponent<Text>();
    title.text = "title";
    SceneObject& menu = make("Menu", &hud);
    // Only the canvas component is off; the object stays active and HUD above it is enabled, yet
    // Resume must neither draw nor fall back to HUD.
    menu.addComponent<Canvas>().setEnabled(false);
    make("Resume", &menu).addComponent<Text>().text = "resume";
    // Outside any canvas nothing draws.
    make("Loose").addComponent<Text>().text = "loose";
    frames(1);

    // 2560 x 1440: everything twice as big.
    const std::vector<CanvasDraw> draws = collectCanvasDraws(scene(), referenceLayout({2560, 1440}));
    struct Expected {
        CanvasDraw::Kind kind;
        std::string text;
        Vec4 rect;
        float alpha;
    };
    using Kind = CanvasDraw::Kind;
    // Rectangles are x, y, width and height in screen pixels, the reference values doubled: Health
    // at {10, 20} sized {80, 40} becomes {20, 40, 160, 80}. Title sets neither position nor size,
    // so its row also pins the defaults, the origin and 100 x 100.
    const Expected expected[] = {
        {Kind::Text, "100", {20, 40, 160, 80}, 1},
        {Kind::Sprite, "gauge", {200, 1200, 400, 40}, 1},
        {Kind::Rect, "", {0, 0, 2560, 1440}, 0.25f},
        {Kind::Text, "title", {0, 0, 200, 200}, 1},
    };
    // Fatal, because the loop indexes expected by the position of each draw.
    ASSERT_EQ(draws.size(), std::size(expected));
    for (std::size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(draws[i].kind, expected[i].kind);
        EXPECT_EQ(std::string(draws[i].text), expected[i].text);
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(draws[i].rect[k], expected[i].rect[k]);
        EXPECT_FLOAT_EQ(draws[i].colour.a, expected[i].alpha);
    }
    // The font size scales with the layout too, 30 x 2.
    EXPECT_FLOAT_EQ(draws[0].fontSize, 60);
}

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
    // The rows are fill, fade, number of draws and gauge width. A quarter fill leaves 200 x 0.25 =
    // 50 of the width; a fade of 0 removes the flash; a fill of 0 removes the gauge, while a flash
    // at 0.01 still counts as visible.
    for (const Case& c : {Case{0.25f, 1, 2, 50}, Case{1, 0, 1, 200}, Case{0, 0.01f, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << "fill " << c.fill << ", fade " << c.fade);
        gauge.fillAmount = c.fill;
        // Each call sets the fade outright: the third case brings the flash back to 0.01 after the
        // second took it to 0.
        flash.crossFadeAlpha(c.fade, 0, false);
        const std::vector<CanvasDraw> draws = collectCanvasDraws(scene(), layout);
        ASSERT_EQ(draws.size(), c.draws);
        // With an empty gauge the only draw is the flash, so draws[0] would be the wrong element
        // to measure.
        if (c.gaugeWidth > 0) {
            EXPECT_FLOAT_EQ(draws[0].rect.x, 100);
            EXPECT_FLOAT_EQ(draws[0].rect.z, c.gaugeWidth);
            EXPECT_FLOAT_EQ(draws[0].fill, c.fill) << "the picture is cut, not squeezed";
        }
    }
}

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
    EXPECT_EQ(draws[0].rect, Vec4(320, 0, 1920, 1080));
    EXPECT_EQ(draws[1].rect, Vec4(0, 0, 2560, 1080));
}

TEST_F(CanvasDraws, AnElementCarriesItsObjectsWorldTurnAboutZAndTextsStayUpright) {
    SceneObject& hud = make("HUD");
    hud.addComponent<Canvas>();
    SceneObject& turned = make("Turned", &hud);
    // This turn adds to the child's own: 20 + 10 gives the 30 degrees expected of the first case.
    turned.setLocalEulerAngles({0, 0, 20});
    using Add = void (*)(SceneObject&);
    const Add image = [](SceneObject& o) { o.addComponent<Image>(); };
    struct Case {
        const char* name;
        SceneObject* parent;
        float z;  // the element object's own turn, degrees
        Add add;
        float radians;
    };
    const Case cases[] = {
        // First: the turned parent is drawn before the elements made after it.
        {"a raw image under a turned parent", &turned, 10, [](SceneObject& o) { o.addComponent<RawImage>(); }, 30 * kDegToRad},
        {"an image", &hud, 30, image, 30 * kDegToRad},
        {"a button, three quarters round", &hud, 270, [](SceneObject& o) { o.addComponent<UIButton>(); }, -90 * kDegToRad},
        {"an unturned image", &hud, 0, image, 0},
        {"a text", &hud, 45, [](SceneObject& o) { o.addComponent<Text>().text = "upright"; }, 0},
        {"a full-screen overlay", &hud, 45, [](SceneObject& o) { o.addComponent<RawImage>().fullScreen = true; }, 0},
    };
    for (const Case& c : cases) {
        SceneObject& o = make(c.name, c.parent);
        o.setLocalEulerAngles({0, 0, c.z});
        c.add(o);
    }
    frames(1);
    const std::vector<CanvasDraw> draws = collectCanvasDraws(scene(), referenceLayout(kReferenceSize));
    // Each case has to yield exactly one draw, in table order, since draws and cases are matched
    // by index below.
    ASSERT_EQ(draws.size(), std::size(cases));
    for (std::size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Upright elements must carry exactly 0, even the text and the overlay whose objects are
        // turned by 45 degrees.
        if (cases[i].radians == 0) EXPECT_EQ(draws[i].rotation, 0.0f);
        else EXPECT_NEAR(draws[i].rotation, cases[i].radians, 1e-4f);
    }
}

TEST_F(CanvasDraws, APartlyFilledGaugeTurnsAboutTheCentreOfItsWholePicture) {
    SceneObject& hud = make("HUD");
    hud.addComponent<Canvas>();
    Image& gauge = make("Gauge", &hud).addComponent<Image>();
    gauge.position = {100, 100};
    gauge.size = {200, 100};
    gauge.fillAmount = 0.5f;
    gauge.object().setLocalEulerAngles({0, 0, 90});
    frames(1);
    const CanvasDraw d = collectCanvasDraws(scene(), referenceLayout(kReferenceSize)).front();
    // The centre of the full 200 x 100 picture at {100, 100}; the filled half alone would have its
    // centre at {150, 150}.
    EXPECT_EQ(d.pivot, Vec2(200, 150));
    // A quarter turn counterclockwise carries the filled left half below the centre, its top-left
    // corner to the bottom-left.
    const Vec2 expected[] = {{150, 250}, {150, 150}, {250, 150}, {250, 250}};
    // Corners run top-left, top-right, bottom-right, bottom-left of the unturned piece. With y
    // pointing down, the turn takes an offset (x, y) from the pivot to (y, -x): the top-left {100,
    // 100} lies at (-100, -50), which becomes (-50, 100), that is {150, 250}.
    const std::array<Vec2, 4> corners = drawnCorners(d);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(corners[k].x, expected[k].x, 1e-3f) << "corner " << k;
        EXPECT_NEAR(corners[k].y, expected[k].y, 1e-3f) << "corner " << k;
    }
}

}  // namespace
}  // namespace rl::test
