#pragma once
// A fresh engine per test with helpers that build small levels in code (a ground, walls,
// platforms) and place navigation agents on them.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "engine/engine.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

namespace rl::test {

inline constexpr float kFrame = 1.0f / 60;

inline std::string str(Vec3 v) {
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}

// Distance on the ground plane: the mesh's own height is not what these tests are about.
inline float flatDistance(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

inline ::testing::AssertionResult nearFlat(Vec3 actual, Vec3 expected, float eps) {
    if (flatDistance(actual, expected) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << str(actual) << " is not within " << eps << " of " << str(expected)
                                         << " on the ground plane";
}

class NavigationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Navigation::settings = NavMeshSettings{};
        engine_ = std::make_unique<Engine>(options());
    }
    virtual EngineOptions options() const { return {.contentDir = RIDGELINE_CONTENT_DIR}; }
    // A new engine with an empty scene, for the next row of a table.
    void restart() {
        engine_.reset();
        SetUp();
    }
    void TearDown() override { engine_.reset(); }

    Engine& engine() { return *engine_; }
    Scene& scene() { return engine_->scene(); }
    Navigation& nav() { return engine_->system<Navigation>(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->step(kFrame);
    }
    // Steps frames until `done` holds or `seconds` of game time have passed; the frames taken.
    template <class F>
    int runUntil(F&& done, float seconds) {
        const int limit = static_cast<int>(seconds / kFrame);
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            engine_->step(kFrame);
        }
        return done() ? limit : -1;
    }

    SceneObject& make(const std::string& name, Vec3 position = kZero3) {
        SceneObject& o = scene().createObject(Name(name));
        o.setPosition(position);
        return o;
    }
    // A box collider whose centre is at `position`.
    BoxCollider& box(const std::string& name, Vec3 position, Vec3 size) {
        auto& b = make(name, position).addComponent<BoxCollider>();
        b.size = size;
        return b;
    }
    // A ground slab `size` wide and deep, one unit thick, its top at height `top`.
    BoxCollider& ground(Vec3 centre = kZero3, Vec2 size = {40, 40}, float top = 0, const std::string& name = "Ground") {
        return box(name, {centre.x, top - 0.5f, centre.z}, {size.x, 1, size.y});
    }
    NavMeshAgent& agent(Vec3 feet, const std::string& name = "Walker") { return make(name, feet).addComponent<NavMeshAgent>(); }

    std::unique_ptr<Engine> engine_;
};

}  // namespace rl::test
