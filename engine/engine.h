#pragma once
// The engine: one per process at a time. It owns the game clock, the scheduler of
// invocations and sequences, the preferences store, the input layer, the content folder and
// the active scene, and runs the frame:
//
//   clock and input (sources write, then inputWritten) -> asynchronous load polling -> physics fixed steps (0.02 s of game time)
//   -> start steps -> frame steps -> invocations and sequence steps that fell due
//   -> navigation and animation -> late steps -> rendering and GUI steps
//   -> end-of-frame sequence steps -> removals -> a requested scene switch -> preferences save
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/content/scene_file.h"
#include "engine/input/input.h"
#include "engine/scene/clock.h"
#include "engine/scene/preferences.h"
#include "engine/scene/scene.h"
#include "engine/scene/scheduler.h"

namespace rl {

class Engine;
class MaterialCatalogue;

// What a system worked out for a scene while an asynchronous load read it (a navigation mesh).
struct ScenePreparation {
    virtual ~ScenePreparation() = default;
};
// Work on a scene that has been read but not made yet. It runs on the loader thread, so it
// must take everything it needs with it and touch nothing of the engine's.
using PrepareJob = std::function<std::unique_ptr<ScenePreparation>(const SceneBlueprint&)>;

// A part of the engine that joins the frame at its own moments (physics, audio, navigation).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void frameBegin() {}
    // After every system's frameBegin: the input layer holds what all its sources wrote (a
    // demo recorder reads it here).
    virtual void inputWritten() {}
    virtual void beforeFrameSteps() {}
    virtual void fixedStep(float /*seconds*/) {}
    virtual void afterFrameSteps() {}
    virtual void render() {}
    // Asked on the main thread when an asynchronous load starts; an empty job means none.
    virtual PrepareJob prepareJob() { return {}; }
    // `prepared` is what this system's job made for this scene; null after a synchronous load.
    virtual void sceneLoaded(Scene& /*scene*/, ScenePreparation* /*prepared*/) {}

    // Built-in systems register a factory once (from a static initialiser in their .cpp);
    // every engine then makes one of each, in increasing `order`, which is also the order in
    // which they run at each moment of the frame.
    using Factory = std::unique_ptr<EngineSystem> (*)(Engine&);
    static bool registerBuiltIn(int order, Factory factory);
};

// A running asynchronous scene load. Progress rises from 0 to 0.9 while the scene is read and
// the systems prepare for it (the navigation mesh is built then); then the load is done and the new scene replaces the active one at the end of that frame.
class SceneLoad {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& sceneName() const { return name_; }

private:
    friend class Engine;
    struct Worker;
    std::string name_;
    int buildIndex_ = -1;
    float progress_ = 0;
    bool done_ = false;
    bool ready_ = false;  // read: waits for the next poll to report done and switch
    std::string error_;
    std::unique_ptr<SceneReader> reader_;
    std::unique_ptr<SceneBlueprint> blueprint_;  // read, waiting for the switch
    std::vector<std::pair<EngineSystem*, PrepareJob>> jobs_;
    std::vector<std::unique_ptr<ScenePreparation>> prepared_;  // one per job, once run
    int stage_ = 0;
    int stageCount() const { return SceneReader::kStages + static_cast<int>(jobs_.size()); }
    // Runs stage `i`: reading first, then the systems' jobs.
    void runStage(int i);
    std::shared_ptr<Worker> worker_;
};

struct EngineOptions {
    std::filesystem::path contentDir = RIDGELINE_CONTENT_DIR;
    // The preferences file; none keeps them in memory only.
    std::optional<std::filesystem::path> preferencesFile;
    // Asynchronous loads advance one stage per frame on the main thread instead of on a
    // loader thread, so a run never depends on thread timing (headless runs, tests).
    bool deterministicLoads = true;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Inline: every clock and lookup shorthand goes through it.
    static Engine& current() {
        if (!current_) [[unlikely]] noEngine();
        return *current_;
    }
    static bool exists() { return current_ != nullptr; }

    GameClock& clock() { return clock_; }
    Scheduler& scheduler() { return scheduler_; }
    Preferences& preferences() { return *preferences_; }
    Input& input() { return input_; }
    // A message an input source sends the player past the named inputs (the window's weapon
    // switch): noted in the input layer, so that a demo records it, then sent to the object
    // tagged "Player", if there is one, without needing a receiver.
    void sendPlayerMessage(Name message);
    Content& content() { return *content_; }
    // The content folder's materials, read once at start (the frame plan asks per renderer).
    const MaterialCatalogue& materials() const { return *materials_; }
    Scene& scene() { return *scene_; }

    // Loads a scene of the build order (by name or position) or a scene file. The file is read
    // and checked now — a fault throws LoadError and nothing changes — and the new scene
    // replaces the active one at the end of this frame (at once when called between frames).
    void loadScene(std::string_view name);
    void loadScene(int buildIndex);
    void loadSceneFile(const std::filesystem::path& file);
    std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name);

    // Runs one frame that took `unscaledSeconds`.
    void step(float unscaledSeconds);

    void addSystem(EngineSystem& system) { systems_.push_back(&system); }
    void removeSystem(EngineSystem& system);
    // The built-in system of type T (physics, audio, ...); throws when there is none.
    template <class T> T& system() {
        for (auto& s : builtIn_)
            if (T* t = dynamic_cast<T*>(s.get())) return *t;
        throw std::logic_error("no such engine system");
    }

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // True while step() runs a frame (its steps, systems and removals).
    bool inFrame() const { return inFrame_; }

private:
    using Prepared = std::vector<std::pair<EngineSystem*, std::unique_ptr<ScenePreparation>>>;
    struct PendingSwitch {
        std::unique_ptr<SceneBlueprint> blueprint;
        int buildIndex;
        Prepared prepared;
    };
    void requestSwitch(std::unique_ptr<SceneBlueprint> blueprint, int buildIndex, Prepared prepared = {});
    void switchScene();
    void pollLoads();
    std::filesystem::path fileOf(std::string_view name, int& buildIndex) const;

    [[noreturn]] static void noEngine();
    static inline Engine* current_ = nullptr;

    EngineOptions options_;
    GameClock clock_;
    Scheduler scheduler_;
    std::unique_ptr<Preferences> preferences_;
    Input input_;
    std::unique_ptr<Content> content_;
    const MaterialCatalogue* materials_ = nullptr;
    std::unique_ptr<Scene> scene_;
    std::vector<std::unique_ptr<EngineSystem>> builtIn_;
    std::vector<EngineSystem*> systems_;
    std::optional<PendingSwitch> pendingSwitch_;
    std::vector<std::shared_ptr<SceneLoad>> loads_;
    double fixedTimeAccumulator_ = 0;
    bool inFrame_ = false;
    bool switching_ = false;
    bool quitRequested_ = false;
};

// Shorthands for the running engine.
inline GameClock& gameClock() { return Engine::current().clock(); }
inline Scene& activeScene() { return Engine::current().scene(); }
inline SceneObject* findObject(std::string_view nameOrPath) { return activeScene().find(nameOrPath); }
inline SceneObject* findWithTag(Name tag) { return activeScene().findWithTag(tag); }
inline std::vector<SceneObject*> findAllWithTag(Name tag) { return activeScene().findAllWithTag(tag); }

}  // namespace rl
