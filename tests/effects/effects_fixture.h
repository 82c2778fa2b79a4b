#pragma once
// A fresh engine on the effects' own test content (tests/scenes/effects/content), with the
// level values as at program start and the random numbers seeded.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/base/random.h"
#include "engine/engine.h"
#include "engine/sound/audio.h"
#include "game/level/LevelLogic.h"

class EffectsFixture : public ::testing::Test {
protected:
    static inline const std::filesystem::path kScenes = std::filesystem::path(RIDGELINE_TEST_SCENES) / "effects";
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override {
        LevelLogic::resetForNewRun();
        LevelLogic::intance.reset();
        rl::Random::seed(11);
        engine_ = std::make_unique<rl::Engine>(rl::EngineOptions{.contentDir = kScenes / "content"});
    }
    void TearDown() override {
        engine_.reset();
        LevelLogic::resetForNewRun();
        rl::AudioListener::setVolume(1);
    }

    void load(const std::string& file) { engine_->loadSceneFile(kScenes / file); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->step(kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }
    float now() { return engine_->clock().time(); }

    rl::Engine& engine() { return *engine_; }
    rl::Scene& scene() { return engine_->scene(); }

    // The active object at `path`; a test cannot go on without it.
    rl::SceneObject& obj(const std::string& path) {
        rl::SceneObject* o = scene().find(path);
        if (!o) throw std::runtime_error("no active object " + path);
        return *o;
    }
    bool exists(const std::string& path) { return scene().find(path) != nullptr; }
    // Objects of the scene (active or not) with exactly this name.
    int countNamed(const std::string& name) {
        int n = 0;
        scene().forEachObject([&](rl::SceneObject& o) { n += o.name() == name ? 1 : 0; });
        return n;
    }
    template <class F> void forEachNamed(const std::string& name, F&& f) {
        scene().forEachObject([&](rl::SceneObject& o) {
            if (o.name() == name) f(o);
        });
    }
    rl::SceneObject& spawn(const std::string& prefab, rl::Vec3 at = rl::Vec3(0.0f)) {
        return scene().instantiate(*engine_->content().prefab(prefab), at, rl::kIdentity);
    }
    int pointVoices() { return rl::AudioSystem::current()->pointVoices(); }

private:
    std::unique_ptr<rl::Engine> engine_;
};
