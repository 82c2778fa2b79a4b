// Navigation agents: walking to a destination and stopping there, going round walls, top
// speed, halting, islands, turning, warping, and leaving the crowd.
#include <filesystem>

#include "navigation_fixture.h"

namespace rl::test {
namespace {

std::filesystem::path navigationScenes() { return std::filesystem::path(RIDGELINE_TEST_SCENES) / "navigation"; }

// Tests place ground, walls and agents first and then call build(), since the mesh is made from
// what stands in the scene at that moment. Agents created earlier join once it exists.
class AgentTest : public NavigationFixture {
protected:
    // A failed assertion leaves this function but not the test that called it, so later checks may
    // fail as well.
    void build() {
        nav().rebuild();
        ASSERT_TRUE(nav().hasMesh());
    }
    // Frames until the agent has no path left, at most `seconds`; the seconds taken, or -1.
    float walk(NavMeshAgent& a, float seconds) {
        // An agent that was given no destination has no path either and would count as arrived at
        // once, so callers assert setDestination first.
        const int n = runUntil([&] { return !a.hasPath(); }, seconds);
        return n < 0 ? -1.0f : static_cast<float>(n) * kFrame;
    }
    // The heading in degrees about the vertical axis; 90 faces along +X.
    static float yawOf(const SceneObject& o) { return o.eulerAngles().y; }
};

TEST_F(AgentTest, WalksToItsDestinationAndStopsWithinItsStoppingDistance) {
    struct Case {
        float speed, acceleration, stoppingDistance;
    };
    // Braking from speed v takes v * v / (2 * acceleration): 7 at 8 needs about 3.1 units, and 10
    // at 4 needs 12.5. With as much again to gain speed, that last agent has no room to reach 10
    // on a way of 20.9 units and has to brake in time all the same.
    const Case cases[] = {{3.5f, 8, 0}, {3.5f, 8, 1}, {7, 8, 0}, {7, 8, 3}, {2, 50, 0.3f}, {10, 4, 0.5f}};
    const Vec3 start{-10, 0, -2}, goal{10, 0, 4};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", acceleration " << c.acceleration << ", stopping "
                                        << c.stoppingDistance);
        // Each case starts from a fresh scene, so no agent or mesh is left over from the one
        // before.
        restart();
        ground();
        NavMeshAgent& a = agent(start);
        a.speed = c.speed;
        a.acceleration = c.acceleration;
        a.stoppingDistance = c.stoppingDistance;
        build();
        ASSERT_TRUE(a.setDestination(goal));
        // How far it ever got along the line to the goal (it never overshoots), and the largest
        // change of speed in a frame (it brakes to a stop at its acceleration, not dead).
        const Vec3 along = glm::normalize(goal - start);
        // furthest starts at minus infinity so that the first sample replaces it, whatever its
        // sign.
        float furthest = -kInfinity, lastSpeed = 0, jolt = 0;
        // The condition also does the measuring, since it is run between frames. A negative result
        // means the 30 seconds ran out.
        ASSERT_GE(runUntil(
                      [&] {
                          furthest = std::max(furthest, glm::dot(a.object().position() - start, along));
                          const float speedNow = glm::length(a.velocity());
                          jolt = std::max(jolt, std::fabs(speedNow - lastSpeed));
                          lastSpeed = speedNow;
                          return !a.hasPath();
                      },
                      30),
                  0);
        // Progress is measured along the straight line, so a stop past the goal shows even if the
        // agent came back afterwards.
        EXPECT_LE(furthest, distance(start, goal) - c.stoppingDistance + NavMeshAgent::kArrivalDistance + 0.01f);
        // One frame's worth of acceleration with a little slack: for 8 that is 8 / 60 = 0.133, and
        // 0.16 is allowed.
        EXPECT_LE(jolt, c.acceleration * kFrame * 1.05f + 0.02f);
        frames(3);  // the last of its speed
        EXPECT_EQ(a.velocity(), kZero3);
        const Vec3 stop = a.object().position();
        const float d = flatDistance(stop, goal);
        EXPECT_LE(d, std::max(c.stoppingDistance, NavMeshAgent::kArrivalDistance) + 0.01f);
        EXPECT_GE(d, c.stoppingDistance - 0.25f);  // not long before it
        // The mesh's heights come in steps of a cell, so the agent may stand up to one cell off
        // the true ground.
        EXPECT_NEAR(stop.y, 0.0f, Navigation::settings.cellHeight);
        EXPECT_LE(a.remainingDistance(), std::max(c.stoppingDistance, NavMeshAgent::kArrivalDistance) + 0.01f);
        // Another second, to show that it rests there and does not creep on or get pushed about.
        frames(60);
        EXPECT_TRUE(nearFlat(a.object().position(), stop, 1e-4f));
    }
}

