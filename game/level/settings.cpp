/*
 * Moves the player's choices between interface elements and the preferences store, and keeps one
 * music loop following another. At start the stored values go into the sliders; a slider that
 * changes calls its handler, which writes the value to the store and, for music, to the listener's
 * volume. The toggle holds no state of its own and works out its answer from the store each time.
 */
#include "game/level/settings.h"

#include <charconv>

#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/scene/register.h"
#include "game/core/preference_keys.h"
#include "game/core/random_range.h"

std::string sliderText(float value) { return fmt::format("{:.7g}", value); }

// The whole text has to be one number: "0.5" gives 0.5, while "0.5x", "0,5" and an empty text give
// nothing, as reading stops early or fails.
std::optional<float> parseSliderText(const std::string& text) {
    float value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// --- UISliders ---

float UISliders::storedOrDefault(const char* key) {
    // An empty text counts as never stored and gives 1 without a log line.
    const std::string text = rl::Engine::current().preferences().getString(key);
    if (text.empty()) return 1;
    if (const std::optional<float> value = parseSliderText(text)) return *value;
    rl::Log::warn("the stored \"{}\" is not a number (\"{}\"): the slider starts at 1", key, text);
    return 1;
}

void UISliders::start() {
    rl::Slider& music = *musicSlider;
    rl::Slider& sound = *soundSlider;
    // The handlers come first: a start value that moves a slider is stored back at once.
    music.target = &object();
    music.operation = "MusicSliderValueChange";
    sound.target = &object();
    sound.operation = "SoundSliderValueChange";

    // The volume is set here as well as in the handler, since a slider already standing at the
    // value does not move and so may not call it.
    if (rl::Engine::current().preferences().getString(prefkeys::MusicValue).empty()) {
        music.setValue(1);
        rl::AudioListener::setVolume(1);
    } else {
        music.setValue(storedOrDefault(prefkeys::MusicValue));
        // The handler may have stored another value (one the slider's range clamped).
        rl::AudioListener::setVolume(storedOrDefault(prefkeys::MusicValue));
    }
    sound.setValue(storedOrDefault(prefkeys::SoundValue));
}

void UISliders::MusicSliderValueChange(float) {
    const float value = musicSlider->value;
    rl::Log::info("{}", value);
    rl::Engine::current().preferences().setString(prefkeys::MusicValue, sliderText(value));
    rl::AudioListener::setVolume(value);
}

void UISliders::SoundSliderValueChange(float) {
    const float value = soundSlider->value;
    rl::Log::info("{}", value);
    rl::Engine::current().preferences().setString(prefkeys::SoundValue, sliderText(value));
}

// --- ControlSensitivity ---

// The options panel opens on what the player chose last time: a slider on this object shows
// the stored setting (and its change handler stores it back unchanged).
void ControlSensitivity::start() {
    auto* slider = getComponent<rl::Slider>();
    const rl::Preferences& prefs = rl::Engine::current().preferences();
    // Aim wins when both flags are set; with neither there is no key and the slider keeps its
    // value.
    const char* key = aimSlider ? prefkeys::Aim : dragSlider ? prefkeys::Drag : nullptr;
    if (slider && key && prefs.hasKey(key)) slider->setValue(prefs.getFloat(key));
}

void ControlSensitivity::OnValueChange(float val) {
    rl::Preferences& prefs = rl::Engine::current().preferences();
    if (aimSlider) {
        prefs.setFloat(prefkeys::Aim, val);
        prefs.setFloat(prefkeys::AimStatus, val * 3);
    }
    if (dragSlider) {
        prefs.setFloat(prefkeys::Drag, val);
        prefs.setFloat(prefkeys::DragStatus, val * 0.25f);
        rl::Log::info("{}", prefs.getFloat(prefkeys::DragStatus));
    }
}

// --- PreferenceToggle ---

bool PreferenceToggle::isOn() const {
    // A stored choice beats both defaults, and `touchDefault` beats `defaultOn`.
    const rl::Preferences& prefs = rl::Engine::current().preferences();
    if (prefs.hasKey(key)) return prefs.getInt(key, 0) != 0;
    if (touchDefault) return rl::Engine::current().input().lookSource() == rl::LookSource::Touch;
    return defaultOn;
}

void PreferenceToggle::showValue() {
    rl::Text& text = *label;
    const std::string shown = caption + (isOn() ? ": on" : ": off");
    if (text.text != shown) text.text = shown;
}

void PreferenceToggle::start() { showValue(); }

void PreferenceToggle::frame() { showValue(); }

void PreferenceToggle::Flip() {
    // Stores the opposite of what holds now, default included; from the first flip on the key
    // exists and the defaults no longer count.
    rl::Engine::current().preferences().setInt(key, isOn() ? 0 : 1);
    showValue();
}

// --- musicPlayer ---

void musicPlayer::awake() { fader = getComponent<FadingAudioPlayer>(); }

// Swaps the picked loop with entry 0: from A, B, C a pick of 2 plays C and leaves C, B, A. `next`
// refers to the slot itself, so it must be handed to the player before the slot is overwritten,
// and the new entry 0 is then read back from the player.
void musicPlayer::frame() {
    FadingAudioPlayer& player = *fader;
    if (player.isPlaying()) return;
    // From 1 to count - 1: entry 0, the loop just played, is never picked. Fewer than two
    // loops leave nothing to pick: the step ends with a log line.
    const int a = randomRange(1, static_cast<int>(musicLoops.size()));
    rl::AudioClipRef& next = rl::checkedAt(musicLoops, a, "musicLoops");
    player.FadeTo(next, musicvolume, false);
    next = musicLoops[0];
    musicLoops[0] = player.clip();
}

RL_COMPONENT(UISliders, RL_FIELDS(musicSlider, soundSlider), RL_OPERATIONS(MusicSliderValueChange, SoundSliderValueChange))
RL_COMPONENT(ControlSensitivity, RL_FIELDS(aimSlider, dragSlider), RL_OPERATIONS(OnValueChange))
RL_COMPONENT(PreferenceToggle, RL_FIELDS(key, caption, label, defaultOn, touchDefault), RL_OPERATIONS(Flip))
RL_COMPONENT(musicPlayer, RL_FIELDS(musicLoops, musicvolume))
