// Interface elements: alpha fades on the game clock or the unscaled clock, at once for no
// duration, restarted from wherever they are; fill amounts clamped when drawn; the elements'
// fields from a scene file.
#include <cmath>
#include <string>

#include "engine/interface/gui.h"
#include "engine/scene/register.h"
#include "media_fixture.h"
#include "support/temp_folder.h"

namespace rl::test {
namespace {

using Fades = MediaFixture;

TEST_F(Fades, AFadeOnTheGameClockStopsWithTheTimeScale) {
    RawImage& flash = make("Flash").addComponent<RawImage>();
    flash.crossFadeAlpha(0, 1, false);
    // The fixture steps 60 frames a second, so 30 frames are half of the one-second fade from 1 to
    // 0.
    frames(30);
    EXPECT_NEAR(flash.fadeAlpha(), 0.5f, 1e-4f);
    clock().setTimeScale(0);
    frames(60);
    EXPECT_NEAR(flash.fadeAlpha(), 0.5f, 1e-4f);
    clock().setTimeScale(0.5f);
    frames(30);  // 0.25 s of game time
    EXPECT_NEAR(flash.fadeAlpha(), 0.25f, 1e-4f);
    clock().setTimeScale(1);
    // A quarter of a second is left, which is 15 frames. The sixteenth takes up rounding in the
    // summed frame times, so the end can be compared exactly.
    frames(16);
    EXPECT_EQ(flash.fadeAlpha(), 0.0f);
    EXPECT_FALSE(flash.isFading());
}

TEST_F(Fades, AFadeOnTheUnscaledClockKeepsGoingWhilePaused) {
    Text& banner = make("Banner").addComponent<Text>();
    banner.crossFadeAlpha(0.2f, 2, true);
    clock().setTimeScale(0);
    frames(60);  // half way from 1 to 0.2
    // Half of the 0.8 between 1 and 0.2 is gone after one of the two seconds, although game time
    // stands still.
    EXPECT_NEAR(banner.fadeAlpha(), 0.6f, 1e-4f);
    // If the fade followed the time scale, the next 30 frames would count as two seconds and
    // finish it; they take off just 0.2.
    clock().setTimeScale(4);  // still a second a second
    frames(30);
    EXPECT_NEAR(banner.fadeAlpha(), 0.4f, 1e-4f);
    frames(31);
    EXPECT_FLOAT_EQ(banner.fadeAlpha(), 0.2f);
}

TEST_F(Fades, NoDurationSetsTheAlphaAtOnce) {
    // Pairs of duration and target alpha. A negative duration is treated like zero.
    const std::pair<float, float> cases[] = {{0.0f, 0.3f}, {-1.0f, 0.0f}, {0.0f, 1.0f}};
    for (const auto& [duration, alpha] : cases) {
        SCOPED_TRACE(::testing::Message() << "duration " << duration << " to " << alpha);
        Image& gauge = make("Gauge").addComponent<Image>();
        // Leaves a fade under way, so that setting the alpha at once also has to end it. If it did
        // not, the 30 frames below would pull the alpha towards 0.8.
        gauge.crossFadeAlpha(0.8f, 1, false);  // one running already
        frames(10);
        gauge.crossFadeAlpha(alpha, duration, false);
        EXPECT_EQ(gauge.fadeAlpha(), alpha);
        frames(30);
        EXPECT_EQ(gauge.fadeAlpha(), alpha) << "the fade it replaced is over";
        scene().destroy(gauge.object());
    }
}

TEST_F(Fades, ANewFadeStartsFromWhereTheRunningOneGotTo) {
    RawImage& flash = make("Flash").addComponent<RawImage>();
    flash.crossFadeAlpha(0, 1, false);
    frames(30);  // at 0.5
    // Asking for a fade does not move the alpha itself: it stays at 0.5, then covers the remaining
    // 0.5 in 30 frames, so 15 frames bring it to 0.75.
    flash.crossFadeAlpha(1, 0.5f, false);
    EXPECT_NEAR(flash.fadeAlpha(), 0.5f, 1e-4f);
    frames(15);
    EXPECT_NEAR(flash.fadeAlpha(), 0.75f, 1e-4f);
    frames(15);
    EXPECT_FLOAT_EQ(flash.fadeAlpha(), 1.0f);
    frames(30);
    EXPECT_FLOAT_EQ(flash.fadeAlpha(), 1.0f) << "the first fade does not come back";
}

TEST_F(Fades, TheTargetIsAnOpacityAndTheDrawnAlphaIncludesTheColour) {
    RawImage& flash = make("Flash").addComponent<RawImage>();
    flash.color.a = 0.5f;
    // Targets are held between 0 and 1, so 3 gives 1 here and -2 further down gives 0.
    flash.crossFadeAlpha(3, 0, false);
    EXPECT_EQ(flash.fadeAlpha(), 1.0f);
    flash.crossFadeAlpha(0.4f, 0, false);
    // The colour's own alpha times the fade: 0.5 * 0.4 = 0.2.
    EXPECT_FLOAT_EQ(flash.drawnAlpha(), 0.2f);
    flash.crossFadeAlpha(-2, 0.1f, false);
    frames(10);
    EXPECT_EQ(flash.fadeAlpha(), 0.0f);
}

// Starts a fade on its target from its frame step, in one chosen frame (or in every frame
// from then on).
class FadeCue : public Component {
public:
    // Must be set before the chosen frame comes, since frame() uses it without a check.
    Ref<Graphic> target;
    std::int64_t atFrame = 0;
    bool everyFrame = false;
    void frame() override {
        const std::int64_t now = gameClock().frameCount();
        // Each call asks for half a second, or 30 frames, starting from the alpha reached so far;
        // with everyFrame the fade is begun again in every later frame.
        if (now == atFrame || (everyFrame && now > atFrame)) target->crossFadeAlpha(0, 0.5f, false);
    }
};
RL_COMPONENT(FadeCue)

// An element and a cue aimed at it under one holder. Made before the cue, the element steps
// first; made after, it steps after the cue.
class FadeOrder : public MediaFixture {
protected:
    struct Pair {
        SceneObject* holder;
        Graphic* element;
        FadeCue* cue;
    };
    // Both objects go under the same holder, so the order they are made in decides which steps
    // first. The tests run both orders and expect equal numbers.
    Pair makePair(bool elementFirst) {
        SceneObject& holder = make("Holder");
        Graphic* element = nullptr;
        if (elementFirst) element = &make("Element", &holder).addComponent<RawImage>();
        FadeCue& cue = make("Cue", &holder).addComponent<FadeCue>();
        if (!elementFirst) element = &make("Element", &holder).addComponent<RawImage>();
        cue.target = element;
        return {&holder, element, &cue};
    }
    void clear(const Pair& p) {
        // Destroys the holder with what is under it, so the pointers in the pair must not be used
        // afterwards.
        scene().destroy(*p.holder);
        frames(1);
    }
};

TEST_F(FadeOrder, AFadeAskedForInAFrameStepMovesFromTheNextFrameWhereverTheElementSteps) {
    for (bool elementFirst : {true, false}) {
        SCOPED_TRACE(elementFirst ? "element steps first" : "element steps after the cue");
        const Pair p = makePair(elementFirst);
        // Falls on the last of the three frames run next. The fade has then been asked for but has
        // not moved, even when the element steps after the cue in that same frame; moving at once
        // would leave 29/30.
        p.cue->atFrame = clock().frameCount() + 3;
        frames(3);
        EXPECT_EQ(p.element->fadeAlpha(), 1.0f);
        EXPECT_TRUE(p.element->isFading());
        frames(15);
        EXPECT_NEAR(p.element->fadeAlpha(), 0.5f, 1e-4f);
        clear(p);
    }
}

TEST_F(FadeOrder, AFadeRestartedEveryFrameClosesInOnItsTargetWhereverTheElementSteps) {
    for (bool elementFirst : {true, false}) {
        SCOPED_TRACE(elementFirst ? "element steps first" : "element steps after the cue");
        const Pair p = makePair(elementFirst);
        p.cue->everyFrame = true;
        p.cue->atFrame = clock().frameCount() + 1;
        // Every restart leaves 29/30 of the alpha after the next step, so 30 steps give about
        // 0.362. An unbroken fade would have reached 0 by then.
        frames(31);  // asked in the first, then a thirtieth of the way closer in each of 30
        EXPECT_NEAR(p.element->fadeAlpha(), std::pow(29.0f / 30.0f, 30.0f), 1e-4f);
        clear(p);
    }
}

TEST_F(Fades, AnElementOnAnInactiveObjectHoldsItsFade) {
    RawImage& flash = make("Flash").addComponent<RawImage>();
    flash.crossFadeAlpha(0, 1, false);
    frames(15);
    // The fade is at 0.75 here and must stay there for the 30 frames off; the 15 frames after that
    // bring it to 0.5. Had it run on meanwhile, it would be finished.
    flash.object().setActive(false);
    frames(30);
    flash.object().setActive(true);
    frames(15);
    EXPECT_NEAR(flash.fadeAlpha(), 0.5f, 1e-4f);
}

TEST_F(Fades, FillAmountIsClampedWhenDrawnAndKeptAsSet) {
    const std::pair<float, float> cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.3f, 0.3f}, {1.0f, 1.0f}, {1.7f, 1.0f}};
    Image& gauge = make("Gauge").addComponent<Image>();
    for (const auto& [set, drawn] : cases) {
        // Clamping happens on reading the drawn amount, so the field keeps -0.5 or 1.7 as it was
        // set.
        gauge.fillAmount = set;
        EXPECT_EQ(gauge.drawnFillAmount(), drawn) << "fill " << set;
        EXPECT_EQ(gauge.fillAmount, set);
    }
}

