// A demo recorded the way the window records it (each frame its own time, input written
// between frames, a lost focus pausing the level, a phone-shaped screen) replays headless.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/headless.h"
#include "engine/base/random.h"
#include "engine/input/input_names.h"
#include "engine/interface/screen.h"
#include "game/level/UIGamePlay.h"

namespace {

// The window's weapon switch (mouse wheel, Q): a message to the player past the input layer.
struct WindowSwitch : rl::EngineSystem {
    rl::Engine* engine = nullptr;
    bool pending = false;
    void beforeFrameSteps() override {
        if (!pending) return;
        pending = false;
        engine->sendPlayerMessage("SwitchWeapon");
    }
};

std::filesystem::path scratch(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("ridgeline-demo-test-" + std::to_string(::getpid()) + "-" + name);
}

TEST(Demo, AWindowStyleRecordWithVaryingFrameTimesReplaysHeadless) {
    const std::filesystem::path file = scratch("window.jsonl");
    const std::string sceneFile = std::string(RIDGELINE_TEST_SCENES) + "/scenario/vehicle_and_tower.json";
    // The recording and the replay each start from this process as it is now, as two runs of
    // the program would from a fresh one (a level leaves its static values behind).
    const pid_t recording = fork();
    ASSERT_GE(recording, 0);
    if (recording == 0) {
        rl::Random::seed(7);
        rl::Screen::width = 1600;
        rl::Screen::height = 720;
        rl::Engine engine;
        demo::Recorder recorder(engine, file, demo::Header{7, std::nullopt, sceneFile, false});
        engine.addSystem(recorder);
        WindowSwitch weaponSwitch;
        weaponSwitch.engine = &engine;
        engine.addSystem(weaponSwitch);
        engine.loadSceneFile(sceneFile);
        // A window's clock: no two frames alike, and a stall now and then.
        const float dts[] = {0.016f, 0.017f, 0.0331f, 0.0159f, 0.1f, 0.0083f};
        for (int frame = 0; frame < 200; ++frame) {
            // The window writes what it read between frames.
            rl::Input& in = engine.input();
            in.setAxis(rl::inputs::Vertical, frame > 20 && frame < 120 ? 1.0f : 0.0f);
            in.setAxis(rl::inputs::MouseX, frame % 7 == 0 ? 12.5f + static_cast<float>(frame % 3) : 0.0f);
            in.setButton(rl::inputs::Fire1, frame > 60 && frame < 90);
            in.setPointer({static_cast<float>(frame), 300.0f}, frame % 50 < 3);
            weaponSwitch.pending = frame == 40 || frame == 130;
            if (frame == 150) {
                PauseShortcut::pauseActiveLevel();
                recorder.focusPaused();
            }
            engine.step(dts[frame % 6]);
            recorder.frameDone();
        }
        _exit(recorder.finish() ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(recording, &status, 0), recording);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::ifstream in(file);
    std::string header, first;
    std::getline(in, header);
    std::getline(in, first);
    EXPECT_NE(first.find("\"s\":[1600,720]"), std::string::npos) << first;
    std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(rest.find("\"m\":[\"SwitchWeapon\"]"), std::string::npos);

    RunOptions options;
    options.replay = file;
    const pid_t replaying = fork();
    ASSERT_GE(replaying, 0);
    if (replaying == 0) {
        const int replayed = runReplay(options);
        // The replay puts the screen the recording had.
        _exit(replayed == 0 && rl::Screen::width == 1600 ? 0 : 1);
    }
    ASSERT_EQ(waitpid(replaying, &status, 0), replaying);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the replay differs from the recording";
    std::filesystem::remove(file);
}

TEST(Demo, TheStateHashFollowsTheStateNotWhereItLivesInMemory) {
    const std::string sceneFile = std::string(RIDGELINE_TEST_SCENES) + "/scenario/vehicle_and_tower.json";
    demo::StateHash hashes[2];
    std::vector<std::unique_ptr<char[]>> ballast;  // the second engine's objects live elsewhere
    for (int run = 0; run < 2; ++run) {
        for (int i = 0; i < 1000 * run; ++i) ballast.push_back(std::make_unique<char[]>(static_cast<std::size_t>(i % 97 + 1)));
        rl::Random::seed(1);
        rl::Engine engine;
        engine.loadSceneFile(sceneFile);
        for (int i = 0; i < 30; ++i) engine.step(1.0f / 60);
        hashes[run] = demo::hashState(engine);
        if (run == 1) {
            EXPECT_EQ(hashes[1].all, hashes[0].all);
            // One bit of one position: the hash and the parts of that object and what it carries change, no other.
            rl::SceneObject* jeep = engine.scene().find("LandRover");
            ASSERT_NE(jeep, nullptr);
            rl::Vec3 p = jeep->position();
            p.x = std::nextafter(p.x, 1e9f);
            jeep->setPosition(p);
            const demo::StateHash moved = demo::hashState(engine);
            EXPECT_NE(moved.all, hashes[0].all);
            ASSERT_EQ(moved.parts.size(), hashes[0].parts.size());
            for (std::size_t i = 0; i < moved.parts.size(); ++i) {
                const bool changed = moved.parts[i].second != hashes[0].parts[i].second;
                if (moved.parts[i].first == "LandRover") EXPECT_TRUE(changed);
                else if (changed) EXPECT_EQ(moved.parts[i].first.rfind("LandRover/", 0), 0u) << moved.parts[i].first;
            }
        }
    }
}

}  // namespace
