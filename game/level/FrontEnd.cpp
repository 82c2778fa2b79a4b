/*
 * Carries the player from the intro through a timed splash to the main menu, and from there to the
 * first level, the options panel, an outside web address or the end of the program. Scene changes
 * go through the engine, while waits run as sequences that give control back between steps. The
 * menu checks its address before handing it to a separate opener process. A general sequence for
 * timed transitions closes the code.
 */
#include "game/level/FrontEnd.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/interface/immediate_gui.h"
#include "engine/interface/screen.h"
#include "engine/scene/register.h"
#include "game/core/names.h"
#include "kits/advertising/advertising.h"

extern char** environ;

namespace {
const rl::Name kMenuPanel{"MenuPanel"};
const rl::Name kOptionPanel{"OptionPanel"};
constexpr float kSplashSeconds = 3;
constexpr float kLetterSeconds = 0.03f;
}  // namespace

// --- intro and splash ---

void UIIntro::SkipIntro() { rl::Engine::current().loadScene(scenes::Splash); }

// The load is invoked by name, so LoadMenuScene must stay in the operations registered for
// GameSplash.
void GameSplash::start() { invoke(operations::LoadMenuScene, kSplashSeconds); }

void GameSplash::gui() {
    rl::ImmediateGui::drawTexture({0, 0, static_cast<float>(rl::Screen::width), static_cast<float>(rl::Screen::height)}, splash.name);
}

// This platform has no native busy indicator: the sequence only marks the moment.
rl::Sequence GameSplash::busyIndicator() {
    rl::Log::debug("busy indicator on");
    co_await rl::wait(0);
}

// The scene load does not wait for the sequence to finish.
void GameSplash::LoadMenuScene() {
    startSequence(busyIndicator());
    rl::Engine::current().loadScene(scenes::Menu);
}

// --- the main menu ---

void UIMainMenu::start() {
    ads::Advertising& layer = ads::Advertising::instance();
    // Asked before initialize(), so nothing done there can change the answer; a choice already
    // made is then not overwritten with false.
    const bool consentWasSet = layer.consentWasSet();
    layer.initialize();
    if (!consentWasSet) layer.setUserConsent(false);
    startSequence(typeWriter());
}

rl::Sequence UIMainMenu::typeWriter() {
    const std::string text = rl::checkedAt(goatText, currentlyDisplayingText, "goatText");
    // The bound includes the full length: "abc" shows "", "a", "ab", "abc", one step per 0.03 s.
    // Stopping at i < size would lose the last letter.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        typeWriteText->text = text.substr(0, i);
        co_await rl::wait(kLetterSeconds);
    }
}

void UIMainMenu::StartGame() {
    ads::Advertising::instance().showBanner(ads::BannerPosition::Bottom, ads::BannerSize::Standard);
    rl::Engine::current().loadScene(scenes::levelScreen(1));
}

void UIMainMenu::OptionMenu() {
    menuPanelAnimator->setEnabled(true);
    menuPanelAnimator->setBool(kMenuPanel, false);
    optionPanelAnimator->setEnabled(true);
    optionPanelAnimator->setBool(kOptionPanel, false);
}

// Sets both flags back to true but enables neither animator; OptionMenu does that on the way in.
void UIMainMenu::BackToMenu() {
    menuPanelAnimator->setBool(kMenuPanel, true);
    optionPanelAnimator->setBool(kOptionPanel, true);
}

void UIMainMenu::ExitGame() { rl::Engine::current().quit(); }

// The scheme is matched in lower case only, and a text shorter than it fails the comparison
// without throwing. The host runs to the first '/', '?' or '#', or to the end if there is none;
// '@' is refused in it, though allowed later.
bool isOpenableAddress(std::string_view address) {
    constexpr std::string_view scheme = "https://";
    if (address.substr(0, scheme.size()) != scheme) return false;
    const std::string_view rest = address.substr(scheme.size());
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    if (!std::all_of(host.begin(), host.end(), [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-' || c == ':'; }))
        return false;
    // What an address may hold past its host; nothing a program could read as an option either.
    constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=%";
    return std::all_of(rest.begin(), rest.end(), [&](unsigned char c) {
        return std::isalnum(c) || allowed.find(static_cast<char>(c)) != std::string_view::npos;
    });
}

void UIMainMenu::MoreApps() {
    if (!isOpenableAddress(moreAppsAddress)) {
        rl::Log::warn("more apps: \"{}\" is not an https address to open", moreAppsAddress);
        return;
    }
    // The address is an argument of the opener, never a line for a shell.
    std::string opener = "xdg-open", address = moreAppsAddress;
    // The argument list takes writable char pointers and ends with a null, hence the local strings
    // rather than literals.
    char* argv[] = {opener.data(), address.data(), nullptr};
    pid_t child = 0;
    // posix_spawnp returns the error number itself, and looks the opener up on the PATH.
    if (const int error = posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ); error != 0) {
        rl::Log::warn("more apps: the desktop's opener could not start ({})", error);
        return;
    }
    // Reaped when it ends, so no finished opener lingers.
    std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
    rl::Log::info("more apps: opening {}", moreAppsAddress);
}

// --- transitions ---

rl::Sequence TransitionHelper::Transition(float totalTime, std::function<void(float)> transition, std::function<void()> callback) {
    const float start = rl::gameClock().time();
    const float end = start + totalTime;
    if (totalTime > 0) {
        // With start 10 and totalTime 2, a frame at 10.5 passes 0.25. A frame exactly on the end
        // still runs the body.
        while (!(rl::gameClock().time() > end)) {
            // Rounding may put the frame on the end a hair past the whole.
            transition(std::min(1.0f, (rl::gameClock().time() - start) / totalTime));
            co_await rl::endOfFrame();
        }
    }
    // The frame past the end leaves the loop without a call, so this one guarantees the finished
    // state before the callback. A totalTime of 0 or less comes straight here.
    transition(1);
    if (callback) callback();
}

RL_COMPONENT(UIIntro, RL_OPERATIONS(SkipIntro))
RL_COMPONENT(GameSplash, RL_FIELDS(splash), RL_OPERATIONS(LoadMenuScene))
RL_COMPONENT(UIMainMenu,
             RL_FIELDS(typeWriteText, goatText, currentlyDisplayingText, menuPanelAnimator, optionPanelAnimator, moreAppsAddress),
             RL_OPERATIONS(StartGame, OptionMenu, BackToMenu, ExitGame, MoreApps))