TEST_F(Fades, InterfaceElementsTakeTheirFieldsFromSceneFiles) {
    engine().loadSceneFile(mediaScenes() / "interface.json");
    auto* health = scene().find("Hud/Health")->getComponent<Text>();
    auto* flash = scene().find("Hud/Flash")->getComponent<RawImage>();
    auto* gauge = scene().find("Hud/Gauge")->getComponent<Image>();
    // Stops the test if a component was not found, because the lines below use all three pointers.
    ASSERT_TRUE(health && flash && gauge);
    EXPECT_EQ(health->text, "100");
    EXPECT_EQ(health->fontSize, 32);
    EXPECT_EQ(health->position, Vec2(10, 20));
    EXPECT_FLOAT_EQ(health->drawnAlpha(), 0.5f);
    EXPECT_EQ(flash->texture, "pain");
    EXPECT_EQ(flash->drawnAlpha(), 0.0f);
    EXPECT_EQ(gauge->sprite, "crosshair");
    EXPECT_EQ(gauge->drawnFillAmount(), 1.0f);
}

using InterfaceFields = MediaFixture;

TEST_F(InterfaceFields, ASpriteTheContentDoesNotPaintRefusesTheWholeFile) {
    // An empty name is no picture (a plain rectangle); "star" is nowhere in the catalogue.
    const std::string what = loadError([&] { engine().loadSceneFile(mediaScenes() / "unknown_sprite.json"); });
    // The message gives the file and the path to the bad field, counted from zero: the first
    // object's second child, its first component.
    EXPECT_NE(what.find("unknown_sprite.json: /objects/0/children/1/components/0/sprite: "), std::string::npos) << what;
    EXPECT_NE(what.find("no sprite \"star\" in content/sprites.json"), std::string::npos) << what;
    // The bad sprite sits in a second child, so the objects listed before it must not be left in
    // the scene either.
    EXPECT_EQ(scene().objectCount(), 0u) << "nothing is loaded";
}

}  // namespace
}  // namespace rl::test
