#pragma once
// The headless runner's report: what a run ended with, as JSON, and a short text summary.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace rl {
class Engine;
}

nlohmann::json makeReport(rl::Engine& engine, std::int64_t framesRun);
std::string summarize(const nlohmann::json& report);
