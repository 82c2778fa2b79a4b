#pragma once
// Demos: a play session recorded (--record FILE, in the window or headless) and run again
// headless (--replay FILE), bit for bit, with the game state checked every second.
//
// A demo is JSON lines, one object a line:
//   {"demo": 1, "game": "<game version>", "seed": 1, "scene": "Level1.1", "adsReady": false,
//    "prefs": {"MusicVolume": ["f", 0.5], "Level": ["i", 2], "Name": ["s", "x"]}}
//       the first line: the format, the game that wrote it, the seed, the scene (or
//       "sceneFile": its path), the advertising switch and the preferences at the start
//   {"f": 12, "dt": 0.016666668, "a": {"Mouse X": 0.5}, "b": {"Fire1": true}, "k": {"P": false},
//    "t": [[0, "began", 100, 200]], "p": [x, y, primaryDown], "l": "touch", "s": [1280, 720],
//    "pause": true, "m": ["SwitchWeapon"], "h": "...", "n": 312, "o": {"Enemies/Soldier_2": "89abcdef", "Jeep": null}}
//       frame 12 (counted from 1), written only when something in it changed: the frame's
//       time when it differs from the frame before; what the input layer held after all its
//       sources wrote (raw axes, buttons, keys, the touches, the pointer, the look source),
//       each only where it changed; the screen's size; "pause" when the window lost the focus
//       before this frame (which pauses the level); "m" the messages the window sent the player
//       past the input layer (the weapon switch of the mouse wheel and Q). A frame whose game time reached a new
//       whole second carries a check: "h" the hash of the game state after the frame, "n"
//       the active objects, and "o" the hashes of the state's parts that changed since the
//       last check (null: gone), so a replay can name the first part that differs.
//   {"end": 5400, "h": "..."}
//       the last line: frames run and the final hash; a file without it is truncated.
//
// The state hashed: the level values, the player's pose and every active object's name, tag,
// position and rotation, in the scene's creation order; numbers by their exact bits, names by
// their text. A part is "level", "player" or an object at the top of the scene or one level
// under it (the object with everything below it: "Enemies/Soldier_2" holds its bones).
//
// The game version is kGameVersion: bump it when a change alters how the game plays, so old
// demos refuse to run rather than fail at their first check.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace demo {

inline constexpr int kFormat = 1;
inline constexpr const char* kGameVersion = "ridgeline 1.0";

// The game state's hash and its parts' hashes (in the scene's order).
struct StateHash {
    std::uint64_t all = 0;
    std::size_t objects = 0;
    std::vector<std::pair<std::string, std::uint32_t>> parts;
};
StateHash hashState(rl::Engine& engine);
std::string hex(std::uint64_t v, int digits);

// What the input layer held after its sources wrote, as a demo keeps it.
struct InputFrame {
    rl::Input::Written written;
    std::vector<rl::Touch> touches;
    std::optional<std::pair<rl::Vec2, bool>> pointer;
    rl::LookSource look = rl::LookSource::None;
    int screenW = 0, screenH = 0;
};

struct Header {
    std::uint64_t seed = 1;
    std::optional<std::string> scene;
    std::optional<std::string> sceneFile;
    bool adsReady = false;
};

// Records the session: an engine system that reads the input layer once every source wrote.
class Recorder : public rl::EngineSystem {
public:
    // Throws std::runtime_error when the file cannot be written.
    Recorder(rl::Engine& engine, const std::filesystem::path& file, const Header& header);
    void inputWritten() override;
    // The window lost the focus and paused the level before the next frame.
    void focusPaused() { pausePending_ = true; }
    // After each engine step: writes the frame's line (and its check).
    void frameDone();
    // The last line; false when the file could not be written.
    bool finish();

private:
    rl::Engine& engine_;
    std::filesystem::path file_;
    std::ofstream out_;
    std::int64_t frame_ = 0;
    float lastDt_ = -1;
    InputFrame last_;
    bool pausePending_ = false;
    nlohmann::json line_;
    double lastCheckSecond_ = 0;
    std::map<std::string, std::uint32_t> parts_;
};

// A recorded session read back. Throws rl::LoadError with the file, the line and the reason.
struct Demo {
    struct Frame {
        float dt = 0;
        bool pause = false;
        std::vector<std::string> messages;  // sent to the player before the frame's steps
        nlohmann::json input;  // the line's input fields, as written
        bool check = false;
        std::uint64_t hash = 0;
        std::size_t objects = 0;
        std::map<std::string, std::optional<std::uint32_t>> parts;
        int line = 0;
    };
    Header header;
    std::vector<std::pair<std::string, nlohmann::json>> prefs;
    std::vector<Frame> frames;  // frames[i] is frame i + 1
    std::uint64_t finalHash = 0;
    int endLine = 0;
    static Demo read(const std::filesystem::path& file);
};

// Plays a demo's input into the input layer: the only source during a replay.
class Player : public rl::EngineSystem {
public:
    Player(rl::Engine& engine, const Demo& demo) : engine_(engine), demo_(demo) {}
    void frameBegin() override;
    void beforeFrameSteps() override;

private:
    rl::Engine& engine_;
    const Demo& demo_;
    std::size_t next_ = 0;
};

}  // namespace demo
