// Scene and prefab files from the fuzzer, loaded against the shipped content and, when they
// load, run for a few frames as the headless runner runs them.
//
// An input that is a JSON object with "objects" is a scene file; anything else is a prefab,
// placed once by a scene of its own. Both go through the content folder's own loading: a
// folder that links every shipped file, with the prefab beside the shipped ones.
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/errors.h"
#include "engine/base/random.h"
#include "engine/engine.h"
#include "fuzz/fuzz_support.h"
#include "game/core/player_values.h"
#include "game/level/LevelLogic.h"
#include "kits/advertising/advertising.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 5;
constexpr const char* kPrefab = "FuzzedPrefab";

fs::path contentCopy() { return rl::fuzz::scratch() / "content"; }

// The shipped content folder, each entry linked; prefabs/ is a folder of its own so that the
// fuzzed prefab can sit among the shipped ones.
void makeContentCopy() {
    const fs::path shipped = RIDGELINE_CONTENT_DIR;
    const fs::path copy = contentCopy();
    fs::create_directories(copy / "prefabs");
    for (const auto& entry : fs::directory_iterator(shipped))
        if (entry.path().filename() != "prefabs") fs::create_symlink(entry.path(), copy / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(shipped / "prefabs"))
        fs::create_symlink(entry.path(), copy / "prefabs" / entry.path().filename());
}


}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rl::fuzz::quietLog();
    makeContentCopy();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path prefab = contentCopy() / "prefabs" / (std::string(kPrefab) + ".json");
    const fs::path scene = rl::fuzz::scratch() / "scene.json";
    const nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_object() && doc.contains("objects")) {
        // A scene naming the fuzzed prefab finds none, as it would on any run.
        fs::remove(prefab);
        rl::fuzz::writeFile(scene, data, size);
    } else {
        rl::fuzz::writeFile(prefab, data, size);
        std::ofstream(scene, std::ios::trunc) << R"({"name": "Fuzzed", "objects": [{"prefab": ")" << kPrefab << R"("}]})";
    }

    // A fresh run each time, as the headless runner starts one.
    LevelLogic::resetForNewRun();
    PlayerValues::resetForNewRun();
    LevelLogic::intance.reset();
    ads::Advertising::instance().reset();
    rl::Random::seed(1);
    rl::Engine engine(rl::EngineOptions{.contentDir = contentCopy()});
    try {
        engine.loadSceneFile(scene);
    } catch (const rl::LoadError&) {
        return 0;  // refused with its line: what a bad file should get
    }
    for (int i = 0; i < kFrames && !engine.quitRequested(); ++i) engine.step(1.0f / 60.0f);
    return 0;
}
