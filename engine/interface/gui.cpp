/*
 * Runs the opacity fades of interface elements and turns touches and the free pointer into clicks,
 * slider drags and looks. Before the frame steps, GuiEvents maps input to the reference layout,
 * finds the top pressable element and keeps a press per touch id until that touch ends. It stamps
 * pressed and hovered elements with the frame number, and PressLook compares the stamp with the
 * clock, so a look lapses by itself. Clicks and changed slider values go out as messages to the
 * target object.
 */
#include "engine/interface/gui.h"

#include "engine/engine.h"
#include "engine/interface/screen.h"
#include "engine/interface/pressables.h"
#include "engine/interface/screen_layout.h"
#include "engine/scene/register.h"
#include "engine/sound/audio.h"

#include <algorithm>

namespace rl {

void Graphic::crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    alpha = clamp01(alpha);
    const bool live = Engine::exists();
    // The running fade would still have taken this frame's time in this element's step.
    if (fading_ && live && Engine::current().inFrame() && isActiveAndEnabled()) {
        // Without this step a fade restarted every frame before frame() runs would never move, as
        // its elapsed time would go back to 0 each time. With it, fading 0 to 1 over 1 s in 0.1 s
        // frames gives 0.1, then 0.1 + 0.9 * 0.1 = 0.19.
        const GameClock& clock = gameClock();
        const std::int64_t now = clock.frameCount();
        if (fadeStartFrame_ != now && fadeSteppedFrame_ != now) {
            fadeSteppedFrame_ = now;
            advanceFade(fadeUnscaled_ ? clock.unscaledDeltaTime() : clock.deltaTime());
        }
    }
    // Written this way round, the test also catches a NaN duration.
    if (!(duration > 0)) {
        fadeAlpha_ = alpha;
        fading_ = false;
        return;
    }
    fadeFrom_ = fadeAlpha_;
    fadeTo_ = alpha;
    fadeDuration_ = duration;
    fadeElapsed_ = 0;
    fadeUnscaled_ = ignoreTimeScale;
    fading_ = true;
    // frame() skips the frame recorded here; -1 stands for none when there is no engine.
    fadeStartFrame_ = live ? gameClock().frameCount() : -1;
}

void Graphic::frame() {
    if (!fading_) return;
    const GameClock& clock = gameClock();
    // The frame it was asked in has already used its time, whichever step came first.
    if (clock.frameCount() == fadeStartFrame_ || clock.frameCount() == fadeSteppedFrame_) return;
    // Stamped so that a crossFadeAlpha call later in this frame does not take its time again.
    fadeSteppedFrame_ = clock.frameCount();
    advanceFade(fadeUnscaled_ ? clock.unscaledDeltaTime() : clock.deltaTime());
}

void Graphic::advanceFade(float seconds) {
    fadeElapsed_ += seconds;
    // An overshoot lands exactly on the target. The duration is above 0 whenever a fade runs, so
    // the division below holds.
    if (fadeElapsed_ >= fadeDuration_) {
        fadeAlpha_ = fadeTo_;
        fading_ = false;
        return;
    }
    fadeAlpha_ = lerp(fadeFrom_, fadeTo_, fadeElapsed_ / fadeDuration_);
}

void UIButton::click() {
    if (!interactable) return;
    ++clicks_;
    playInterfaceClick();
    // The click has already been counted here, even for a button without a target or operation.
    if (!target || operation.empty()) return;
    target->sendMessage(Name(operation), argument.empty() ? MessageArg{} : MessageArg{argument});
}

void Slider::setValue(float v) {
    // The ends may be given in reverse, and std::clamp needs them in order.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    // Compared after clamping, so dragging on past an end sends no further messages.
    if (v == value) return;
    value = v;
    if (target && !operation.empty()) target->sendMessage(Name(operation), value);
}

bool PressLook::pressed() const { return pressedFrame_ >= 0 && Engine::exists() && gameClock().frameCount() == pressedFrame_; }
bool PressLook::hovered() const { return hoveredFrame_ >= 0 && Engine::exists() && gameClock().frameCount() == hoveredFrame_; }

// Reversed ends work too: from 10 to 0, a value of 4 gives -6 / -10 = 0.6. Equal ends give 0
// instead of a division by zero.
float Slider::normalizedValue() const { return maxValue != minValue ? clamp01((value - minValue) / (maxValue - minValue)) : 0.0f; }

