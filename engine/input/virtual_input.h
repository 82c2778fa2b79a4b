#pragma once
// The virtual-button layer: named virtual buttons and axes that on-screen controls feed and
// other controls read (a vehicle's user control, say). A button exists while whatever made it
// lives, and its name is registered for exactly that time; a second one of the same name
// stands in for the first until it goes.
//
// A button is held while pressed; it reads as pressed this frame while its press frame is the
// current frame, and as released in the frame after its release frame (the frame counter is
// the game clock's). A button made "paired with the input manager" also answers for the input
// layer's button of the same name: held when either is.
#include <cstdint>
#include <string>
#include <string_view>

namespace rl {

class VirtualButton {
public:
    VirtualButton(std::string name, bool pairWithInputManager);
    ~VirtualButton();
    VirtualButton(const VirtualButton&) = delete;
    VirtualButton& operator=(const VirtualButton&) = delete;

    const std::string& name() const { return name_; }
    bool pairedWithInputManager() const { return paired_; }
    // Pressing a pressed button keeps its first press frame.
    void Pressed();
    void Released();
    bool held() const { return pressed_; }
    std::int64_t pressedFrame() const { return pressedFrame_; }
    std::int64_t releasedFrame() const { return releasedFrame_; }

private:
    std::string name_;
    bool paired_ = false;
    bool pressed_ = false;
    std::int64_t pressedFrame_ = -5;
    std::int64_t releasedFrame_ = -5;
};

class VirtualAxis {
public:
    explicit VirtualAxis(std::string name);
    ~VirtualAxis();
    VirtualAxis(const VirtualAxis&) = delete;
    VirtualAxis& operator=(const VirtualAxis&) = delete;

    const std::string& name() const { return name_; }
    void Update(float value) { value_ = value; }
    float value() const { return value_; }

private:
    std::string name_;
    float value_ = 0;
};

// The layer's queries by name. A name nobody registered reads as not held and 0.
namespace virtualInput {
bool buttonExists(std::string_view name);
bool button(std::string_view name);
bool buttonDown(std::string_view name);
bool buttonUp(std::string_view name);
bool axisExists(std::string_view name);
float axis(std::string_view name);
}  // namespace virtualInput

}  // namespace rl
