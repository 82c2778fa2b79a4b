/*
 * Steps a PatrolLoop by hand through its walking and waiting states. arrive draws a stay and
 * waits, countDown wears it down by frame times, moveOn walks to the next point, and restart
 * returns to the first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/random.h"
#include "game/enemies/patrol_loop.h"

namespace {

enum class Walk { MovingToNextPatrolPoint, WaitingForNextMove };

TEST(PatrolLoop, TheStayEndsOnlyOnceItIsBelowZero) {
    struct Case {
        float stay, dt;
        int frames;  // frames of countdown until the stay is over
    };
    // Quarters and eighths are exact in binary, so these stays really do reach 0, and 0 still
    // counts as waiting.
    for (const Case& c : std::vector<Case>{{0.5f, 0.25f, 3},  // 0.25, exactly 0, below
                                           {0.5f, 0.125f, 5},
                                           {0.6f, 0.25f, 3},  // never exactly 0
                                           {0, 0.25f, 1},
                                           {0.5f, 1, 1}}) {
        SCOPED_TRACE(::testing::Message() << "stay " << c.stay << " by " << c.dt);
        PatrolLoop<Walk> loop;
        loop.arrive(c.stay, c.stay);
        // The countDown call that ends the stay is a frame too; the limit of 100 stops a stay that
        // never ends.
        int frames = 1;
        while (!loop.countDown(c.dt) && frames < 100) {
            EXPECT_TRUE(loop.waiting());
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
    }
}

TEST(PatrolLoop, MovingOnWalksToTheNextPointAndWrapsAfterTheLast) {
    struct Case {
        int points;
        std::vector<int> indices;  // after each move
    };
    // After the last index comes 0 again; with no points at all the index stays 0.
    for (const Case& c : std::vector<Case>{{3, {1, 2, 0, 1}}, {1, {0, 0}}, {0, {0}}}) {
        SCOPED_TRACE(::testing::Message() << c.points << " points");
        PatrolLoop<Walk> loop;
        loop.restart();
        for (int expected : c.indices) {
            loop.arrive(1, 1);
            loop.moveOn(c.points);
            EXPECT_EQ(loop.pointIndex(), expected);
            EXPECT_EQ(loop.state(), Walk::MovingToNextPatrolPoint);
        }
    }
}

TEST(PatrolLoop, ArrivalDrawsOneStayFromTheGamesRandomNumbersInItsRange) {
    rl::Random::seed(11);
    // A second stream with the same seed foretells the draws; equal next values prove that arrive
    // took just one.
    rl::RandomStream same(11);
    PatrolLoop<Walk> loop;
    loop.arrive(2, 5);
    EXPECT_EQ(loop.state(), Walk::WaitingForNextMove);
    EXPECT_EQ(loop.stay(), same.range(2.0f, 5.0f));
    EXPECT_EQ(rl::Random::value(), same.value());  // one draw, no more
}

TEST(PatrolLoop, ARestartWalksToTheFirstPointWithNoStay) {
    PatrolLoop<Walk> loop;
    loop.arrive(1, 1);
    loop.moveOn(4);
    loop.arrive(1, 1);
    loop.restart();
    EXPECT_EQ(loop.state(), Walk::MovingToNextPatrolPoint);
    EXPECT_EQ(loop.pointIndex(), 0);
    EXPECT_LT(loop.stay(), 0);
}

}  // namespace
