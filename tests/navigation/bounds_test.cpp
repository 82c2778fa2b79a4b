// The build's bound: a level too large to voxelise in reasonable time, or colliders out where
// no float keeps its centimetres, gets no mesh and one line saying why, instead of minutes of
// work (or a float-to-int conversion of a number no int holds).
#include "engine/base/log.h"
#include "navigation_fixture.h"

namespace rl::test {
namespace {

class NavigationBounds : public NavigationFixture {};

TEST_F(NavigationBounds, ALevelBeyondTheLimitGetsNoMeshAndSaysWhy) {
    struct Case {
        Vec3 size;
        const char* line;  // part of the error line; null: the mesh is built
    };
    const Case cases[] = {
        {{1220, 1, 24020}, "the level is 1220 m x 24020 m, 325.6 million cells of 0.3 m, over the limit of 16.8 million"},
        {{1e19f, 1, 40}, "the level's colliders reach 5e+18 m from the origin, beyond the limit of 1e+06 m"},
        {{40, 1, 40}, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line ? k.line : "a small ground");
        restart();
        box("Ground", {0, -0.5f, 0}, k.size);
        LogCapture log(LogLevel::Error);
        nav().rebuild();
        EXPECT_EQ(nav().hasMesh(), k.line == nullptr);
        if (k.line) EXPECT_TRUE(log.contains(k.line)) << (log.lines().empty() ? "no line" : log.lines()[0].text);
        else EXPECT_TRUE(log.lines().empty());
    }
}

}  // namespace
}  // namespace rl::test
