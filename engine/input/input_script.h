#pragma once
// Scripted input, the source behind the headless runner's --input:
//   {"events": [{"t": 0.5, "axis": "Vertical", "value": 1},
//               {"t": 1.0, "button": "Fire1", "down": true},
//               {"frame": 90, "key": "P", "down": true},
//               {"t": 2.0, "touch": 0, "phase": "began", "x": 100, "y": 200}]}
// `t` is game time in seconds, or `frame` a frame number; a value or held state lasts until a
// later event changes it. Events apply at the start of the first frame that reaches them.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/input/input.h"

namespace rl {

class InputScript : public EngineSystem {
public:
    struct Event {
        bool byFrame = false;
        double t = 0;
        std::int64_t frame = 0;
        enum class Kind { Axis, Button, Key, Touch } kind = Kind::Axis;
        Name name;
        float value = 0;
        bool down = false;
        Touch touch;
        bool applied = false;
    };

    // Throws LoadError with the file, the place and the reason for a faulty script.
    static InputScript fromFile(const std::filesystem::path& file);
    static InputScript fromJson(const std::string& text, const std::string& origin);

    explicit InputScript(Engine& engine, std::vector<Event> events = {});
    void attach(Engine& engine) { engine_ = &engine; }
    void frameBegin() override;
    std::size_t remaining() const { return events_.size(); }

private:
    InputScript() = default;
    Engine* engine_ = nullptr;
    std::vector<Event> events_;
    std::vector<Touch> touches_;  // the script's own fingers, as it reported them last frame
};

}  // namespace rl
