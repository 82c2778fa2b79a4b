#pragma once
// A fresh engine on the game's content, with the level values as at program start, and small
// level scenes from tests/scenes/level.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "engine/base/random.h"
#include "engine/engine.h"
#include "game/level/LevelLogic.h"
#include "kits/advertising/advertising.h"

class LevelFixture : public ::testing::Test {
protected:
    // The game's advertising networks, each with every kind of advertisement ready.
    static void advertisementsReady() {
        ads::Advertising::instance().configureFromFolder(RIDGELINE_CONTENT_DIR);
        ads::Advertising::instance().makeEverythingReady();
    }
    static int interstitialsShown() { return ads::Advertising::instance().interstitialsShown(); }

    void SetUp() override {
        LevelLogic::resetForNewRun();
        rl::Random::seed(1);  // the same draws whatever ran before
        LevelLogic::intance.reset();
        ads::Advertising::instance().reset();
        engine_ = std::make_unique<rl::Engine>(rl::EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR});
    }
    void TearDown() override {
        engine_.reset();
        std::error_code ec;
        if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ec);
    }

    static std::filesystem::path scene(const std::string& file) { return std::filesystem::path(RIDGELINE_TEST_SCENES) / "level" / file; }

    void load(const std::string& file) { engine_->loadSceneFile(scene(file)); }

    // The level-hub scene under another scene name (and objective list, if given).
    void loadAs(const std::string& sceneName, const std::string& objectives = "[]") {
        std::ifstream in(scene("hub.json"));
        std::stringstream text;
        text << in.rdbuf();
        std::string s = std::regex_replace(text.str(), std::regex("\"Level1\\.3\""), "\"" + sceneName + "\"");
        s = std::regex_replace(s, std::regex("\"levelObjective\": \\[\\]"), "\"levelObjective\": " + objectives);
        if (scratch_.empty()) {
            scratch_ = std::filesystem::temp_directory_path() /
                       ("ridgeline-level-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
            std::filesystem::create_directories(scratch_);
        }
        const auto file = scratch_ / (sceneName + ".json");
        std::ofstream(file) << s;
        engine_->loadSceneFile(file);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->step(1.0f / 60);
    }
    void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }

    rl::Engine& engine() { return *engine_; }
    LevelLogic& hub() { return *LevelLogic::intance; }
    // Whether the object at `path` is shown (active in the hierarchy); lookups skip hidden ones.
    bool shown(const std::string& path) {
        bool active = false;
        engine_->scene().forEachObject([&](rl::SceneObject& o) {
            if (o.root()->name() + "/" + o.name() == path || o.name() == path) active = o.activeInHierarchy();
        });
        return active;
    }
    int pref(const std::string& key) { return engine_->preferences().getInt(key, -1); }

private:
    std::unique_ptr<rl::Engine> engine_;
    std::filesystem::path scratch_;
};
