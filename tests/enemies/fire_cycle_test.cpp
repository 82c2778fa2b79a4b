/*
 * Drives a FireCycle by hand, passing clock values in as arguments, to pin when a cycle may start,
 * what a start does to the hold and the next start time, and what begin reports about the hold it
 * found.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/enemies/fire_cycle.h"

namespace {

TEST(FireCycle, StartsOnlyOnceTheClockIsStrictlyPastItsStart) {
    struct Case {
        float start, now;
        bool due;
    };
    for (const Case& c : std::vector<Case>{{0, 0, false},
                                           {0, 1.0f / 60, true},
                                           {2, 1.99f, false},
                                           {2, 2, false},  // a frame landing on the start waits
                                           {2, std::nextafter(2.0f, 3.0f), true}}) {
        FireCycle cycle(4, 2.5f);
        cycle.firstStartAt(c.start);
        EXPECT_EQ(cycle.due(c.now), c.due) << "start " << c.start << ", now " << c.now;
    }
}

TEST(FireCycle, AStartHoldsFireAndSetsTheNextStartOnePeriodLater) {
    // The period counts from the moment of begin: 0.5 + 8 = 8.5, and 8.5 itself is still too
    // early.
    FireCycle cycle(8, 3);
    ASSERT_TRUE(cycle.due(0.5f));
    cycle.begin(0.5f);
    EXPECT_TRUE(cycle.held());
    EXPECT_FLOAT_EQ(cycle.nextStart(), 8.5f);
    EXPECT_FALSE(cycle.due(8.5f));
    EXPECT_TRUE(cycle.due(8.6f));
    EXPECT_FLOAT_EQ(cycle.rest(), 3);
}

TEST(FireCycle, AStartTellsWhetherFireWasStillHeldFromBefore) {
    struct Case {
        const char* what;
        void (*before)(FireCycle&);
        bool wasResting;
    };
    const std::vector<Case> cases = {
        {"a fresh cycle", [](FireCycle&) {}, false},
        {"held by name", [](FireCycle& c) { c.hold(); }, true},
        {"a rest that was released", [](FireCycle& c) { c.begin(1), c.release(); }, false},
        {"a rest that outlasted its cycle", [](FireCycle& c) { c.begin(1); }, true},
        {"released after a hold", [](FireCycle& c) { c.hold(), c.release(); }, false},
    };
    for (const Case& c : cases) {
        FireCycle cycle(8, 3);
        c.before(cycle);
        // begin has to read the old hold before it sets its own. A hold has no expiry: the rest of
        // 3 begun at 1 still counts as held at 20, because nothing released it.
        EXPECT_EQ(cycle.begin(20).wasResting, c.wasResting) << c.what;
        EXPECT_TRUE(cycle.held()) << c.what;
    }
}

}  // namespace
