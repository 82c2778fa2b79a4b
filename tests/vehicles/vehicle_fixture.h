#pragma once
// A fresh engine per test with one of the vehicle scenes (tests/scenes/vehicles/): a flat
// yard, a wall ahead, a stadium circuit. The car is "Car", 1,200 kg, top speed 20.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "kits/vehicles/car_controller.h"

namespace rl::test {

inline std::string str(Vec3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

class VehicleFixture : public ::testing::Test {
protected:
    void SetUp() override { engine_ = std::make_unique<Engine>(EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR}); }
    void TearDown() override { engine_.reset(); }

    void load(const std::string& scene) {
        engine_->loadSceneFile(std::filesystem::path(RIDGELINE_TEST_SCENES) / "vehicles" / (scene + ".json"));
        engine_->step(1.0f / 60);  // the scene's objects start
    }
    Engine& engine() { return *engine_; }
    SceneObject& carObject() { return *engine_->scene().find("Car"); }
    vehicles::CarController& car() { return *carObject().getComponent<vehicles::CarController>(); }
    Rigidbody& body() { return *carObject().getComponent<Rigidbody>(); }

    // Frames of `dt` for `seconds`, the driver's inputs given every frame.
    template <class Each> void drive(float seconds, float dt, Each each) {
        const int n = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < n; ++i) {
            each();
            engine_->step(dt);
        }
    }
    void drive(float seconds, float steer, float accel, float footbrake, float handbrake = 0, float dt = 1.0f / 60) {
        drive(seconds, dt, [&] { car().Move(steer, accel, footbrake, handbrake); });
    }

private:
    std::unique_ptr<Engine> engine_;
};

}  // namespace rl::test
