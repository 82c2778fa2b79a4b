#pragma once
// Scripted input, the source behind the headless runner's --input:
//   {"events": [{"t": 0.5, "axis": "Vertical", "value": 1},
//               {"t": 1.0, "button": "Fire1", "down": true},
//               {"frame": 90, "key": "P", "down": true},
//               {"t": 2.0, "touch": 0, "phase": "began", "x": 100, "y": 200},
//               {"t": 3.0, "send": "Damage", "to": "Player", "arg": 10},
//               {"t": 4.0, "pause": true},
//               {"t": 5.0, "timeScale": 0.5},
//               {"t": 6.0, "switchWeapon": true},
//               {"t": 7.0, "load": "Menu"}]}
// `t` is game time in seconds, or `frame` a frame number; a value or held state lasts until a
// later event changes it. Events apply at the start of the first frame that reaches them.
// Commands: `send` sends a message by name (with `arg`, a number, true/false or a string, if
// given) to the object `to` names (a name or path, else a tag); `pause` sets the level's pause
// flag; `timeScale` sets the game clock's; `switchWeapon` switches the player's weapon as the
// switch button does; `load` loads a scene of the build order. A scene not in the build order
// is refused before the run starts; an object not in the scene when its event falls due stops
// the run with the file and place.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/scene/message.h"

namespace rl {

class InputScript : public EngineSystem {
public:
    struct Event {
        bool byFrame = false;
        double t = 0;
        std::int64_t frame = 0;
        enum class Kind { Axis, Button, Key, Touch, Send, Pause, TimeScale, SwitchWeapon, Load } kind = Kind::Axis;
        Name name;  // an input's, or the message's
        float value = 0;
        bool down = false;
        Touch touch;
        MessageArg arg;     // Send
        std::string target; // Send: the object; Load: the scene
        std::size_t index = 0;  // the place in the file's events, for faults found later
        bool applied = false;
    };

    // What a script asks of the game past the engine: the game registers these, so that the
    // engine needs none of its names. Unset, the command stops the run with its place.
    struct GameHooks {
        std::function<void(bool)> setPaused;
        std::function<void()> switchWeapon;
    };
    static GameHooks& gameHooks();

    // Throws LoadError with the file, the place and the reason for a faulty script.
    static InputScript fromFile(const std::filesystem::path& file);
    static InputScript fromJson(const std::string& text, const std::string& origin);

    explicit InputScript(Engine& engine, std::vector<Event> events = {});
    void attach(Engine& engine) { engine_ = &engine; }
    void frameBegin() override;
    std::size_t remaining() const { return events_.size(); }
    // Throws LoadError with the file and place of the first `load` naming a scene not there.
    void checkScenes(const std::vector<std::string>& buildOrder) const;
    // Throws LoadError with the place of the first command a demo cannot hold (a message,
    // the pause, the time scale, a load: a demo keeps inputs and the player's messages), for
    // a session being recorded, whose replay would otherwise part from it.
    void checkRecordable() const;

private:
    InputScript() = default;
    [[noreturn]] void refuse(const Event& e, const char* field, const std::string& why) const;
    Engine* engine_ = nullptr;
    std::string origin_;
    bool scenesChecked_ = false;
    std::vector<Event> events_;
    std::vector<Touch> touches_;  // the script's own fingers, as it reported them last frame
};

}  // namespace rl
