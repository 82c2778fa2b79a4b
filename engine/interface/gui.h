#pragma once
// The retained interface. A canvas draws the interface elements under its object; switching
// the canvas off hides them while the object itself stays active. Elements are placed in
// reference-layout coordinates that the renderer scales to the screen.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/content/sprites.h"
#include "engine/engine.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace rl {

class Canvas : public Component {};

// What every drawn element shares: a colour, and an extra opacity that fades over time.
class Graphic : public Component {
public:
    Vec4 color{1.0f};
    Vec2 position{0.0f};  // reference layout, from the top-left
    Vec2 size{100.0f};

    void frame() override;  // advances a running fade

    // Fades the extra opacity from where it is to `alpha` (clamped into [0, 1]) over
    // `duration` seconds of game time, or of unscaled time when `ignoreTimeScale`. A duration
    // of 0 or less sets it at once. A new fade replaces a running one and starts from wherever
    // that one had got to. The fade advances in the frame steps that follow the call (not in
    // the frame step the call was made in, wherever this element stands among them), and only
    // while the element is live. A fade replaced during a frame's steps before this element
    // has stepped is first brought up to that frame, so a fade restarted every frame closes in
    // on its target whichever step comes first.
    void crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    float fadeAlpha() const { return fadeAlpha_; }
    bool isFading() const { return fading_; }
    // The opacity the element is drawn with.
    float drawnAlpha() const { return color.a * fadeAlpha_; }

private:
    void advanceFade(float seconds);

    float fadeAlpha_ = 1;
    float fadeFrom_ = 1, fadeTo_ = 1, fadeDuration_ = 0, fadeElapsed_ = 0;
    bool fadeUnscaled_ = false;
    bool fading_ = false;
    std::int64_t fadeStartFrame_ = -1;  // the frame the fade was asked for in
    std::int64_t fadeSteppedFrame_ = -1;  // the last frame whose time the fade has taken
};

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 24;
    // Centred in its rectangle, lines and all (a button's label); otherwise it starts at the
    // rectangle's top-left corner.
    bool centred = false;
};

class RawImage : public Graphic {
public:
    SpriteName texture;
    // Covers the whole screen, the strips beside the reference layout too (overlays such as
    // the pain flash); its position and size are then not used.
    bool fullScreen = false;
};

// An image that can be drawn partly filled (gauges, progress rings).
class Image : public Graphic {
public:
    SpriteName sprite;
    float fillAmount = 1;  // 0..1; kept as set, clamped when drawn
    float drawnFillAmount() const { return clamp01(fillAmount); }
};

// How a button or slider looks under the player's fingers and pointer: told by GuiEvents
// before each frame's steps, for that frame only, so nothing is left showing once the press
// or the pointer has gone (or the scene it was told in).
class PressLook {
public:
    bool pressed() const;
    // The free mouse pointer is over it, and nothing that takes presses lies over it there.
    bool hovered() const;

private:
    friend class GuiEvents;
    std::int64_t pressedFrame_ = -1, hoveredFrame_ = -1;
};

// A press target: a touch (or the mouse) that goes down and comes up over it clicks it, which
// runs `operation` by name on `target` (with `argument` as a string when it is not empty).
// Pressed anywhere else, or released off it, nothing happens. It shows as pressed while a
// touch that began on it is down over it (a finger slid off shows it unpressed, slid back on
// pressed again). A button that is not interactable is neither pressed nor hovered.
class UIButton : public Graphic {
public:
    ObjectRef target;
    std::string operation;
    std::string argument;
    bool interactable = true;

    void click();
    int clicks() const { return clicks_; }
    bool pressed() const { return look_.pressed(); }
    bool hovered() const { return look_.hovered(); }

private:
    friend class GuiEvents;
    int clicks_ = 0;
    PressLook look_;
};

// A value between `minValue` and `maxValue`, set by dragging along the slider; every change
// runs `operation` by name on `target` with the new value. It shows as pressed while a touch
// that began on it is down, wherever the finger has dragged to (it still moves the value).
class Slider : public Graphic {
public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    ObjectRef target;
    std::string operation;
    bool interactable = true;

    // Clamped into the range; a change is told to the target.
    void setValue(float v);
    float normalizedValue() const;
    bool pressed() const { return look_.pressed(); }
    bool hovered() const { return look_.hovered(); }

private:
    friend class GuiEvents;
    PressLook look_;
};

// Presses and drags on the retained interface, from the input layer's touches: the topmost
// button or slider under a touch takes it. Runs before the frame steps, so a click's operation
// sees the same frame as everything else, and tells the buttons and sliders how they look
// (pressed, hovered by the free mouse pointer) in this frame. A touch missing from a frame's
// list is taken as still down where it was last seen. GL-free: scripted touches work headless.
class GuiEvents : public EngineSystem {
public:
    explicit GuiEvents(Engine& engine) : engine_(engine) {}
    void beforeFrameSteps() override;

private:
    struct Press {
        int touch;
        Ref<UIButton> button;
        Ref<Slider> slider;
        Vec2 at;  // reference layout, where the touch was last seen
    };
    void showPresses(std::int64_t frame);
    Engine& engine_;
    std::vector<Press> presses_;
};

}  // namespace rl
