#pragma once
// An engine on the small front-end content folder (tests/scenes/flow/content: the intro, the
// splash, the menu, the level select and three levels, with "Level1.4" listed but not built),
// the game's advertising networks with nothing ready, and fresh level values.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "game/level/LevelLogic.h"
#include "kits/advertising/advertising.h"

class FlowFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;
    static inline const std::filesystem::path kContent = std::filesystem::path(RIDGELINE_TEST_SCENES) / "flow" / "content";

    void SetUp() override {
        LevelLogic::resetForNewRun();
        LevelLogic::intance.reset();
        ads().reset();
        engine_ = std::make_unique<rl::Engine>(rl::EngineOptions{.contentDir = kContent});
        ads().configureFromFolder(RIDGELINE_CONTENT_DIR);
    }
    void TearDown() override {
        engine_.reset();
        ads().reset();
        LevelLogic::resetForNewRun();
    }
    static ads::Advertising& ads() { return ads::Advertising::instance(); }
    void load(const char* scene) {
        engine_->loadScene(scene);
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->step(kFrame);
    }
    std::string scene() { return engine_->scene().name(); }
    rl::SceneObject* find(const std::string& path) { return engine_->scene().find(path); }

    std::unique_ptr<rl::Engine> engine_;
};
