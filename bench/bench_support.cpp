#include "bench/bench_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>

#include "engine/base/log.h"

namespace rlbench {

namespace {
// The game writes diagnostic lines as it plays ("Bullet Hit Method", the player's health);
// written to a terminal they would time the terminal, not the game.
[[maybe_unused]] const bool quietConsole = (rl::Log::setConsoleLevel(rl::LogLevel::Warn), true);
}  // namespace

void loadGeneratedScene(rl::Engine& engine, const nlohmann::json& scene) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("ridgeline-bench-" + scene.value("name", std::string("scene")) + ".json");
    std::ofstream(file) << scene.dump();
    engine.loadSceneFile(file);
    std::filesystem::remove(file);
}

double clockOverheadSeconds() {
    static const double overhead = [] {
        std::vector<double> pairs(20001);
        for (double& p : pairs) {
            const auto t0 = std::chrono::steady_clock::now();
            const auto t1 = std::chrono::steady_clock::now();
            p = std::chrono::duration<double>(t1 - t0).count();
        }
        // The mean, not the median: the reads land on either side of a clock step, and only
        // the mean cancels that out over many samples. Interruptions are left out.
        std::vector<double> sorted = pairs;
        std::nth_element(sorted.begin(), sorted.begin() + 10000, sorted.end());
        const double limit = 10 * sorted[10000];
        double sum = 0;
        int n = 0;
        for (double p : pairs)
            if (p <= limit) {
                sum += p;
                ++n;
            }
        return sum / n;
    }();
    return overhead;
}

double FrameSamples::total() const { return std::accumulate(samples_.begin(), samples_.end(), 0.0); }

double FrameSamples::median() const {
    if (samples_.empty()) return 0;
    std::vector<double> sorted = samples_;
    const auto mid = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), mid, sorted.end());
    if (sorted.size() % 2 == 1) return *mid;
    return (*mid + *std::max_element(sorted.begin(), mid)) / 2;
}

void FrameSamples::report(benchmark::State& state, const char* name, double perSample) const {
    using benchmark::Counter;
    state.counters[name] = timePer(perSample);
    // A rate counter divides the run's measured time by its value; giving it
    // total ÷ (median ÷ perSample) makes it print the median in the same unit as the mean.
    const double median = this->median() / perSample;
    const double total = this->total();
    state.counters[std::string(name) + "_median"] =
        Counter(median > 0 ? total / median : 1e300, Counter::kIsRate | Counter::kInvert);
}

}  // namespace rlbench
