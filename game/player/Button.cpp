/*
 * Turns mouse and touch input over a rectangle into presses and releases of a virtual button.
 * Enabling builds the implementation and measures the rectangle; each frame then runs its update,
 * mouse first and touches after, so enabling has to come before the first update.
 */
#include "game/player/Button.h"

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/interface/gui.h"
#include "engine/interface/screen.h"
#include "engine/interface/screen_layout.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"

namespace {

// The layer's factory: on this system every on-screen button answers touches.
std::unique_ptr<AbstractButton> makeButton() { return std::make_unique<TouchButton>(); }

// The screen rectangle of the interface element on `o`, from the bottom-left corner; empty
// when it has none.
rl::Vec4 screenRect(const rl::SceneObject& o) {
    const auto* element = o.getComponent<rl::Graphic>();
    if (!element) return rl::Vec4(0.0f);
    const rl::Vec2 screen{static_cast<float>(rl::Screen::width), static_cast<float>(rl::Screen::height)};
    const rl::ReferenceLayout layout = rl::referenceLayout(screen);
    const rl::Vec2 topLeft = layout.toScreen(element->position);
    const rl::Vec2 size = element->size * layout.scale;
    // The layout counts rows from the top, the rectangle from the bottom: on a screen 720 pixels
    // high an element 100 high with its top at 600 gets y = 20.
    return {topLeft.x, screen.y - topLeft.y - size.y, size.x, size.y};
}

}  // namespace

void AbstractButton::Enable(const std::string& name, bool pairwithinputmanager, rl::Vec4 rect) {
    m_Button = std::make_unique<rl::VirtualButton>(name, pairwithinputmanager);
    m_Rect = rect;
}

void AbstractButton::Disable() { m_Button.reset(); }

// The far edges are outside, so the empty rectangle of an object without an element contains no
// point.
bool AbstractButton::contains(rl::Vec2 p) const {
    return p.x >= m_Rect.x && p.x < m_Rect.x + m_Rect.z && p.y >= m_Rect.y && p.y < m_Rect.y + m_Rect.w;
}

void ClickButton::Update() {
    const rl::Input& input = rl::Engine::current().input();
    if (contains(input.pointer()) && input.primaryButtonDown() && !pressed) {
        pressed = true;
        m_Button->Pressed();
    } else if (input.primaryButtonUp() && pressed) {
        // Wherever the pointer is now.
        pressed = false;
        m_Button->Released();
    }
}

void TouchButton::Update() {
    // Mouse and touch keep separate flags but drive the same virtual button.
    ClickButton::Update();
    for (const rl::Touch& touch : rl::Engine::current().input().touches()) {
        if (!contains(touch.position)) continue;
        if (m_Pressed) return;  // held by a touch inside
        if (touch.phase == rl::TouchPhase::Began) {
            m_Button->Pressed();
            m_Pressed = true;
            return;
        }
    }
    if (m_Pressed) {
        m_Button->Released();
        m_Pressed = false;
    }
}

void Button::onEnable() {
    // A new implementation each time: no held press carries over, and the rectangle is measured
    // afresh. It is not measured again until the next enable.
    m_Button = makeButton();
    m_Button->Enable(buttonName, pairedWithInputManager, screenRect(object()));
}

void Button::onDisable() {
    if (m_Button) m_Button->Disable();
}

void Button::frame() { m_Button->Update(); }

RL_COMPONENT(Button, RL_FIELDS(buttonName, pairedWithInputManager))