TEST_F(AgentTest, GoesRoundAWallAndNeverThroughIt) {
    struct Case {
        Vec3 from, to;
    };
    // Both directions across the wall, and a start one unit from its face, where the straight way
    // of 3.6 is blocked at once and either detour is about 13 long.
    const Case cases[] = {{{-8, 0, 0}, {8, 0, 0}}, {{8, 0, 3}, {-8, 0, -3}}, {{-1.5f, 0, -1}, {1.5f, 0, 1}}};
    // The wall: x from -0.5 to 0.5, z from -6 to 6, three high.
    const Vec3 wallMin{-0.5f, 0, -6}, wallMax{0.5f, 3, 6};
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.from) + " -> " + str(c.to));
        restart();
        ground();
        // A box takes its centre and full size, here (0, 1.5, 0) and (1, 3, 12).
        box("Wall", (wallMin + wallMax) * 0.5f, wallMax - wallMin);
        NavMeshAgent& a = agent(c.from);
        a.speed = 5;
        build();
        ASSERT_TRUE(a.setDestination(c.to));
        frames(1);
        // The way round the wall's end is much longer than the straight line.
        EXPECT_GT(a.remainingDistance(), distance(c.from, c.to) + 2);
        float closest = kInfinity;  // to the wall's footprint
        for (int i = 0; i < 60 * 15 && a.hasPath(); ++i) {
            frames(1);
            const Vec3 p = a.object().position();
            // On each axis, how far the agent is beyond the nearer face, negative between the two
            // faces. At x 2, z 8 this gives (1.5, 2), and the gap is 2.5; at x 2, z 1 the negative
            // z part is cut to 0, and the gap is 1.5.
            const Vec2 outside = glm::max(Vec2(wallMin.x - p.x, wallMin.z - p.z), Vec2(p.x - wallMax.x, p.z - wallMax.z));
            const float gap = glm::length(glm::max(outside, Vec2(0.0f)));
            // A gap of 0 means on or within the footprint. Checked after each frame, since an
            // agent that cut through would look fine at the end.
            ASSERT_FALSE(gap == 0) << "inside the wall at " << str(p) << " after " << i + 1 << " frames";
            closest = std::min(closest, gap);
        }
        // The loop also ends when its 15 seconds are up; this tells the two endings apart.
        EXPECT_FALSE(a.hasPath());
        EXPECT_TRUE(nearFlat(a.object().position(), c.to, NavMeshAgent::kArrivalDistance + 0.01f));
        // It keeps about its radius clear of the wall.
        EXPECT_GT(closest, a.radius * 0.5f);
    }
}

