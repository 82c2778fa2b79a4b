// The front end: intro, splash, the main menu's start-up, typewriter, panels and buttons, the
// more-apps address, and the transition driver.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/interface/gui.h"
#include "game/level/FrontEnd.h"
#include "flow_fixture.h"
#include "kits/advertising/advertising.h"

namespace {

using FrontEndTest = FlowFixture;

// The change of scene takes effect on the frame after the message. From then on the splash's three
// seconds are counted in stepped frames, not in wall time, so the test is exact and quick.
TEST_F(FrontEndTest, TheIntroSkipsToTheSplashWhichGivesWayToTheMenuAfterThreeSeconds) {
    engine_->loadScene("Intro");
    frames(1);
    find("Intro")->sendMessage("SkipIntro");
    frames(1);
    EXPECT_EQ(scene(), "Splash");
    // 179 frames are 2.98 s, just short of the limit, and two more make 3.02 s. The check steps
    // over frame 180 itself, where sums of 1/60 may land on either side of three.
    frames(179);
    EXPECT_EQ(scene(), "Splash");
    frames(2);
    EXPECT_EQ(scene(), "Menu");
}

TEST_F(FrontEndTest, TheMenuTypesItsTitleOneLetterEvery30Milliseconds) {
    engine_->loadScene("Menu");
    frames(1);
    const rl::Text& title = *find("Canvas/Title")->getComponent<rl::Text>();
    // The list begins with the text after one frame. That is 17 ms, less than the 30 ms a letter
    // takes, so the title is still empty.
    std::vector<std::string> shown{title.text};
    // 10 letters: 11 steps, 0.33 s in all.
    for (int i = 0; i < 40; ++i) {
        // A frame is shorter than a letter's 30 ms, so no two letters fall into one frame and each
        // stage of the title is seen. 40 frames are 0.67 s, twice the time needed.
        frames(1);
        if (title.text != shown.back()) shown.push_back(title.text);
    }
    EXPECT_EQ(shown.front(), "");
    EXPECT_EQ(shown.back(), "RIDGELINE!");
    EXPECT_EQ(shown.size(), 11u);
}

TEST_F(FrontEndTest, TheMenuStartsTheAdvertisingLayerAndRecordsNoConsentOnlyOnTheFirstRun) {
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        // Running the fixture's own steps by hand gives both passes a new engine and a reset
        // advertising layer; without this the second pass would find the layer already started by
        // the first.
        TearDown();
        SetUp();
        // The answer has to be stored before the scene loads, because the menu looks for it as it
        // starts.
        if (stored) engine_->preferences().setInt(ads::kConsentKey, 1);
        engine_->loadScene("Menu");
        frames(1);
        EXPECT_TRUE(ads().initialized());
        EXPECT_TRUE(ads().consentWasSet());
        EXPECT_EQ(ads().userConsent(), stored) << "a stored answer is left as it is";
    }
}

TEST_F(FrontEndTest, TheMenusButtonsSlideThePanelsStartTheGameWithABannerAndQuit) {
    // The fixture leaves the networks with nothing ready, so without this there would be no banner
    // to find after StartGame.
    ads().makeEverythingReady();
    engine_->loadScene("Menu");
    frames(1);
    rl::SceneObject& menu = *find("MainMenu");
    const rl::Animator& menuPanel = *find("Canvas/MenuPanel")->getComponent<rl::Animator>();
    const rl::Animator& optionPanel = *find("Canvas/OptionPanel")->getComponent<rl::Animator>();
    // Both panels are driven by a flag named after them: false slides to the options, true slides
    // back. The flags are read with no frame between, so the messages act at once.
    menu.sendMessage("OptionMenu");
    EXPECT_TRUE(menuPanel.enabled());
    EXPECT_FALSE(menuPanel.getBool("MenuPanel"));
    EXPECT_TRUE(optionPanel.enabled());
    EXPECT_FALSE(optionPanel.getBool("OptionPanel"));
    menu.sendMessage("BackToMenu");
    EXPECT_TRUE(menuPanel.getBool("MenuPanel"));
    EXPECT_TRUE(optionPanel.getBool("OptionPanel"));

    menu.sendMessage("StartGame");
    frames(1);
    EXPECT_EQ(scene(), "LevelScreen1");
    ASSERT_TRUE(ads().banner());
    EXPECT_EQ(ads().banner()->position, ads::BannerPosition::Bottom);

    engine_->loadScene("Menu");
    frames(1);
    // The menu is looked up again because the earlier reference belonged to a scene that has since
    // been replaced.
    find("MainMenu")->sendMessage("ExitGame");
    EXPECT_TRUE(engine_->quitRequested());
}

TEST_F(FrontEndTest, OnlyAPlainHttpsAddressIsHandedToTheOpener) {
    struct Case {
        const char* address;
        bool opens;
    };
    // A port, a query and a fragment are accepted. Refused are other schemes, a missing host, a
    // host that begins with a hyphen, and a space, quote or semicolon anywhere after it.
    const Case cases[] = {
        {"https://ridgeline.example/apps?from=menu", true},
        {"https://store.example:8443/dev/id-123#top", true},
        {"http://ridgeline.example/", false},
        {"https://", false},
        {"https://-evil.example/", false},
        {"https://ridgeline.example/apps extra", false},
        {"https://ridgeline.example/\"; rm -rf ~", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isOpenableAddress(c.address), c.opens) << c.address;

    engine_->loadScene("Menu");
    frames(1);
    // The capture must exist before the message is sent, or the warning would go by unrecorded.
    rl::LogCapture log(rl::LogLevel::Warn);
    find("MainMenu")->sendMessage("MoreApps");
    EXPECT_TRUE(log.contains("is not an https address")) << "a malformed address is refused with one line";
}

TEST_F(FrontEndTest, ATransitionReportsItsProgressEachFrameAndEndsWithOne) {
    struct Case {
        float total;
        bool withCallback;
    };
    // A total of zero or less has no duration to divide by, and two of the cases pass no callback,
    // which the driver must accept.
    for (const Case c : {Case{0, true}, Case{-1, false}, Case{0.1f, true}, Case{0.1f, false}}) {
        SCOPED_TRACE(c.total);
        rl::SceneObject& o = engine_->scene().createObject("Probe");
        rl::Component& owner = o.addComponent<rl::Canvas>();
        std::vector<float> progress;
        int calls = 0;
        owner.startSequence(TransitionHelper::Transition(
            c.total, [&](float p) { progress.push_back(p); }, c.withCallback ? std::function<void()>([&] { ++calls; }) : nullptr));
        // No frame has been stepped yet, so a transition without duration must report its single 1
        // inside startSequence itself.
        if (c.total <= 0) {
            EXPECT_EQ(progress, std::vector<float>{1}) << "at once";
        } else {
            // 12 frames are 0.2 s, twice the transition's length, so it has ended and any report
            // after the final 1 would show up too.
            frames(12);
            ASSERT_GE(progress.size(), 3u);
            EXPECT_FLOAT_EQ(progress.front(), 0);
            EXPECT_FLOAT_EQ(progress.back(), 1);
            for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
        }
        EXPECT_EQ(calls, c.withCallback ? 1 : 0);
        // The sequence's lambdas refer to this pass's locals, so its owner is removed before they
        // go out of scope.
        engine_->scene().destroy(o);
        frames(1);
    }
}

}  // namespace
