/*
 * Gives engine tests a running engine and the means to drive and observe it. EngineFixture builds
 * an Engine before each test and destroys it afterwards; frames() and stepUntil() advance it by a
 * fixed time per frame, so results do not depend on the speed of the machine. Components report
 * through note() into one shared trace, which the fixture empties around each test and tests read
 * back with traced(). The remaining helpers count captured log lines and turn values into readable
 * failure messages.
 */
#pragma once
// A fresh engine per test on the small content folder tests/scenes/engine/content, a trace that
// test components write their hooks into, and helpers to step frames and read the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "engine/scene/scene.h"

namespace rl::test {

inline constexpr float kFrame = 1.0f / 60;

// What happened, in order: "Object.hook" entries written by the test components.
inline std::vector<std::string>& trace() {
    // A static inside an inline function is a single object across all source files that include
    // this header, so components and tests see the same list.
    static std::vector<std::string> t;
    return t;
}
inline void note(std::string entry) { trace().push_back(std::move(entry)); }
inline void note(const Component& c, std::string_view what) { note(c.object().name() + "." + std::string(what)); }

// The entries of the trace that start with `prefix`, in order.
inline std::vector<std::string> traced(std::string_view prefix) {
    std::vector<std::string> out;
    // Matches at the start only, so "Box." picks the entries of Box but not those of BigBox.
    for (const auto& e : trace())
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

inline std::filesystem::path testScenes() { return RIDGELINE_TEST_SCENES; }
inline std::filesystem::path engineScenes() { return testScenes() / "engine"; }
inline std::filesystem::path engineContent() { return engineScenes() / "content"; }

// With the default empty fragment each line matches, so the result is the number of lines at
// exactly that level.
inline int linesAt(const LogCapture& log, LogLevel level, std::string_view fragment = {}) {
    return static_cast<int>(std::count_if(log.lines().begin(), log.lines().end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(fragment) != std::string::npos;
    }));
}

inline std::string dump(const LogCapture& log) {
    std::ostringstream s;
    for (const auto& l : log.lines()) s << "  [" << logLevelName(l.level) << "] " << l.text << "\n";
    return s.str();
}

inline std::string str(Vec3 v) {
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}

inline ::testing::AssertionResult near(Vec3 actual, Vec3 expected, float eps = 1e-4f) {
    if (approxEqual(actual, expected, eps)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << str(actual) << " is not within " << eps << " of " << str(expected);
}

inline ::testing::AssertionResult sameRot(Quat actual, Quat expected, float epsDegrees = 1e-2f) {
    if (sameRotation(actual, expected, epsDegrees)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << angle(actual, expected) << " degrees";
}

inline std::string dump(const std::vector<std::string>& entries) {
    std::ostringstream s;
    for (const auto& e : entries) s << e << " ";
    return s.str();
}

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        trace().clear();
        // options() is virtual and called here, not in a constructor, so that a derived fixture's
        // override takes effect.
        engine_ = std::make_unique<Engine>(options());
    }
    void TearDown() override {
        // The engine goes first: whatever components note while it is torn down is then cleared
        // with the rest.
        engine_.reset();
        trace().clear();
    }
    virtual EngineOptions options() const { return {.contentDir = engineContent()}; }

    Engine& engine() { return *engine_; }
    Scene& scene() { return engine_->scene(); }
    GameClock& clock() { return engine_->clock(); }

    void frames(int n, float seconds = kFrame) {
        for (int i = 0; i < n; ++i) engine_->step(seconds);
    }
    SceneObject& make(const std::string& name, SceneObject* parent = nullptr) { return scene().createObject(Name(name), parent); }

    // Steps frames until `done()` holds; the number of frames run, or -1 after `limit` frames.
    template <class F> int stepUntil(F&& done, int limit, float seconds = kFrame) {
        // The condition is tested after each step and not before the first, so the smallest result
        // is 1 even if it already held.
        for (int i = 1; i <= limit; ++i) {
            engine_->step(seconds);
            if (done()) return i;
        }
        return -1;
    }

    std::unique_ptr<Engine> engine_;
};

}  // namespace rl::test