TEST_F(AgentTest, RemainingDistanceIsTheLengthOfThePathLeft) {
    // A slalom: four walls at x = -9, -3, 3, 9, open alternately at the far and the near side,
    // so the path has more corners than the crowd steers by at once.
    ground({0, 0, 0}, {40, 20});
    // Walls 15 long on ground 20 deep: with the centre at z -2.5 a wall spans -10 to 5, with 2.5
    // it spans -5 to 10. Each leaves a gap of 5 at one side, and the sides alternate.
    for (int i = 0; i < 4; ++i)
        box("Wall" + std::to_string(i), {-9.0f + 6.0f * static_cast<float>(i), 1.5f, i % 2 ? 2.5f : -2.5f}, {1, 3, 15});
    NavMeshAgent& a = agent({-15, 0, 0});
    a.speed = 6;
    build();
    const Vec3 goal{15, 0, 0};
    ASSERT_TRUE(a.setDestination(goal));
    frames(1);
    // Round each wall's end about 0.9 out from its corners: 7.8 + 4 × 1.8 + 3 × 12.5 + 7.8.
    const float atStart = a.remainingDistance();
    // Far above the straight 30 units, so a distance that ignored the corners, or counted just the
    // nearest few, would fail.
    EXPECT_NEAR(atStart, 60.3f, 1.5f);
    float travelled = 0, before = atStart;
    Vec3 last = a.object().position();
    for (int i = 0; i < 60 * 30 && a.hasPath(); ++i) {
        frames(1);
        travelled += flatDistance(a.object().position(), last);
        last = a.object().position();
        const float left = a.remainingDistance();
        // No path can be shorter than the straight line to its end.
        ASSERT_GE(left, flatDistance(last, goal) - 0.01f);
        ASSERT_LE(left, before + 0.01f) << "after " << i + 1 << " frames";  // it only shrinks
        // Turning round the walls' ends takes a little more than the shortest way.
        ASSERT_GE(travelled + left, atStart - 0.1f);
        ASSERT_LE(travelled + left, atStart * 1.2f);
        before = left;
    }
    EXPECT_FALSE(a.hasPath());
}

TEST_F(AgentTest, TakesAboutDistanceOverSpeedOnOpenGroundAndNeverGoesFaster) {
    // From x -12 to 12, along a straight line with nothing in the way.
    const float distanceToGo = 24;
    for (float speed : {2.0f, 3.5f, 6.0f}) {
        SCOPED_TRACE(testing::Message() << "speed " << speed);
        restart();
        ground({0, 0, 0}, {60, 20});
        NavMeshAgent& a = agent({-12, 0, 0});
        a.speed = speed;
        build();
        ASSERT_TRUE(a.setDestination({12, 0, 0}));
        float fastest = 0;
        int n = 0;
        // The 30 seconds are only a stop for the loop: the longest time allowed below is 16, so an
        // agent that does not arrive fails there.
        for (; n < 60 * 30 && a.hasPath(); ++n) {
            frames(1);
            fastest = std::max(fastest, glm::length(a.velocity()));
        }
        const float seconds = static_cast<float>(n) * kFrame;
        EXPECT_LE(fastest, speed + 1e-3f);
        // Starting from rest and braking at the end cost time, so distance over speed is the least
        // it can take. For speed 2 that is 12 seconds, with 12 * 1.25 + 1 = 16 allowed.
        EXPECT_GE(seconds, distanceToGo / speed);
        EXPECT_LE(seconds, distanceToGo / speed * 1.25f + 1.0f);
    }
}

