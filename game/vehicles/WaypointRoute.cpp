#include "game/vehicles/WaypointRoute.h"

#include <algorithm>
#include <cmath>

#include "engine/base/errors.h"
#include "engine/render/debug_draw.h"
#include "engine/scene/register.h"

namespace {
constexpr float kLookAhead = 0.1f;  // how far ahead GetRoutePoint looks for the direction
const rl::Vec4 kSelectedColour{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
const rl::Vec4 kColour{1.0f, 1.0f, 0.0f, 0.5f};
}  // namespace

void WaypointRoute::awake() {
    CachePositionsAndDistances();
}

void WaypointRoute::CachePositionsAndDistances() {
    // Only waypoints that are there count: a gap in the list would otherwise pull the route
    // through the world origin.
    std::vector<rl::Vec3> at;
    for (const rl::ObjectRef& item : waypointList.items)
        if (const rl::SceneObject* w = item.get()) at.push_back(w->position());
    const std::size_t n = at.size();
    numPoints = static_cast<int>(n);
    points.assign(n ? n + 1 : 0, rl::kZero3);
    distances.assign(n ? n + 1 : 0, 0.0f);
    float sum = 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const rl::Vec3 a = at[k % n];
        const rl::Vec3 b = at[(k + 1) % n];
        points[k] = a;
        distances[k] = sum;
        sum += rl::distance(a, b);
    }
}

rl::Vec3 WaypointRoute::CatmullRom(rl::Vec3 _P0, rl::Vec3 _P1, rl::Vec3 _P2, rl::Vec3 _P3, float _i) {
    const float t = _i, t2 = t * t, t3 = t2 * t;
    return 0.5f * (2.0f * _P1 + (_P2 - _P0) * t + (2.0f * _P0 - 5.0f * _P1 + 4.0f * _P2 - _P3) * t2 +
                   (-_P0 + 3.0f * _P1 - 3.0f * _P2 + _P3) * t3);
}

rl::Vec3 WaypointRoute::GetRoutePosition(float dist) {
    if (numPoints == 0) throw rl::MissingReference(fmt::format("the route on \"{}\" has no waypoints", object().name()));
    if (length == 0) length = distances.back();

    // Into the loop; negative distances count back from the end. A loop of no length (every
    // waypoint in one place) has only its start.
    float d = length > 0 ? dist - std::floor(dist / length) * length : 0.0f;
    d = std::clamp(d, 0.0f, length);

    // The first cached point at or beyond d ends the leg d lies on.
    int point = 0;
    while (point < numPoints && distances[static_cast<std::size_t>(point)] < d) ++point;

    p1n = (point - 1 + numPoints) % numPoints;
    p2n = point;
    i = rl::inverseLerp(distances[static_cast<std::size_t>(p1n)], distances[static_cast<std::size_t>(p2n)], d);

    if (smoothRoute) {
        p0n = (point - 2 + numPoints) % numPoints;
        p3n = (point + 1) % numPoints;
        p2n = point % numPoints;
        P0 = points[static_cast<std::size_t>(p0n)];
        P1 = points[static_cast<std::size_t>(p1n)];
        P2 = points[static_cast<std::size_t>(p2n)];
        P3 = points[static_cast<std::size_t>(p3n)];
        return CatmullRom(P0, P1, P2, P3, i);
    }
    // The closing leg ends on the repeated first point.
    return rl::lerp(points[static_cast<std::size_t>(p1n)], points[static_cast<std::size_t>(p2n)], i);
}

WaypointRoute::RoutePoint WaypointRoute::GetRoutePoint(float dist) {
    const rl::Vec3 position = GetRoutePosition(dist);
    const rl::Vec3 ahead = GetRoutePosition(dist + kLookAhead);
    return RoutePoint(position, rl::normalizeSafe(ahead - position));
}

void WaypointRoute::DrawGizmos(bool selected) {
    waypointList.circuit = this;
    const auto& items = Waypoints();
    if (items.size() < 2) return;
    // Always the waypoints as they stand now.
    CachePositionsAndDistances();
    if (numPoints < 2) return;
    length = distances.back();

    const rl::Vec4 colour = selected ? kSelectedColour : kColour;
    const rl::Vec3 start = points.front();
    if (smoothRoute) {
        const float step = length / std::max(1.0f, editorVisualisationSubsteps);
        rl::Vec3 previous = start;
        for (float s = 0; step > 0 && s < length; s += step) {
            const rl::Vec3 next = GetRoutePosition(s + step);
            rl::DebugDraw::line(previous, next, colour);
            previous = next;
        }
        rl::DebugDraw::line(previous, start, colour);
    } else {
        for (int k = 0; k < numPoints; ++k)
            rl::DebugDraw::line(points[static_cast<std::size_t>(k)], points[static_cast<std::size_t>(k) + 1], colour);
    }
}

RL_COMPONENT(WaypointRoute, RL_FIELDS(waypointList, smoothRoute, editorVisualisationSubsteps), RL_OPERATIONS(DrawGizmos))
