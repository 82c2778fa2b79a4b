#pragma once
// The scenes before the first level: the intro (skippable), the splash that shows one picture
// for 3 s, and the main menu, which starts the advertising layer (a first run records that no
// consent was given), types its title letter by letter, slides between its menu and options
// panels, starts the game (a banner at the bottom, then the level select of world 1), quits,
// and opens the maker's page of other apps.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/content/sprites.h"
#include "engine/interface/gui.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/sequence.h"

class UIIntro : public rl::Component {
public:
    void SkipIntro();  // the splash, at once
};

class GameSplash : public rl::Component {
public:
    rl::SpriteName splash;  // drawn over the whole screen, stretched

    void start() override;
    void gui() override;
    void LoadMenuScene();  // run by name 3 s after the start

private:
    rl::Sequence busyIndicator();
};

class UIMainMenu : public rl::Component {
public:
    rl::Ref<rl::Text> typeWriteText;
    std::vector<std::string> goatText;
    int currentlyDisplayingText = 0;
    rl::Ref<rl::Animator> menuPanelAnimator;
    rl::Ref<rl::Animator> optionPanelAnimator;
    // The maker's page of other apps: an https address, opened with the desktop's opener.
    std::string moreAppsAddress;

    void start() override;

    void StartGame();
    void OptionMenu();
    void BackToMenu();
    void ExitGame();
    void MoreApps();

private:
    rl::Sequence typeWriter();
};

// Whether `address` is a plain https address that is safe to hand to the desktop's opener:
// "https://", a host, and nothing but the characters an address may hold (no spaces, quotes or
// control characters).
bool isOpenableAddress(std::string_view address);

class TransitionHelper {
public:
    // A timed sequence for the caller to start: `transition` hears the progress (0 on the first
    // frame, up to 1 at the end) once a frame after that frame is drawn, then `callback` runs.
    // A total time of 0 or less gives 1 at once.
    static rl::Sequence Transition(float totalTime, std::function<void(float)> transition, std::function<void()> callback = {});
};