TEST_F(AgentTest, HaltingStandsStillAndKeepsTheDestinationReleasingGoesOn) {
    ground();
    NavMeshAgent& a = agent({-10, 0, 0});
    build();
    const Vec3 goal{10, 0, 5};
    ASSERT_TRUE(a.setDestination(goal));
    // Read back from the agent, so that the comparison after the halt can be exact.
    const Vec3 destination = a.destination();
    frames(60);
    ASSERT_GT(glm::length(a.velocity()), 1);

    a.setStopped(true);
    // Gives the halt one frame to take hold before the resting place is recorded.
    frames(1);
    const Vec3 held = a.object().position();
    const float left = a.remainingDistance();
    for (int i = 0; i < 60; ++i) {
        frames(1);
        ASSERT_EQ(a.velocity(), kZero3);
    }
    EXPECT_TRUE(nearFlat(a.object().position(), held, 1e-4f));
    EXPECT_TRUE(a.isStopped());
    EXPECT_TRUE(a.hasPath());
    EXPECT_EQ(a.destination(), destination);
    EXPECT_NEAR(a.remainingDistance(), left, 0.05f);
    // Shows that the halt came in the middle of the walk; near the goal, standing still would
    // prove nothing.
    EXPECT_GT(left, 10);

    // No new destination is given: the agent has to go on with the one it kept.
    a.setStopped(false);
    EXPECT_GE(walk(a, 15), 0);
    EXPECT_TRUE(nearFlat(a.object().position(), goal, NavMeshAgent::kArrivalDistance + 0.01f));
}

// The other order from the test above: the halt comes first, and the destination is still
// accepted.
TEST_F(AgentTest, ADestinationSetWhileHaltedWaitsForTheRelease) {
    ground();
    NavMeshAgent& a = agent({-5, 0, 0});
    build();
    a.setStopped(true);
    ASSERT_TRUE(a.setDestination({5, 0, 0}));
    // A second in which the agent has a goal but may not move towards it.
    frames(60);
    EXPECT_TRUE(nearFlat(a.object().position(), {-5, 0, 0}, 1e-4f));
    a.setStopped(false);
    EXPECT_GE(walk(a, 10), 0);
    EXPECT_TRUE(nearFlat(a.object().position(), {5, 0, 0}, NavMeshAgent::kArrivalDistance + 0.01f));
}

TEST_F(AgentTest, ChangingTheSpeedAtRunTimeTakesEffect) {
    struct Case {
        float before, after;
    };
    // The last case drops the speed to 0, which has to bring the agent to rest without setStopped.
    const Case cases[] = {{3.5f, 7}, {7, 2}, {3.5f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " -> " << c.after);
        restart();
        // 110 units to go, far more than the 2.5 seconds of each case can cover, so braking for
        // the goal does not blur the speeds.
        ground({0, 0, 0}, {120, 10});
        NavMeshAgent& a = agent({-55, 0, 0});
        a.speed = c.before;
        // At 20 the largest change, from 7 to 2, takes a quarter of a second, well within the 60
        // frames allowed for it.
        a.acceleration = 20;
        build();
        ASSERT_TRUE(a.setDestination({55, 0, 0}));
        frames(60);
        EXPECT_NEAR(glm::length(a.velocity()), c.before, 0.05f);
        a.speed = c.after;
        frames(60);
        EXPECT_NEAR(glm::length(a.velocity()), c.after, 0.05f);
        const Vec3 p = a.object().position();
        frames(30);
        // Half a second at the new speed: 3.5 units for 7. This checks the ground covered and not
        // just the velocity reported.
        EXPECT_NEAR(flatDistance(a.object().position(), p), c.after * 0.5f, 0.05f);
    }
}

