#pragma once
// The options panel's settings and the music.
//
// UISliders binds the music and sound sliders to the preferences store ("MusicValue",
// "SoundValue", kept as text) and the music slider to the listener's volume: the music slider is
// the master volume of every sound. The text is written and read in one fixed form whatever the
// machine's locale (a decimal point, up to 7 significant digits); a stored text that is not a
// number gives the slider its default of 1, with a log line.
//
// ControlSensitivity stores what its slider sets: aim ("Aim", and "Aim Status" at three times
// the value) or drag ("Drag", and "Drag Status" at a quarter), or both. A slider on its own
// object opens at the stored value.
//
// PreferenceToggle is a switch kept in the preferences store as an int (1 on, 0 off): its
// button flips it and its label reads "<caption>: on" or "off". A switch never stored reads as
// `defaultOn`, or, with `touchDefault`, as on exactly when the touch controls drive the look
// (the aim assist's own rule).
//
// musicPlayer plays its loops one after another in a shuffled order through the fading audio
// player on its object, never the same one twice in a row: entry 0 holds the loop that played
// last and is never the next pick.
#include <optional>
#include <string>
#include <vector>

#include "engine/interface/gui.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/sound/audio.h"
#include "kits/weapons/fading_audio.h"

// The slider text of a preference: `value` in the fixed form, and back (nothing for a text that
// is not a number).
std::string sliderText(float value);
std::optional<float> parseSliderText(const std::string& text);

class UISliders : public rl::Component {
public:
    rl::Ref<rl::Slider> musicSlider;
    rl::Ref<rl::Slider> soundSlider;

    void start() override;
    // The sliders' value-changed handlers (bound at start).
    void MusicSliderValueChange(float value);
    void SoundSliderValueChange(float value);

private:
    float storedOrDefault(const char* key);
};

class ControlSensitivity : public rl::Component {
public:
    bool aimSlider = false;
    bool dragSlider = false;

    // A slider on the same object starts at the stored setting.
    void start() override;
    // Bound to its slider's value-changed event in the scene.
    void OnValueChange(float val);
};

class PreferenceToggle : public rl::Component {
public:
    std::string key;      // "AimAssist", "BulletCamera"
    std::string caption;  // "Aim assist"
    rl::Ref<rl::Text> label;
    bool defaultOn = true;
    bool touchDefault = false;

    // Whether the switch is on now.
    bool isOn() const;
    void start() override;
    // Keeps the label true to a default that follows the player's last look source.
    void frame() override;
    // Bound to its button in the scene.
    void Flip();

private:
    void showValue();
};

class musicPlayer : public rl::Component {
public:
    std::vector<rl::AudioClipRef> musicLoops;  // at least two
    float musicvolume = 0.5f;

    void awake() override;
    void frame() override;

private:
    rl::Ref<FadingAudioPlayer> fader;
};
