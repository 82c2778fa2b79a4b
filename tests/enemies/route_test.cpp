/*
 * Builds waypoint routes in a live engine and checks the positions, directions, length and editor
 * lines a WaypointRoute derives from them. When its object becomes active, the route caches the
 * waypoints' positions and running distances; a sample then wraps its distance around the closed
 * loop and finds the point on a straight leg or on a Catmull-Rom curve. The length stays 0 until
 * the first sample, so tests sample before they rely on it. Drawing the route in the editor
 * rebuilds the cache from where the waypoints are now.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/render/debug_draw.h"
#include "game/level/LevelLogic.h"
#include "game/vehicles/WaypointRoute.h"

namespace {

const std::filesystem::path kEnemyScenes = std::filesystem::path(RIDGELINE_TEST_SCENES) / "enemies";
// The closing leg of the triangle below, from (10, 0, 10) back to the origin: about 14.142.
const float kRoot200 = std::sqrt(200.0f);

// Routes built in code (or read from small scene files) on an empty ground.
class RouteTest : public ::testing::Test {
protected:
    void SetUp() override {
        LevelLogic::resetForNewRun();
        LevelLogic::intance.reset();
        engine_ = std::make_unique<rl::Engine>(rl::EngineOptions{.contentDir = kEnemyScenes / "content"});
        engine_->loadScene("EnemyPost");
        // The drawn lines are static and outlive the engine; cleared here and in TearDown, they
        // cannot be counted by another test.
        rl::DebugDraw::clear();
    }
    void TearDown() override {
        engine_.reset();
        rl::DebugDraw::clear();
    }

    // A route through waypoints at `at` (nullopt: an unset entry), made as a scene would make
    // it: the list is filled before the object is created.
    WaypointRoute& route(const std::vector<std::optional<rl::Vec3>>& at, bool smooth) {
        rl::Scene& scene = engine_->scene();
        rl::SceneObject& holder = scene.createObject("Route");
        // Kept inactive while the list fills; an active holder would let the route build its cache
        // from an empty list.
        holder.setActive(false);
        auto& r = holder.addComponent<WaypointRoute>();
        r.smoothRoute = smooth;
        for (const auto& p : at) {
            if (!p) {
                // An empty reference keeps its place in the list, as an unset entry in a scene
                // would.
                r.waypointList.items.emplace_back();
                continue;
            }
            rl::SceneObject& w = scene.createObject("Waypoint", &holder);
            w.setPosition(*p);
            r.waypointList.items.emplace_back(&w);
        }
        // The route caches its points now, so a waypoint moved after this does not change the
        // samples.
        holder.setActive(true);
        return r;
    }
    WaypointRoute& triangle(bool smooth) { return route({rl::Vec3(0, 0, 0), rl::Vec3(10, 0, 0), rl::Vec3(10, 0, 10)}, smooth); }

    rl::Engine& engine() { return *engine_; }

private:
    std::unique_ptr<rl::Engine> engine_;
};

void expectNear(rl::Vec3 actual, rl::Vec3 expected, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

TEST_F(RouteTest, CachesTheClosedLoopWithTheLegBackToTheFirstWaypoint) {
    WaypointRoute& r = triangle(false);
    EXPECT_EQ(r.numPoints, 3);
    // One more entry than waypoints: the first is repeated at the end, so the last distance,
    // 34.14, is the length of the whole loop.
    ASSERT_EQ(r.distances.size(), 4u);
    EXPECT_FLOAT_EQ(r.distances[0], 0);
    EXPECT_FLOAT_EQ(r.distances[1], 10);
    EXPECT_FLOAT_EQ(r.distances[2], 20);
    EXPECT_NEAR(r.distances[3], 20 + kRoot200, 1e-4f);
    ASSERT_EQ(r.points.size(), 4u);
    expectNear(r.points[3], r.points[0]);

    EXPECT_EQ(r.Length(), 0);  // filled in by the first sample
    r.GetRoutePosition(3);
    EXPECT_NEAR(r.Length(), 34.1421f, 1e-3f);
}

TEST_F(RouteTest, ASampleAtAWaypointsOwnDistanceIsThatWaypoint) {
    for (bool smooth : {false, true}) {
        WaypointRoute& r = triangle(smooth);
        const float length = 20 + kRoot200;
        struct Case {
            float dist;
            rl::Vec3 expected;
        };
        // Distances wrap both ways: 2 * 34.14 + 10 comes to 10, and -34.14 + 20 comes to 20. A
        // full length forward or back is the start again. The wrapping costs some float precision,
        // hence the wider tolerance.
        for (const Case& c : std::vector<Case>{{0, {0, 0, 0}},
                                               {10, {10, 0, 0}},
                                               {20, {10, 0, 10}},
                                               {length, {0, 0, 0}},
                                               {-length, {0, 0, 0}},
                                               {2 * length + 10, {10, 0, 0}},
                                               {-length + 20, {10, 0, 10}}}) {
            SCOPED_TRACE(::testing::Message() << (smooth ? "smooth" : "straight") << " at " << c.dist);
            expectNear(r.GetRoutePosition(c.dist), c.expected, 2e-3f);
        }
    }
}

TEST_F(RouteTest, StraightLegsInterpolateBetweenTheirWaypoints) {
    WaypointRoute& r = triangle(false);
    // One unit along the closing diagonal changes x and z by this much each.
    const float d = 1 / std::sqrt(2.0f);
    struct Case {
        float dist;
        rl::Vec3 expected;
    };
    // A distance of -1 wraps to 33.14, on the closing leg; -(14.14 + 1) wraps to 19, which is 9
    // along the second leg.
    for (const Case& c : std::vector<Case>{{5, {5, 0, 0}},
                                           {15, {10, 0, 5}},
                                           {20 + kRoot200 / 2, {5, 0, 5}},
                                           {-1, {d, 0, d}},  // 1 before the end of the closing leg
                                           {-(kRoot200 + 1), {10, 0, 9}}}) {  // 1 before the end of the second leg
        SCOPED_TRACE(c.dist);
        expectNear(r.GetRoutePosition(c.dist), c.expected);
    }
}

TEST_F(RouteTest, TheSmoothRouteIsTheCatmullRomCurveThroughNeighbouringWaypoints) {
    WaypointRoute& r = triangle(true);
    // Halfway along the first leg the control points are C, A, B, C: worked out by hand,
    // 0.5 * (2A + (B - C) t + (2C - 5A + 4B - C) t^2 + (-C + 3A - 3B + C) t^3) at t = 0.5.
    expectNear(r.GetRoutePosition(5), {4.375f, 0, -1.25f});
    // It leaves the straight line between the waypoints, and differs from the straight route.
    EXPECT_GT(std::fabs(r.GetRoutePosition(15).x - 10), 0.1f);
    // Negative distances count back from the end as they do on straight legs.
    expectNear(r.GetRoutePosition(-1), r.GetRoutePosition(r.Length() - 1));
}

TEST_F(RouteTest, TwoWaypointsMakeAClosedCurveThroughBoth) {
    WaypointRoute& r = route({rl::Vec3(0, 0, 0), rl::Vec3(10, 0, 0)}, true);
    EXPECT_NEAR(r.GetRoutePosition(0).x, 0, 1e-4f);
    EXPECT_NEAR(r.GetRoutePosition(10).x, 10, 1e-4f);
    // Out and back again, 10 each way.
    EXPECT_NEAR(r.Length(), 20, 1e-4f);
    // With the control points repeating, the curve stays on the line through them.
    for (float d = 0; d < 20; d += 0.5f) {
        const rl::Vec3 p = r.GetRoutePosition(d);
        EXPECT_NEAR(p.z, 0, 1e-4f);
        EXPECT_GE(p.x, -1e-3f);
        EXPECT_LE(p.x, 10 + 1e-3f);
    }
}

TEST_F(RouteTest, AZeroLengthLegIsNeverInterpolated) {
    for (bool smooth : {false, true}) {
        // The second and third waypoints coincide, so the running distances begin 0, 5, 5, 10.
        // Interpolating between the two equal ones would divide 0 by 0 and give NaN.
        WaypointRoute& r = route({rl::Vec3(0, 0, 0), rl::Vec3(5, 0, 0), rl::Vec3(5, 0, 0), rl::Vec3(5, 0, 5)}, smooth);
        SCOPED_TRACE(smooth);
        expectNear(r.GetRoutePosition(5), {5, 0, 0});
        // The loop is about 17.07 long, so the sweep starts before the wrap, lands exactly on the
        // doubled waypoint at 5 and goes on into a second lap.
        for (float d = -3; d < 30; d += 0.25f) {
            const WaypointRoute::RoutePoint p = r.GetRoutePoint(d);
            EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.z)) << d;
            EXPECT_TRUE(std::isfinite(p.direction.x) && std::isfinite(p.direction.z)) << d;
        }
    }
}

TEST_F(RouteTest, TheDirectionIsAUnitVectorAlongTheRoute) {
    WaypointRoute& straight = triangle(false);
    const float d = 1 / std::sqrt(2.0f);
    struct Case {
        float dist;
        rl::Vec3 direction;
    };
    // At -1 the route is on its closing leg, heading home to the first waypoint, so both parts are
    // negative: a distance behind zero does not reverse the direction.
    for (const Case& c : std::vector<Case>{{2, {1, 0, 0}}, {12, {0, 0, 1}}, {-1, {-d, 0, -d}}}) {
        SCOPED_TRACE(c.dist);
        expectNear(straight.GetRoutePoint(c.dist).direction, c.direction);
    }
    WaypointRoute& smooth = triangle(true);
    // Covers more than three laps, with the wraps on both sides of zero; the curve's speed varies,
    // so only a normalised direction keeps length 1.
    for (float dist = -40; dist < 80; dist += 0.7f)
        EXPECT_NEAR(glm::length(smooth.GetRoutePoint(dist).direction), 1, 1e-3f) << dist;
}

TEST_F(RouteTest, UnsetEntriesAreLeftOutOfTheRoute) {
    WaypointRoute& r = route({rl::Vec3(5, 0, 5), std::nullopt, rl::Vec3(15, 0, 5)}, false);
    EXPECT_EQ(r.Waypoints().size(), 3u);  // the designer's list as it is
    expectNear(r.GetRoutePosition(0), {5, 0, 5});
    // 10 out and 10 back; reading the unset entry as the origin would make about 32.9.
    EXPECT_NEAR(r.Length(), 20, 1e-4f);  // no detour through the world origin
    expectNear(r.GetRoutePosition(5), {10, 0, 5});
    // 15 is halfway along the way back, the same spot as 5.
    expectNear(r.GetRoutePosition(15), {10, 0, 5});
}

TEST_F(RouteTest, RoutesWithFewerThanTwoWaypoints) {
    WaypointRoute& one = route({rl::Vec3(3, 1, 4)}, true);
    for (float d : {0.0f, 2.5f, -7.0f}) expectNear(one.GetRoutePosition(d), {3, 1, 4});
    // There is no way to head, so the direction is zero and not a normalised zero vector, which
    // would be NaN.
    EXPECT_EQ(one.GetRoutePoint(1).direction, rl::kZero3);

    WaypointRoute& none = route({}, true);
    EXPECT_THROW(none.GetRoutePosition(0), rl::MissingReference);  // ends the follower's step
    // Unset entries do not count as waypoints, so a list of nothing else fails just as an empty
    // one does.
    WaypointRoute& unset = route({std::nullopt, std::nullopt}, false);
    EXPECT_THROW(unset.GetRoutePoint(1), rl::MissingReference);
}

TEST_F(RouteTest, MovedWaypointsAreFollowedOnlyByTheEditorDrawing) {
    WaypointRoute& r = triangle(false);
    r.Waypoints()[1]->setPosition({10, 0, -10});
    expectNear(r.GetRoutePosition(10), {10, 0, 0});  // the cache of when it was created

    ASSERT_TRUE(r.call(rl::Name("DrawGizmos"), true));
    const auto& lines = rl::DebugDraw::lines(engine().clock().timePrecise());
    ASSERT_EQ(lines.size(), 3u);  // one per leg, the closing leg included
    EXPECT_FLOAT_EQ(lines[0].color.g, 235.0f / 255.0f);
    expectNear(lines[0].to, {10, 0, -10});
    expectNear(lines[2].to, {0, 0, 0});
    // The moved corner makes legs of 14.14, 20 and 14.14, about 48.28 in all against the 34.14
    // cached before.
    const float rebuilt = 2 * std::sqrt(200.0f) + 20;
    EXPECT_NEAR(r.Length(), rebuilt, 1e-3f);
    // The drawing leaves its rebuilt cache behind: the first leg now ends at 14.14, at the moved
    // waypoint.
    expectNear(r.GetRoutePosition(std::sqrt(200.0f)), {10, 0, -10});
}

TEST_F(RouteTest, TheSmoothDrawingFollowsTheCurveInItsSubsteps) {
    WaypointRoute& r = triangle(true);
    r.editorVisualisationSubsteps = 20;
    ASSERT_TRUE(r.call(rl::Name("DrawGizmos"), false));
    const auto& lines = rl::DebugDraw::lines(engine().clock().timePrecise());
    // Twenty substeps, with room for up to two more lines where the curve closes.
    ASSERT_GE(lines.size(), 20u);
    ASSERT_LE(lines.size(), 22u);
    EXPECT_FLOAT_EQ(lines[0].color.a, 0.5f);
    expectNear(lines.front().from, {0, 0, 0});
    expectNear(lines.back().to, {0, 0, 0});
    // Each line starts where the one before ended, so the drawing has no gaps.
    for (std::size_t k = 1; k < lines.size(); ++k) expectNear(lines[k].from, lines[k - 1].to);
    // Each joint lies on the route.
    expectNear(lines[0].to, r.GetRoutePosition(r.Length() / 20));

    // A route of one waypoint draws nothing; nor do silly substep counts hang the drawing.
    rl::DebugDraw::clear();
    route({rl::Vec3(1, 0, 0)}, true).call(rl::Name("DrawGizmos"), true);
    EXPECT_TRUE(rl::DebugDraw::lines(engine().clock().timePrecise()).empty());
    // A negative count must still come to an end and still draw something.
    r.editorVisualisationSubsteps = -5;
    r.call(rl::Name("DrawGizmos"), true);
    EXPECT_FALSE(rl::DebugDraw::lines(engine().clock().timePrecise()).empty());
}

TEST_F(RouteTest, TheSceneFileGivesTheWaypointsInOrder) {
    engine().loadSceneFile(kEnemyScenes / "route_triangle.json");
    WaypointRoute& r = *engine().scene().find("Circuit")->getComponent<WaypointRoute>();
    ASSERT_EQ(r.Waypoints().size(), 3u);
    EXPECT_EQ(r.Waypoints()[0]->name(), "A");
    EXPECT_EQ(r.Waypoints()[2]->name(), "C");
    EXPECT_NEAR(r.GetRoutePosition(15).z, 5, 1e-4f);
    // A malformed waypoint list fails the load itself and does not yield a shorter route.
    EXPECT_THROW(engine().loadSceneFile(kEnemyScenes / "route_bad_list.json"), rl::LoadError);
}

TEST_F(RouteTest, ASpawnedCopyRunsThroughItsOwnWaypoints) {
    engine().loadSceneFile(kEnemyScenes / "route_triangle.json");
    const rl::SceneObject& original = *engine().scene().find("Circuit");
    rl::SceneObject& copy = engine().scene().instantiate(original, {0, 0, 100}, rl::kIdentity);
    WaypointRoute& r = *copy.getComponent<WaypointRoute>();
    ASSERT_EQ(r.Waypoints().size(), 3u);
    // The copy's references must point at its own children. Had they kept the original's
    // waypoints, the sample below would lie at z = 0 and not at 100.
    EXPECT_TRUE(r.Waypoints()[1]->isChildOf(copy));
    expectNear(r.GetRoutePosition(10), {10, 0, 100});
}

}  // namespace
