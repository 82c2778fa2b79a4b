#pragma once
// The headless runner's report: what a run ended with, as JSON, and a short text summary.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rl {
class Engine;
class Scene;
}

// `watches` (--watch): paths, names or tags of objects to describe in full in a "watch" block.
nlohmann::json makeReport(rl::Engine& engine, std::int64_t framesRun, const std::vector<std::string>& watches = {});
// One watch: every object, active or not, whose path from the top is `what`, whose path ends
// in "/" + `what` ("Player/Camera", "Rifle") or whose tag is `what`, in creation order; a watch
// that matches nothing says so (and logs a warning) instead of failing the run.
nlohmann::json watchObjects(const rl::Scene& scene, const std::string& what);
std::string summarize(const nlohmann::json& report);
