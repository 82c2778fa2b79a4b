#pragma once
// On-screen buttons of the virtual-button layer: a Button turns the screen rectangle of the
// interface element on its object into a named virtual button that other controls read (a
// vehicle's user control, say). The player's own controls read the input layer instead.
//
// The work is done by a small family of plain classes. The layer's factory always makes a
// TouchButton, so every on-screen button answers the mouse and touches:
//   ClickButton  the primary mouse button going down inside the rectangle presses it; going up
//                anywhere releases a press of its own
//   TouchButton  the mouse as above, then: a touch that begins inside presses it, and it stays
//                held while any touch lies inside; when none does, it is released. A touch that
//                slides in from outside does not press it.
#include <memory>
#include <string>

#include "engine/base/math.h"
#include "engine/input/virtual_input.h"
#include "engine/scene/component.h"

class AbstractButton {
public:
    virtual ~AbstractButton() = default;
    // Makes the virtual button (which registers its name) and keeps the rectangle: screen
    // pixels x min, y min, width, height, from the bottom-left corner.
    void Enable(const std::string& name, bool pairwithinputmanager, rl::Vec4 rect);
    // Removes the virtual button (its name goes from the layer).
    void Disable();
    virtual void Update() = 0;

    rl::VirtualButton* virtualButton() const { return m_Button.get(); }

protected:
    bool contains(rl::Vec2 point) const;

    std::unique_ptr<rl::VirtualButton> m_Button;
    rl::Vec4 m_Rect{0.0f};
};

class ClickButton : public AbstractButton {
public:
    void Update() override;

protected:
    bool pressed = false;  // the mouse holds this button
};

class TouchButton : public ClickButton {
public:
    void Update() override;

private:
    bool m_Pressed = false;  // a touch holds this button
};

class Button : public rl::Component {
public:
    std::string buttonName = "Fire1";
    bool pairedWithInputManager = false;

    Button() = default;
    Button(const Button& other) : rl::Component(other), buttonName(other.buttonName), pairedWithInputManager(other.pairedWithInputManager) {}

    void onEnable() override;
    void onDisable() override;
    void frame() override;

    AbstractButton* implementation() const { return m_Button.get(); }

private:
    std::unique_ptr<AbstractButton> m_Button;
};