namespace {

void drag(Slider& s, Vec2 at) {
    // A slider at x 100 and 200 wide, touched at 150, gives 0.25, which is 2.5 in a range of 0 to
    // 10.
    const float t = s.size.x > 0 ? clamp01((at.x - s.position.x) / s.size.x) : 0.0f;
    s.setValue(s.minValue + (s.maxValue - s.minValue) * t);
}

}  // namespace

void GuiEvents::beforeFrameSteps() {
    const Input& input = engine_.input();
    const auto& touches = input.touches();
    // A locked cursor turns the view; only a free one points at the interface.
    const bool pointing = input.hasPointer() && input.cursorLock != CursorLock::Locked;
    // Held presses keep this going without any reported touch, since their look must be stamped
    // again each frame.
    if (touches.empty() && presses_.empty() && !pointing) return;
    const Vec2 screen(static_cast<float>(std::max(Screen::width, 1)), static_cast<float>(std::max(Screen::height, 1)));
    const ReferenceLayout layout = referenceLayout(screen);
    // Touches and the pointer count from the bottom-left corner; the interface from the top-left.
    auto toReference = [&](Vec2 p) { return layout.toReference({p.x, screen.y - p.y}); };
    std::vector<Graphic*> targets;
    bool looked = false;
    auto topAt = [&](Vec2 at) -> Graphic* {
        // The scene is walked only when something has to be looked up, and at most once per call.
        if (!looked) {
            targets = pressableElements(engine_.scene());
            looked = true;
        }
        return pressableAt(targets, at);
    };
    for (const Touch& t : touches) {
        const Vec2 at = toReference(t.position);
        auto press = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.touch == t.id; });
        if (t.phase == TouchPhase::Began) {
            // A touch id that begins again replaces its old press, without a click.
            if (press != presses_.end()) presses_.erase(press);
            Graphic* top = topAt(at);
            if (!top) continue;
            Press p{t.id, {}, {}, at};
            if (auto* b = dynamic_cast<UIButton*>(top)) p.button = b;
            if (auto* sl = dynamic_cast<Slider*>(top)) {
                p.slider = sl;
                drag(*sl, at);
            }
            presses_.push_back(p);
        } else if (press != presses_.end()) {
            press->at = at;
            if (t.phase == TouchPhase::Moved && press->slider) drag(*press->slider, at);
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
                // Copied out first because erasing the press ends its life. A canceled touch is
                // dropped without a click.
                const Ref<UIButton> button = press->button;
                presses_.erase(press);
                if (t.phase == TouchPhase::Ended && button && elementContains(*button, at)) button->click();
            }
        }
    }
    const std::int64_t frame = engine_.clock().frameCount();
    // A button that does nothing (a backdrop that only takes touches) shows no press or hover.
    const auto answers = [](const UIButton& b) { return b.interactable && !b.operation.empty(); };
    // Touches that ended are already gone from the list, so a released button no longer shows as
    // pressed.
    for (const Press& p : presses_) {
        if (p.button && answers(*p.button) && elementContains(*p.button, p.at)) p.button->look_.pressedFrame_ = frame;
        if (p.slider && p.slider->interactable) p.slider->look_.pressedFrame_ = frame;
    }
    if (!pointing) return;
    Graphic* top = topAt(toReference(input.pointer()));
    if (auto* b = dynamic_cast<UIButton*>(top); b && answers(*b)) b->look_.hoveredFrame_ = frame;
    if (auto* sl = dynamic_cast<Slider*>(top)) sl->look_.hoveredFrame_ = frame;
}

namespace {
[[maybe_unused]] const bool registered = EngineSystem::registerBuiltIn(
    300, [](Engine& engine) -> std::unique_ptr<EngineSystem> { return std::make_unique<GuiEvents>(engine); });
}  // namespace

RL_COMPONENT(Canvas)
RL_COMPONENT_BASE(Graphic, RL_FIELDS(color, position, size))
RL_COMPONENT(Text, RL_BASE(Graphic), RL_FIELDS(text, fontSize, centred), RL_RANGE(fontSize, 1, 512))
RL_COMPONENT(RawImage, RL_BASE(Graphic), RL_FIELDS(texture, fullScreen))
RL_COMPONENT(Image, RL_BASE(Graphic), RL_FIELDS(sprite, fillAmount))
RL_COMPONENT(UIButton, RL_BASE(Graphic), RL_FIELDS(target, operation, argument, interactable))
RL_COMPONENT(Slider, RL_BASE(Graphic), RL_FIELDS(minValue, maxValue, value, target, operation, interactable))

}  // namespace rl