TEST_F(AgentTest, AnAgentOnAnIslandNeverLeavesItAndStopsAtTheNearestReachablePoint) {
    struct Case {
        const char* name;
        Vec3 start, target;
        // These are ground coordinates: the y of either vector is a z in the world.
        Vec2 islandMin, islandMax;  // x, z
        Vec3 edge;                  // the point of the island's edge nearest the target
    };
    // islands.json: the ground spans x from -10 to 10, the platform 12 to 20 (z -4 to 4).
    const Case cases[] = {
        {"platform to ground", {16, 0, 0}, {-5, 0, 0}, {12, -4}, {20, 4}, {12, 0, 0}},
        {"ground to platform", {-5, 0, 2}, {16, 0, 2}, {-10, -10}, {10, 10}, {10, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // The mesh is there as soon as the scene file is loaded, with no call to build().
        engine().loadSceneFile(navigationScenes() / "islands.json");
        ASSERT_TRUE(nav().hasMesh());
        NavMeshAgent& a = agent(c.start);
        a.speed = 6;
        ASSERT_TRUE(a.isOnNavMesh());
        // A target on the mesh but out of reach is accepted; the agent goes as near as its own
        // island allows.
        ASSERT_TRUE(a.setDestination(c.target));
        // Runs the full ten seconds, even after the path has ended, so a late slide over the edge
        // is caught as well.
        for (int i = 0; i < 60 * 10; ++i) {
            frames(1);
            const Vec3 p = a.object().position();
            ASSERT_TRUE(p.x >= c.islandMin.x && p.x <= c.islandMax.x && p.z >= c.islandMin.y && p.z <= c.islandMax.y)
                << "left its island: " << str(p) << " after " << i + 1 << " frames";
            ASSERT_NEAR(p.y, 0.0f, Navigation::settings.cellHeight);
        }
        // Stopping short of an unreachable target still counts as finished; otherwise code waiting
        // for hasPath to turn false would wait for good.
        EXPECT_FALSE(a.hasPath());
        EXPECT_EQ(a.velocity(), kZero3);
        // Where the mesh ends, inside the edge by about the agent's radius.
        Vec3 end;
        // Looks up where the mesh ends near the edge, as the mesh does not reach the edge itself.
        // The agent is then held to that point.
        ASSERT_TRUE(nav().nearestPoint(c.edge, &end, 1.5f));
        EXPECT_LT(flatDistance(end, c.edge), 1.0f);
        EXPECT_TRUE(nearFlat(a.object().position(), end, NavMeshAgent::kArrivalDistance + 0.01f));
    }
}

TEST_F(AgentTest, AStrandedAgentInALoadedSceneStaysOnItsPlatform) {
    engine().loadSceneFile(navigationScenes() / "islands.json");
    // This agent comes from the scene file and stands at (16, 0, 0) on the platform, so it joined
    // without a call from the test.
    auto* stranded = scene().find("Stranded")->getComponent<NavMeshAgent>();
    ASSERT_TRUE(stranded->isOnNavMesh());
    ASSERT_TRUE(stranded->setDestination({0, 0, 0}));
    frames(60 * 6);
    EXPECT_FALSE(stranded->hasPath());
    // The platform begins at x 12.
    EXPECT_GE(stranded->object().position().x, 12);
}

TEST_F(AgentTest, SettingTheDestinationEveryFrameWalksAsFastAsSettingItOnce) {
    // As patrol code does: the same point, every frame, until it is reached.
    ground();
    NavMeshAgent& a = agent({-10, 0, 0});
    a.speed = 4;
    build();
    const Vec3 goal{10, 0, 0};
    // The end is judged by distance and not by hasPath, because the destination is set again
    // before every check.
    const int n = runUntil(
        [&] {
            a.setDestination(goal);
            return flatDistance(a.object().position(), goal) <= NavMeshAgent::kArrivalDistance + 0.01f;
        },
        15);
    ASSERT_GE(n, 0);
    // 20 units at 4 take 5 seconds, and 7.25 are allowed. If setting the same point again
    // restarted the walk each time, the agent would not make it.
    EXPECT_LE(static_cast<float>(n) * kFrame, 20.0f / 4 * 1.25f + 1.0f);
}

TEST_F(AgentTest, FollowsADestinationThatMovesEveryFrame) {
    // As chasing code does: the running player's position, every frame.
    ground();
    NavMeshAgent& a = agent({-10, 0, -5});
    a.speed = 5;
    a.stoppingDistance = 1.5f;
    build();
    // The target runs 18 units along z, from -10 to 8, at 3 units a second, slower than the
    // agent's 5, so it can be caught.
    Vec3 target{0, 0, -10};
    for (int i = 0; i < 60 * 6; ++i) {
        target.z += 3.0f * kFrame;  // 3 units a second, for 6 seconds
        ASSERT_TRUE(a.setDestination(target));
        frames(1);
    }
    // Keeping up: it stops at its stopping distance and sets off again as the target draws away.
    EXPECT_LE(flatDistance(a.object().position(), target), 1.5f + 0.6f);
    // Now the target stands still for a second, and the agent has to settle.
    for (int i = 0; i < 60; ++i) {
        a.setDestination(target);
        frames(1);
    }
    EXPECT_FALSE(a.hasPath());
    // The agent may rest a little further out than its stopping distance, by up to the retarget
    // distance the destination has to move before it matters.
    EXPECT_LE(flatDistance(a.object().position(), target), 1.5f + NavMeshAgent::kRetargetDistance);
}

TEST_F(AgentTest, ADestinationFarFromTheMeshIsRefusedAndTheOldOneKept) {
    ground();
    NavMeshAgent& a = agent({-5, 0, 0});
    build();
    ASSERT_TRUE(a.setDestination({5, 0, 0}));
    const Vec3 kept = a.destination();
    // Refused for its height, ten units above the ground; the next one lies beside the ground,
    // beyond its edge.
    EXPECT_FALSE(a.setDestination({0, 10, 0}));
    EXPECT_FALSE(a.setDestination({40, 0, 0}));
    EXPECT_EQ(a.destination(), kept);
    // The refusals must not have disturbed the walk already under way.
    EXPECT_GE(walk(a, 10), 0);
    EXPECT_TRUE(nearFlat(a.object().position(), {5, 0, 0}, NavMeshAgent::kArrivalDistance + 0.01f));
}

TEST_F(AgentTest, ADisabledOrRemovedAgentIsNoLongerMoved) {
    enum class How { DisableAgent, DeactivateObject, RemoveAgent };
    for (How how : {How::DisableAgent, How::DeactivateObject, How::RemoveAgent}) {
        SCOPED_TRACE(static_cast<int>(how));
        restart();
        ground();
        NavMeshAgent& a = agent({-10, 0, 0});
        // Walks in a lane of its own, 6 units to the side, to show that taking one agent out
        // leaves the rest of the crowd alone.
        NavMeshAgent& other = agent({-10, 0, 6}, "Other");
        build();
        ASSERT_TRUE(a.setDestination({10, 0, 0}));
        ASSERT_TRUE(other.setDestination({10, 0, 6}));
        frames(30);
        // Taken while the agent is still there: after RemoveAgent, a must not be used, but its
        // object lives on.
        SceneObject& o = a.object();
        if (how == How::DisableAgent) a.setEnabled(false);
        if (how == How::DeactivateObject) o.setActive(false);
        if (how == How::RemoveAgent) scene().destroy(a);
        // One frame for the change to take effect; from then on the position has to stay exactly
        // the same.
        frames(1);
        const Vec3 left = o.position();
        frames(30);
        EXPECT_EQ(o.position(), left);
        // Moved by code, it stays where it was put.
        o.setPosition({0, 0, -8});
        // A crowd that still held the agent would pull the object back towards its old place in
        // this half second.
        frames(30);
        EXPECT_EQ(o.position(), Vec3(0, 0, -8));
        // The other agent walks on.
        EXPECT_GE(walk(other, 15), 0);
        EXPECT_TRUE(nearFlat(other.object().position(), {10, 0, 6}, NavMeshAgent::kArrivalDistance + 0.01f));
    }
}

TEST_F(AgentTest, AReEnabledAgentJoinsWhereItStandsAndGoesOn) {
    ground();
    NavMeshAgent& a = agent({-10, 0, 0});
    build();
    ASSERT_TRUE(a.setDestination({10, 0, 0}));
    frames(30);
    a.setEnabled(false);
    // Moved while it is out of the crowd, so joining again has to start from the object's position
    // and not from where the agent left.
    a.object().setPosition({0, 0, -8});
    frames(10);
    a.setEnabled(true);
    // No frame has run since the agent was enabled: it joins within the call.
    EXPECT_TRUE(a.isOnNavMesh());
    frames(1);
    EXPECT_LT(flatDistance(a.object().position(), {0, 0, -8}), 0.2f);
    // The destination set before the agent was disabled is still in force.
    EXPECT_GE(walk(a, 15), 0);
    EXPECT_TRUE(nearFlat(a.object().position(), {10, 0, 0}, NavMeshAgent::kArrivalDistance + 0.01f));
}

TEST_F(AgentTest, RemovingAWalkingAgentsObjectLeavesTheOthersWalking) {
    ground();
    NavMeshAgent& a = agent({-10, 0, 0});
    NavMeshAgent& b = agent({-10, 0, 4}, "B");
    build();
    a.setDestination({10, 0, 0});
    b.setDestination({10, 0, 4});
    frames(20);
    // Destroys the object together with its agent in mid-walk. From here on a is gone, and the
    // checks use b alone.
    scene().destroy(a.object());
    EXPECT_GE(walk(b, 15), 0);
    EXPECT_TRUE(nearFlat(b.object().position(), {10, 0, 4}, NavMeshAgent::kArrivalDistance + 0.01f));
}

TEST_F(AgentTest, TurnsToFaceWhereItWalksAtItsAngularSpeed) {
    struct Case {
        float angularSpeed;
        bool updateRotation;
        float yawAfterHalfASecond;
    };
    // Half a second of turning: 90 degrees a second gives 45 and 30 gives 15. At 720 it could turn
    // 360, but it stops at the 90 it is heading for. With updateRotation off it stays at 0 while
    // it walks.
    const Case cases[] = {{90, true, 45}, {30, true, 15}, {720, true, 90}, {720, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angularSpeed << (c.updateRotation ? "" : ", not turning"));
        restart();
        ground();
        NavMeshAgent& a = agent({-10, 0, 0});
        a.angularSpeed = c.angularSpeed;
        a.updateRotation = c.updateRotation;
        // A very quick start, so that it has a direction to face nearly from the first frame and
        // the half second is spent turning.
        a.acceleration = 100;
        build();
        ASSERT_TRUE(a.setDestination({15, 0, 0}));  // along +X: a yaw of 90
        frames(30);
        // Two degrees leave room for a frame more or less, which is 1.5 degrees at 90 a second.
        EXPECT_NEAR(yawOf(a.object()), c.yawAfterHalfASecond, 2.0f);
    }
}

TEST_F(AgentTest, WarpMovesTheAgentAtOnceEvenToAnotherIsland) {
    engine().loadSceneFile(navigationScenes() / "islands.json");
    auto* a = scene().find("Stranded")->getComponent<NavMeshAgent>();
    // No mesh near that point: the warp is refused, and the agent stays exactly where it was.
    EXPECT_FALSE(a->warp({50, 0, 50}));
    EXPECT_EQ(a->object().position(), Vec3(16, 0, 0));
    // The point is half a unit above the ground island, which no path joins to the platform. The
    // agent is put down on the mesh, at once and without a frame.
    ASSERT_TRUE(a->warp({0, 0.5f, 0}));
    EXPECT_TRUE(nearFlat(a->object().position(), {0, 0, 0}, 1e-3f));
    EXPECT_NEAR(a->object().position().y, 0.0f, Navigation::settings.cellHeight);
    // Walking on the new island shows that the agent's place on the mesh moved with it, and not
    // just its object.
    ASSERT_TRUE(a->setDestination({-5, 0, 5}));
    EXPECT_GE(walk(*a, 10), 0);
    EXPECT_TRUE(nearFlat(a->object().position(), {-5, 0, 5}, NavMeshAgent::kArrivalDistance + 0.01f));
}

TEST_F(AgentTest, AgentsWaitForTheMeshAndOnlyThoseNearItJoin) {
    ground();
    NavMeshAgent& near = agent({2, 0.5f, 2});
    NavMeshAgent& far = agent({60, 0, 0}, "Far");
    // There is no mesh yet. The agents have to live through these frames and try again later.
    frames(5);
    EXPECT_FALSE(near.isOnNavMesh());
    build();
    // Joined by the rebuild itself, with no frame in between. near starts half a unit above the
    // ground, which is close enough; far is well off its edge.
    EXPECT_TRUE(near.isOnNavMesh());
    EXPECT_FALSE(far.isOnNavMesh());
    ASSERT_TRUE(far.setDestination({0, 0, 0}));  // the destination is on the mesh; the agent is not
    ASSERT_TRUE(near.setDestination({-5, 0, -5}));
    EXPECT_GE(walk(near, 10), 0);
    EXPECT_EQ(far.object().position(), Vec3(60, 0, 0));
    // Its destination was accepted, but an agent off the mesh gets no path from it.
    EXPECT_FALSE(far.hasPath());
    EXPECT_TRUE(nearFlat(near.object().position(), {-5, 0, -5}, NavMeshAgent::kArrivalDistance + 0.01f));
}

TEST_F(AgentTest, ACrowdOfAgentsAllArrive) {
    ground({0, 0, 0}, {60, 60});
    std::vector<NavMeshAgent*> agents;
    // More than a crowd is first made for, so it grows on the way.
    for (int i = 0; i < 48; ++i)
        agents.push_back(&agent({-20.0f + 2.5f * static_cast<float>(i % 16), 0, -10.0f + 3.0f * static_cast<float>(i / 16)},
                                "A" + std::to_string(i)));
    build();
    // Three rows of 16, 2.5 apart in x and 3 in z. All go 20 units the same way, so each has a
    // goal of its own and the whole block moves together.
    for (NavMeshAgent* a : agents) {
        a->stoppingDistance = 0.3f;
        ASSERT_TRUE(a->isOnNavMesh());
        ASSERT_TRUE(a->setDestination(a->object().position() + Vec3(0, 0, 20)));
    }
    // The result is not asserted here: on a timeout the loop below names the agents that are still
    // walking.
    runUntil([&] { return std::none_of(agents.begin(), agents.end(), [](NavMeshAgent* a) { return a->hasPath(); }); }, 20);
    for (NavMeshAgent* a : agents) {
        SCOPED_TRACE(a->object().name());
        EXPECT_FALSE(a->hasPath());
        EXPECT_LE(flatDistance(a->object().position(), a->destination()), 0.3f + 0.05f);
    }
}

TEST_F(AgentTest, ASpawnedCopyJoinsTheCrowdOnItsOwn) {
    ground();
    NavMeshAgent& a = agent({-5, 0, 0});
    a.speed = 5;
    build();
    // Copied after the mesh was built, so the copy cannot rely on a rebuild to bring it in; it is
    // on the mesh as soon as it is made.
    SceneObject& copy = scene().instantiate(a.object(), {-5, 0, 6}, kIdentity);
    auto* b = copy.getComponent<NavMeshAgent>();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isOnNavMesh());
    EXPECT_FLOAT_EQ(b->speed, 5);
    // Different goals for the original and the copy: if the two shared a place in the crowd, one
    // of them would end up at the wrong one.
    ASSERT_TRUE(a.setDestination({5, 0, 0}));
    ASSERT_TRUE(b->setDestination({5, 0, 6}));
    // 10 units at 5 take about 2 seconds; 4 leave time for starting and braking.
    frames(60 * 4);
    EXPECT_TRUE(nearFlat(a.object().position(), {5, 0, 0}, NavMeshAgent::kArrivalDistance + 0.01f));
    EXPECT_TRUE(nearFlat(copy.position(), {5, 0, 6}, NavMeshAgent::kArrivalDistance + 0.01f));
}

}  // namespace
}  // namespace rl::test
