#pragma once
// The retained interface. A canvas draws the interface elements under its object; switching
// the canvas off hides them while the object itself stays active. Elements are placed in
// reference-layout coordinates that the renderer scales to the screen.
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/math.h"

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
    // while the element is live.
    void crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    float fadeAlpha() const { return fadeAlpha_; }
    bool isFading() const { return fading_; }
    // The opacity the element is drawn with.
    float drawnAlpha() const { return color.a * fadeAlpha_; }

private:
    float fadeAlpha_ = 1;
    float fadeFrom_ = 1, fadeTo_ = 1, fadeDuration_ = 0, fadeElapsed_ = 0;
    bool fadeUnscaled_ = false;
    bool fading_ = false;
    std::int64_t fadeStartFrame_ = -1;  // the frame the fade was asked for in
};

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 24;
};

class RawImage : public Graphic {
public:
    std::string texture;  // asset name
};

// An image that can be drawn partly filled (gauges, progress rings).
class Image : public Graphic {
public:
    std::string sprite;  // asset name
    float fillAmount = 1;  // 0..1; kept as set, clamped when drawn
    float drawnFillAmount() const { return clamp01(fillAmount); }
};

}  // namespace rl
