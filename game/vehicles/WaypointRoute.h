#pragma once
// A closed route through an ordered list of waypoint objects: after the last waypoint it runs
// back to the first. The tower soldier walks the waypoints one by one (Waypoints()); any other
// follower samples a position and a travel direction at a distance along the route, on
// straight legs or on a Catmull-Rom curve through the waypoints.
//
// The waypoints' positions and the distances between them are cached once, when the object is
// created: waypoints that move later are not followed (only the editor drawing rebuilds the
// cache). Unset entries of the list are left out of the cache, so the route runs straight from
// the waypoint before a gap to the one after it.
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/scene/object.h"

class WaypointRoute : public rl::Component {
public:
    // The designer's list. `circuit` is filled in by the editor drawing.
    struct WaypointList {
        rl::Ref<WaypointRoute> circuit;
        std::vector<rl::ObjectRef> items;
    };

    // A sample of the route: where, and which way along it (unit length, or zero where the
    // route has no direction).
    struct RoutePoint {
        rl::Vec3 position;
        rl::Vec3 direction;
        RoutePoint(rl::Vec3 position_, rl::Vec3 direction_) : position(position_), direction(direction_) {}
    };

    WaypointList waypointList;
    bool smoothRoute = true;  // Catmull-Rom curve (true) or straight legs (false)
    float editorVisualisationSubsteps = 100;

    // The cache, filled when the object is created; read it, do not write it. With n cached
    // waypoints, `points` holds their positions and then the first again (n + 1 entries), and
    // `distances` the length of the route up to each of them (the last is the whole loop).
    int numPoints = 0;
    std::vector<rl::Vec3> points;
    std::vector<float> distances;

    void awake() override;

    // The designer's waypoints, in order.
    const std::vector<rl::ObjectRef>& Waypoints() const { return waypointList.items; }
    // The length of the closed route; 0 until the first sample.
    float Length() const { return length; }

    // Position and travel direction `dist` along the route. Distances wrap around the loop;
    // negative ones count back from the end. A route without waypoints ends the caller's step.
    RoutePoint GetRoutePoint(float dist);
    rl::Vec3 GetRoutePosition(float dist);

    // The route drawn as diagnostic lines for a development view (yellow, fainter when not
    // selected). Rebuilds the cache from where the waypoints stand now. Reached by name.
    void DrawGizmos(bool selected);

private:
    static rl::Vec3 CatmullRom(rl::Vec3 _P0, rl::Vec3 _P1, rl::Vec3 _P2, rl::Vec3 _P3, float _i);
    void CachePositionsAndDistances();

    float length = 0;  // Length
    // Scratch of the last sample.
    int p0n = 0, p1n = 0, p2n = 0, p3n = 0;
    float i = 0;
    rl::Vec3 P0{0.0f}, P1{0.0f}, P2{0.0f}, P3{0.0f};
};

// In scene files the list is {"items": [waypoint paths]} (a plain list of paths also serves).
namespace rl {
template <> struct FieldCodec<WaypointRoute::WaypointList> {
    using Items = FieldCodec<std::vector<ObjectRef>>;
    static std::string expected() { return "{\"items\": [paths of waypoint objects]}"; }
    static const nlohmann::json* itemsOf(const nlohmann::json& v, std::string& why) {
        if (v.is_array()) return &v;
        if (!v.is_object()) return nullptr;
        for (const auto& [key, value] : v.items())
            if (key != "items") {
                why = "unknown key \"" + key + "\" (a waypoint list has \"items\")";
                return nullptr;
            }
        static const nlohmann::json empty = nlohmann::json::array();
        return v.contains("items") ? &v["items"] : &empty;
    }
    static bool check(const nlohmann::json& v, FieldContext& ctx, std::string& why) {
        const nlohmann::json* items = itemsOf(v, why);
        return items && Items::check(*items, ctx, why);
    }
    static void apply(WaypointRoute::WaypointList& f, const nlohmann::json& v, FieldContext& ctx) {
        std::string why;
        if (const nlohmann::json* items = itemsOf(v, why)) Items::apply(f.items, *items, ctx);
    }
    static void remap(WaypointRoute::WaypointList& f, const RemapContext& ctx) {
        Items::remap(f.items, ctx);
        FieldCodec<Ref<WaypointRoute>>::remap(f.circuit, ctx);
    }
};
}  // namespace rl
