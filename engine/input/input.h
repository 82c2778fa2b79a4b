#pragma once
// The touch-control input layer: named axes, buttons and keys fed by input sources
// (keyboard and mouse, gamepad, on-screen controls, or a script), each of which writes its
// state at the start of a frame. "Pressed this frame" and "released this frame" follow the
// frame counter: a press seen in frame N reads as pressed during frame N only, whichever
// source made it.
//
// Axes come raw (what the source wrote) or smoothed: a smoothed axis moves towards the raw
// value at `sensitivity` units per second, falls back to 0 at `gravity`, and snaps to 0 when
// the raw value reverses. Look axes ("Mouse X", "Mouse Y") are rates and never smoothed. An
// axis that no source wrote reads the button of the same name (1 while held).
//
// The names are published in engine/input/input_names.h. Sources are engine systems that write
// here in their frameBegin step: the input script (headless runs, and demos in the window),
// and the window's keyboard and mouse, gamepad and on-screen touch controls (move stick ->
// "Horizontal"/"Vertical", drag area -> "Mouse X"/"Mouse Y", buttons). A look source writes a rate: its drag or pointer delta divided by the unscaled frame
// time, scaled by the screen's physical size, so that a centimetre of drag turns the view by
// the same angle on every device and at every frame rate.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/name.h"

namespace rl {

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0.0f};
};

enum class CursorLock : std::uint8_t { None, Locked, Confined };

// What moved the look last: the mouse, a gamepad's stick or a finger on the on-screen controls
// (None until one has). The game asks it to tell a touch player from a mouse player.
enum class LookSource : std::uint8_t { None, Mouse, Gamepad, Touch };

struct AxisSettings {
    bool smoothed = true;
    float sensitivity = 3;  // units per second towards the raw value
    float gravity = 3;      // units per second back to 0
    bool snap = true;       // jump to 0 when the raw value changes sign
};

class Input {
public:
    Input();

    // --- sources ---
    // The engine begins and ends every frame here. A change written between two frames
    // (a test, a tool) belongs to the frame that comes next.
    void setFrame(std::int64_t frame) {
        frame_ = writeFrame_ = frame;
        playerMessages_.clear();
    }
    void frameEnded() { writeFrame_ = frame_ + 1; }
    void setAxis(Name axis, float value) { axes_[axis].raw = value; }
    void setButton(Name button, bool down) { setState(buttons_[button], down); }
    void setKey(Name key, bool down) { setState(keys_[key], down); }
    void setTouches(std::vector<Touch> touches) { touches_ = std::move(touches); }
    // The mouse pointer, in screen pixels from the bottom-left corner, and its primary button.
    void setPointer(Vec2 position, bool primaryDown) {
        pointer_ = position;
        hasPointer_ = true;
        setState(primary_, primaryDown);
    }
    void configureAxis(Name axis, AxisSettings settings) { axes_[axis].settings = settings; }
    // A source that moved the look (or, for the touch controls, holds a finger on it) says so.
    void setLookSource(LookSource source) { lookSource_ = source; }
    // Moves the smoothed axes on; the engine runs it once per frame after the sources.
    void update(float unscaledSeconds);

    // --- readers ---
    float axis(Name axis) const;
    float axisRaw(Name axis) const;
    bool button(Name button) const { return held(buttons_, button); }
    bool buttonDown(Name button) const { return pressedNow(buttons_, button); }
    bool buttonUp(Name button) const { return releasedNow(buttons_, button); }
    bool key(Name key) const { return held(keys_, key); }
    bool keyDown(Name key) const { return pressedNow(keys_, key); }
    bool keyUp(Name key) const { return releasedNow(keys_, key); }
    const std::vector<Touch>& touches() const { return touches_; }
    Vec2 pointer() const { return pointer_; }
    // Whether a source has told where a pointer is: touch screens and scripts have none, and
    // then pointer() names no place (nothing is under it).
    bool hasPointer() const { return hasPointer_; }
    bool primaryButton() const { return primary_.down; }
    bool primaryButtonDown() const { return primary_.pressedFrame == frame_; }
    bool primaryButtonUp() const { return primary_.releasedFrame == frame_; }
    // The last source that moved the look; it stays until another one does.
    LookSource lookSource() const { return lookSource_; }
    // What the sources wrote so far, by name (not by the names' hashes, which follow where the
    // names live in memory): a demo records it and plays it back.
    struct Written {
        std::map<std::string, float> axes;  // raw values
        std::map<std::string, bool> buttons, keys;
    };
    Written written() const;
    // A message a source sent the player this frame past the layer (the window's weapon
    // switch): noted so a demo can record it and send it again.
    void notePlayerMessage(Name message) { playerMessages_.push_back(message); }
    const std::vector<Name>& playerMessages() const { return playerMessages_; }

    CursorLock cursorLock = CursorLock::None;
    bool cursorVisible = true;

    void reset();

private:
    struct State {
        bool down = false;
        std::int64_t pressedFrame = -1;
        std::int64_t releasedFrame = -1;
    };
    struct Axis {
        AxisSettings settings;
        float raw = 0;
        float smooth = 0;
    };
    void setState(State& s, bool down);
    bool held(const std::unordered_map<Name, State>& m, Name n) const;
    bool pressedNow(const std::unordered_map<Name, State>& m, Name n) const;
    bool releasedNow(const std::unordered_map<Name, State>& m, Name n) const;
    void configureDefaults();

    std::int64_t frame_ = 0;
    std::int64_t writeFrame_ = 1;
    std::unordered_map<Name, Axis> axes_;
    std::unordered_map<Name, State> buttons_;
    std::unordered_map<Name, State> keys_;
    std::vector<Touch> touches_;
    Vec2 pointer_{0.0f};
    bool hasPointer_ = false;
    State primary_;
    LookSource lookSource_ = LookSource::None;
    std::vector<Name> playerMessages_;
};

}  // namespace rl
