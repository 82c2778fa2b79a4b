#pragma once
// A fresh engine per test on the game's own content folder (its sound catalogue), clips made
// to measure, and helpers to step frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "engine/sound/audio.h"

namespace rl::test {

inline constexpr float kFrame = 1.0f / 60;

inline std::filesystem::path mediaScenes() { return std::filesystem::path(RIDGELINE_TEST_SCENES) / "media"; }

// A clip of the given length that no catalogue holds: lengths tests can count frames against.
inline AudioClipRef madeClip(float seconds, std::string name = "made") {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->length = seconds;
    return clip;
}

class MediaFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Process-wide listener state: every test starts from the defaults.
        AudioListener::setVolume(1);
        AudioListener::setPaused(false);
        engine_ = std::make_unique<Engine>(EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR});
    }
    void TearDown() override {
        engine_.reset();
        AudioListener::setVolume(1);
        AudioListener::setPaused(false);
    }

    Engine& engine() { return *engine_; }
    Scene& scene() { return engine_->scene(); }
    GameClock& clock() { return engine_->clock(); }
    void frames(int n, float seconds = kFrame) {
        for (int i = 0; i < n; ++i) engine_->step(seconds);
    }
    SceneObject& make(const std::string& name, SceneObject* parent = nullptr) { return scene().createObject(Name(name), parent); }

    // A live source on a new object, holding `clip`.
    AudioSource& source(AudioClipRef clip = nullptr, const std::string& name = "Speaker") {
        AudioSource& s = make(name).addComponent<AudioSource>();
        s.clip = std::move(clip);
        return s;
    }

    std::unique_ptr<Engine> engine_;
};

}  // namespace rl::test
