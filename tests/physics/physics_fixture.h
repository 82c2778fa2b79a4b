#pragma once
// A fresh engine per test on the game's content folder, with helpers that build small
// physics scenes in code: boxes, spheres, a floor, a capsule walker.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

namespace rl::test {

inline constexpr float kFrame = 1.0f / 60;
inline constexpr float kFixed = 0.02f;

inline std::string str(Vec3 v) {
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}

inline ::testing::AssertionResult near(Vec3 actual, Vec3 expected, float eps) {
    if (glm::length(actual - expected) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << str(actual) << " is not within " << eps << " of " << str(expected);
}

class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override { engine_ = std::make_unique<Engine>(EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR}); }
    void TearDown() override { engine_.reset(); }

    Engine& engine() { return *engine_; }
    Scene& scene() { return engine_->scene(); }
    PhysicsWorld& world() { return engine_->system<PhysicsWorld>(); }

    void frames(int n, float seconds = kFrame) {
        for (int i = 0; i < n; ++i) engine_->step(seconds);
    }
    // Whole fixed steps: frames of exactly one fixed step each.
    void steps(int n) { frames(n, kFixed); }

    SceneObject& make(const std::string& name, Vec3 position = kZero3, SceneObject* parent = nullptr) {
        SceneObject& o = scene().createObject(Name(name), parent);
        o.setPosition(position);
        return o;
    }
    BoxCollider& box(const std::string& name, Vec3 position, Vec3 size = kOne3, int layer = 0) {
        SceneObject& o = make(name, position);
        o.setLayer(layer);
        auto& b = o.addComponent<BoxCollider>();
        b.size = size;
        return b;
    }
    SphereCollider& sphere(const std::string& name, Vec3 position, float radius = 0.5f) {
        auto& s = make(name, position).addComponent<SphereCollider>();
        s.radius = radius;
        return s;
    }
    // A 40 × 1 × 40 floor whose top is at y = 0.
    BoxCollider& floor() { return box("Floor", {0, -0.5f, 0}, {40, 1, 40}); }
    // A falling body: a box or sphere collider with a rigid body.
    Rigidbody& body(const std::string& name, Vec3 position, float mass = 1) {
        SceneObject& o = make(name, position);
        o.addComponent<SphereCollider>().radius = 0.5f;
        auto& rb = o.addComponent<Rigidbody>();
        rb.mass = mass;
        return rb;
    }
    // An upright capsule of height 2 and radius 0.5 whose feet are at the object's position.
    CharacterController& capsule(const std::string& name, Vec3 feet) {
        auto& cc = make(name, feet).addComponent<CharacterController>();
        cc.center = {0, 1, 0};
        cc.height = 2;
        cc.radius = 0.5f;
        return cc;
    }

    std::unique_ptr<Engine> engine_;
};

}  // namespace rl::test
