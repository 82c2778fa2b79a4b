#pragma once
// The headless runner's report: what a run ended with, as JSON, and a short text summary.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace rl {
class Scene;
}

// `watches` (--watch): paths, names or tags of objects to describe in full in a "watch" block.
nlohmann::json makeReport(rl::Engine& engine, std::int64_t framesRun, const std::vector<std::string>& watches = {});
// One watch: every object, active or not, whose path from the top is `what`, whose path ends
// in "/" + `what` ("Player/Camera", "Rifle") or whose tag is `what`, in creation order; a watch
// that matches nothing says so (and logs a warning) instead of failing the run.
nlohmann::json watchObjects(const rl::Scene& scene, const std::string& what);
std::string summarize(const nlohmann::json& report);
// The level's values and which of its panels are showing: the report's "level" and "ui"
// blocks, also shown live by the window's inspector.
nlohmann::json levelValues(const rl::Scene& scene);

// The scenes a run went through, noted as each begins (a headless run follows the game's own
// loads and a script's): the report's "scenes", each with the frame and game time it began at
// and how many frames and seconds of game time it ran.
class SceneRuns : public rl::EngineSystem {
public:
    explicit SceneRuns(rl::Engine& engine);
    ~SceneRuns() override;
    void sceneLoaded(rl::Scene& scene, rl::ScenePreparation* prepared) override;
    nlohmann::json report() const;
    // The one a run keeps, if any.
    static const SceneRuns* running() { return running_; }

private:
    struct Entry {
        std::string scene;
        int buildIndex;
        std::int64_t fromFrame;
        double fromTime;
    };
    rl::Engine& engine_;
    std::vector<Entry> entries_;
    static inline const SceneRuns* running_ = nullptr;
};
