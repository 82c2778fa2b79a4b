#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/enemies/shot_cadence.h"

namespace {

TEST(ShotCadence, AShotGoesOffOnlyOnceTheClockIsPastTheLastShotsGap) {
    struct Case {
        const char* what;
        float gap;
        std::vector<std::pair<float, bool>> frames;  // game time, whether a shot goes off
    };
    const std::vector<Case> cases = {
        // Not at 0 itself; then not again until past the gap, and not on its end.
        {"a gap",
         0.25f,
         {{0, false}, {0.125f, true}, {0.25f, false}, {0.375f, false}, {0.5f, true}, {0.75f, false}, {0.875f, true}}},
        // The tower soldier's: a shot on every frame the clock moves, none while it stands still.
        {"no gap", 0, {{0.5f, true}, {0.5f, false}, {0.625f, true}, {0.75f, true}}},
    };
    for (const Case& c : cases) {
        ShotCadence shots(c.gap);
        for (auto [now, fires] : c.frames) EXPECT_EQ(shots.fire(now), fires) << c.what << " at " << now;
    }
}

}  // namespace
