// The navigation system and its agents: the mesh of the active scene, the crowd that moves
// the agents over it, and the queries tests and tools ask of it.
#include "engine/navigation/navigation.h"

#include <recastnavigation/DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/log.h"
#include "engine/navigation/navigation_impl.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "engine/scene/scene.h"

namespace rl {
namespace {

[[maybe_unused]] const bool kNavigationRegistered = EngineSystem::registerBuiltIn(
    200, [](Engine& engine) -> std::unique_ptr<EngineSystem> { return std::make_unique<Navigation>(engine); });

// Half sizes of the boxes searched for the mesh: around an agent's object when it joins the
// crowd, and around a destination or a warp target (which may be a head or a hand above the
// floor, or the next floor up).
constexpr float kPlaceExtents[3] = {2, 2, 2};
constexpr float kTargetExtents[3] = {2, 4, 2};
constexpr int kMinCrowdCapacity = 32;
constexpr int kQueryNodes = 4096;
constexpr int kMaxPath = 256;
// Moving slower than this the object keeps its heading.
constexpr float kTurnSpeed = 0.05f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

using Impl = Navigation::Impl;

Vec3 toVec3(const float* p) { return {p[0], p[1], p[2]}; }

void toDetour(const Impl& m, Vec3 world, float out[3]) {
    out[0] = world.x;
    out[1] = world.y + m.yOffset;
    out[2] = world.z;
}
Vec3 fromDetour(const Impl& m, const float* p) { return {p[0], p[1] - m.yOffset, p[2]}; }

bool snap(const Impl& m, Vec3 world, const float* extents, dtPolyRef* ref, float out[3]) {
    *ref = 0;
    if (!m.query) return false;
    float p[3];
    toDetour(m, world, p);
    return dtStatusSucceed(m.query->findNearestPoly(p, extents, &m.filter, ref, out)) && *ref != 0;
}

int islandOf(const Impl& m, dtPolyRef ref) {
    if (!ref || !m.mesh) return -1;
    unsigned int salt = 0, it = 0, ip = 0;
    m.mesh->decodePolyId(ref, salt, it, ip);
    if (it >= m.islands.size() || ip >= m.islands[it].size()) return -1;
    return m.islands[it][ip];
}

// Labels every polygon with the connected part of the mesh it lies in.
void labelIslands(Impl& m) {
    const dtNavMesh& nm = *m.mesh;
    m.islands.assign(static_cast<std::size_t>(nm.getMaxTiles()), {});
    for (int i = 0; i < nm.getMaxTiles(); ++i)
        if (const dtMeshTile* t = nm.getTile(i); t && t->header)
            m.islands[static_cast<std::size_t>(i)].assign(static_cast<std::size_t>(t->header->polyCount), -1);
    int next = 0;
    std::vector<dtPolyRef> open;
    for (int i = 0; i < nm.getMaxTiles(); ++i) {
        const dtMeshTile* tile = nm.getTile(i);
        if (!tile || !tile->header) continue;
        for (int j = 0; j < tile->header->polyCount; ++j) {
            if (m.islands[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] >= 0) continue;
            const int label = next++;
            m.islands[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = label;
            open.assign(1, nm.getPolyRefBase(tile) | static_cast<dtPolyRef>(j));
            while (!open.empty()) {
                const dtPolyRef ref = open.back();
                open.pop_back();
                const dtMeshTile* t = nullptr;
                const dtPoly* p = nullptr;
                nm.getTileAndPolyByRefUnsafe(ref, &t, &p);
                for (unsigned int k = p->firstLink; k != DT_NULL_LINK; k = t->links[k].next) {
                    const dtPolyRef nb = t->links[k].ref;
                    unsigned int salt = 0, it = 0, ip = 0;
                    nm.decodePolyId(nb, salt, it, ip);
                    if (!nb || it >= m.islands.size() || ip >= m.islands[it].size() || m.islands[it][ip] >= 0) continue;
                    m.islands[it][ip] = label;
                    open.push_back(nb);
                }
            }
        }
    }
}

// The point of `island` nearest to `target` (Detour coordinates).
bool nearestOnIsland(const Impl& m, int island, const float* targetIn, dtPolyRef* ref, float out[3]) {
    const dtNavMesh& nm = *m.mesh;
    float target[3];  // `out` may be `targetIn`
    dtVcopy(target, targetIn);
    float best = kInfinity;
    *ref = 0;
    for (int i = 0; i < nm.getMaxTiles(); ++i) {
        const dtMeshTile* tile = nm.getTile(i);
        if (!tile || !tile->header) continue;
        // A tile whose box lies farther away than the best so far cannot do better.
        float d2 = 0;
        for (int a = 0; a < 3; ++a) {
            const float d = std::max({tile->header->bmin[a] - target[a], target[a] - tile->header->bmax[a], 0.0f});
            d2 += d * d;
        }
        if (d2 >= best) continue;
        const auto& labels = m.islands[static_cast<std::size_t>(i)];
        for (int j = 0; j < tile->header->polyCount; ++j) {
            if (labels[static_cast<std::size_t>(j)] != island) continue;
            const dtPolyRef r = nm.getPolyRefBase(tile) | static_cast<dtPolyRef>(j);
            float p[3];
            if (dtStatusFailed(m.query->closestPointOnPoly(r, target, p, nullptr))) continue;
            const float dd = dtVdistSqr(p, target);
            if (dd < best) {
                best = dd;
                *ref = r;
                dtVcopy(out, p);
            }
        }
    }
    return *ref != 0;
}

// The length of the straight path through the polygons `path` (Detour coordinates); past
// as many corners as it keeps, the rest counts as a straight line.
float straightLength(const Impl& m, const float* from, const float* to, const dtPolyRef* path, int n) {
    constexpr int kMaxCorners = 64;
    float corners[kMaxCorners * 3];
    int nc = 0;
    m.query->findStraightPath(from, to, path, n, corners, nullptr, nullptr, &nc, kMaxCorners);
    if (nc == 0) return dtVdist(from, to);
    float length = dtVdist(from, corners);
    for (int i = 1; i < nc; ++i) length += dtVdist(&corners[(i - 1) * 3], &corners[i * 3]);
    return length + dtVdist(&corners[(nc - 1) * 3], to);
}

// The length of the shortest path between two points of the mesh (Detour coordinates).
float pathLength(const Impl& m, dtPolyRef fromRef, const float* from, dtPolyRef toRef, const float* to) {
    dtPolyRef path[kMaxPath];
    int n = 0;
    m.query->findPath(fromRef, toRef, from, to, &m.filter, path, &n, kMaxPath);
    if (n == 0) return dtVdist(from, to);
    float end[3];
    dtVcopy(end, to);
    if (path[n - 1] != toRef) m.query->closestPointOnPoly(path[n - 1], to, end, nullptr);
    return straightLength(m, from, end, path, n);
}

// What is left of an agent's path, when its end is among the corners it steers by.
float distanceToGoal(const dtCrowdAgent& ag) {
    if (ag.ncorners == 0) return dtVdist(ag.npos, ag.corridor.getTarget());
    if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return kInfinity;
    float d = dtVdist(ag.npos, ag.cornerVerts);
    for (int i = 1; i < ag.ncorners; ++i) d += dtVdist(&ag.cornerVerts[(i - 1) * 3], &ag.cornerVerts[i * 3]);
    return d;
}

// The top speed from which an agent braking at `acceleration` in steps of `dt` stops within
// `left`: the v with v² / 2a + v dt / 2 = left.
float brakingSpeed(float left, float acceleration, float dt) {
    const float a = std::max(acceleration, 0.0f);
    const float half = 0.5f * a * dt;
    return std::sqrt(half * half + 2 * a * left) - half;
}

bool headingForGoal(const dtCrowdAgent& ag) {
    return ag.targetState == DT_CROWDAGENT_TARGET_VALID && ag.corridor.getLastPoly() == ag.targetRef;
}

bool walking(const NavMeshAgent& a) { return a.hasPath() && !a.isStopped(); }

dtCrowdAgentParams paramsOf(const Impl& m, const NavMeshAgent& a, float maxSpeed, bool avoid = true) {
    dtCrowdAgentParams p{};
    p.radius = std::clamp(a.radius, 0.05f, m.crowdRadius);
    p.height = std::max(a.height, 0.1f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(maxSpeed, 0.0f);
    // Neighbours within eight radii are avoided: a few body lengths at walking speed, and in a
    // dense press (dozens of soldiers around one player) it bounds the neighbour search.
    p.collisionQueryRange = p.radius * 8;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 0;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (avoid) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
}

// Takes the agent's target away. Braking, it loses its speed at its acceleration (within a
// frame or two on arrival); otherwise it stands still at once.
void halt(Impl& m, int idx, bool braking = false) {
    m.crowd->resetMoveTarget(idx);
    dtCrowdAgent* ag = m.crowd->getEditableAgent(idx);
    // NOTE: without a target the crowd no longer steers the agent, and it would go on at its
    // last desired velocity.
    dtVset(ag->dvel, 0, 0, 0);
    if (braking) return;
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
}

}  // namespace

// Everything an agent asks of the mesh and the crowd.
struct AgentOps {
    // Asks the crowd to take the agent towards its destination, or, when that lies on a part
    // of the mesh it cannot reach, to the nearest point it can.
    static void request(Impl& m, NavMeshAgent& a) {
        if (a.agent_ < 0 || !m.crowd) return;
        dtPolyRef ref = 0;
        float target[3];
        if (!snap(m, a.destination_, kTargetExtents, &ref, target)) {
            // The mesh changed under the destination (a rebuild): nothing left to go to.
            a.hasDestination_ = false;
            halt(m, a.agent_);
            return;
        }
        const dtCrowdAgent* ag = m.crowd->getAgent(a.agent_);
        const int from = islandOf(m, ag->corridor.getFirstPoly());
        if (from >= 0 && islandOf(m, ref) != from) nearestOnIsland(m, from, target, &ref, target);
        a.goal_ = fromDetour(m, target);
        a.arrived_ = false;
        m.crowd->requestMoveTarget(a.agent_, ref, target);
    }

    static void resetCrowd(Impl& m);

    // Puts a listed agent on the crowd, at its object's position snapped to the mesh.
    static void place(Impl& m, NavMeshAgent& a) {
        a.agent_ = -1;
        if (!m.crowd || m.scene != &a.object().scene()) return;
        dtPolyRef ref = 0;
        float p[3];
        if (!snap(m, a.object().position(), kPlaceExtents, &ref, p)) return;
        // A bigger agent, or more agents, than the crowd was made for: make it again (which
        // places this agent too).
        if (a.radius > m.crowdRadius) {
            resetCrowd(m);
            return;
        }
        const dtCrowdAgentParams params = paramsOf(m, a, a.speed);
        a.agent_ = m.crowd->addAgent(p, &params);
        if (a.agent_ < 0) {
            m.crowdCapacity *= 2;
            resetCrowd(m);
            return;
        }
        if (a.hasDestination_ && !a.arrived_ && !a.stopped_) request(m, a);
    }

    static void remove(Impl& m, NavMeshAgent& a) {
        if (a.agent_ >= 0 && m.crowd) m.crowd->removeAgent(a.agent_);
        a.agent_ = -1;
    }
};

void AgentOps::resetCrowd(Impl& m) {
    m.crowd.reset();
    for (NavMeshAgent* a : m.agents) a->agent_ = -1;
    if (!m.mesh) return;
    m.crowdRadius = std::max(Navigation::settings.agentRadius, 0.1f);
    for (const NavMeshAgent* a : m.agents) m.crowdRadius = std::max(m.crowdRadius, a->radius);
    int capacity = std::max(kMinCrowdCapacity, m.crowdCapacity);
    while (capacity < static_cast<int>(m.agents.size()) + 1) capacity *= 2;
    m.crowdCapacity = capacity;
    m.crowd.reset(dtAllocCrowd());
    if (!m.crowd || !m.crowd->init(capacity, m.crowdRadius, m.mesh.get())) {
        Log::error("navigation: could not make a crowd of {} agents", capacity);
        m.crowd.reset();
        return;
    }
    dtObstacleAvoidanceParams avoid = *m.crowd->getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 2;
    m.crowd->setObstacleAvoidanceParams(0, &avoid);
    for (NavMeshAgent* a : m.agents) place(m, *a);
}

// --- the system ---

Navigation::Navigation(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) { current_ = this; }

Navigation::~Navigation() {
    for (NavMeshAgent* a : impl_->agents) {
        a->agent_ = -1;
        a->listed_ = false;
    }
    impl_->crowd.reset();
    impl_->query.reset();
    impl_->mesh.reset();
    if (current_ == this) current_ = nullptr;
}

Navigation* Navigation::current() { return current_; }

namespace {
// A mesh built on the loader thread, with what it was built from.
struct PreparedMesh final : ScenePreparation {
    NavMeshSettings settings;
    nav::Geometry geometry;
    nav::BuiltMesh built;
};
}  // namespace

PrepareJob Navigation::prepareJob() {
    return [settings = settings](const SceneBlueprint& blueprint) -> std::unique_ptr<ScenePreparation> {
        auto prepared = std::make_unique<PreparedMesh>();
        prepared->settings = settings;
        prepared->geometry = nav::gatherGeometry(blueprint);
        prepared->built = nav::buildMesh(prepared->geometry, settings);
        return prepared;
    };
}

void Navigation::sceneLoaded(Scene& /*scene*/, ScenePreparation* prepared) {
    auto* mesh = dynamic_cast<PreparedMesh*>(prepared);
    if (!mesh) return rebuild();
    // The mesh stands for the file; awake steps may have moved, added or switched off
    // colliders since, and the settings may have changed: then the mesh is built again here.
    nav::Geometry live = nav::gatherGeometry(engine_.scene());
    if (mesh->settings != settings || !nav::sameGeometry(live, mesh->geometry)) {
        Log::debug("navigation: \"{}\" changed while it was made; building its mesh again", engine_.scene().name());
        return adopt(live, nav::buildMesh(live, settings));
    }
    adopt(live, std::move(mesh->built));
}

void Navigation::rebuild() {
    const nav::Geometry geometry = nav::gatherGeometry(engine_.scene());
    adopt(geometry, nav::buildMesh(geometry, settings));
}

void Navigation::adopt(const nav::Geometry& geometry, nav::BuiltMesh built) {
    Impl& m = *impl_;
    m.crowd.reset();
    for (NavMeshAgent* a : m.agents) a->agent_ = -1;
    m.query.reset();
    m.mesh.reset();
    m.islands.clear();
    m.tiles = m.polygons = 0;
    m.scene = &engine_.scene();

    if (built.mesh) {
        m.mesh = std::move(built.mesh);
        m.query.reset(dtAllocNavMeshQuery());
        if (!m.query || dtStatusFailed(m.query->init(m.mesh.get(), kQueryNodes))) {
            Log::error("navigation: could not make a mesh query");
            m.query.reset();
            m.mesh.reset();
        }
    }
    if (m.mesh) {
        m.tiles = built.tiles;
        m.polygons = built.polygons;
        m.yOffset = built.yOffset;
        labelIslands(m);
    }
    Log::debug("navigation: \"{}\": {} polygons in {} tiles from {} triangles", m.scene->name(), m.polygons, m.tiles,
               geometry.triangleCount());
    AgentOps::resetCrowd(m);
}

bool Navigation::hasMesh() const { return impl_->mesh != nullptr; }
int Navigation::polygonCount() const { return impl_->polygons; }
int Navigation::tileCount() const { return impl_->tiles; }

bool Navigation::nearestPoint(Vec3 point, Vec3* onMesh, float searchRadius) const {
    const Impl& m = *impl_;
    if (!m.query || !(searchRadius >= 0)) return false;
    const float extents[3] = {searchRadius, std::max(searchRadius, settings.agentHeight), searchRadius};
    dtPolyRef ref = 0;
    float p[3];
    if (!snap(m, point, extents, &ref, p)) return false;
    // The search box is square; the radius is round.
    const Vec3 found = fromDetour(m, p);
    if (glm::length(Vec2(found.x - point.x, found.z - point.z)) > searchRadius + 1e-4f) return false;
    if (onMesh) *onMesh = found;
    return true;
}

bool Navigation::connected(Vec3 from, Vec3 to) const {
    const Impl& m = *impl_;
    dtPolyRef a = 0, b = 0;
    float pa[3], pb[3];
    if (!snap(m, from, kTargetExtents, &a, pa) || !snap(m, to, kTargetExtents, &b, pb)) return false;
    // A path joins two polygons exactly when they lie in the same connected part.
    const int island = islandOf(m, a);
    return island >= 0 && island == islandOf(m, b);
}

std::vector<Vec3> Navigation::findPath(Vec3 from, Vec3 to) const {
    const Impl& m = *impl_;
    std::vector<Vec3> out;
    if (!m.query) return out;
    dtPolyRef a = 0, b = 0;
    float pa[3], pb[3];
    if (!snap(m, from, kTargetExtents, &a, pa) || !snap(m, to, kTargetExtents, &b, pb)) return out;
    dtPolyRef path[kMaxPath];
    int n = 0;
    m.query->findPath(a, b, pa, pb, &m.filter, path, &n, kMaxPath);
    if (n == 0) return out;
    // Another island: the path ends at the point of its last polygon nearest the goal.
    if (path[n - 1] != b) m.query->closestPointOnPoly(path[n - 1], pb, pb, nullptr);
    constexpr int kMaxCorners = 64;
    float corners[kMaxCorners * 3];
    int nc = 0;
    m.query->findStraightPath(pa, pb, path, n, corners, nullptr, nullptr, &nc, kMaxCorners);
    for (int i = 0; i < nc; ++i) out.push_back(fromDetour(m, &corners[i * 3]));
    return out;
}

void Navigation::afterFrameSteps() {
    Impl& m = *impl_;
    if (!m.crowd) return;
    const float dt = engine_.clock().deltaTime();
    if (dt <= 0) return;  // paused: nothing moves
    dtCrowd& crowd = *m.crowd;

    // Designer fields may change at any time. Near the goal the top speed is also cut so that
    // the agent can brake to a stop within its stopping distance at its acceleration.
    for (NavMeshAgent* a : m.agents) {
        if (a->agent_ < 0) continue;
        const dtCrowdAgent& ag = *crowd.getAgent(a->agent_);
        float top = std::max(a->speed, 0.0f);
        bool avoid = true;
        if (walking(*a) && headingForGoal(ag)) {
            // Braking towards a point a little short of the arrival distance, so that the
            // agent reaches it at the speed it can lose in one frame (then it stops).
            const float accel = std::max(a->acceleration, 0.0f);
            const float arrive = std::max(a->stoppingDistance, NavMeshAgent::kArrivalDistance) - accel * dt * dt;
            const float left = distanceToGoal(ag) - arrive;
            if (left < kInfinity) {
                top = std::min(top, brakingSpeed(std::max(left, 0.0f), accel, dt));
                // NOTE: the crowd slows an agent in proportion to the straight distance to
                // the end of its path over the last two radii (it would crawl to a stop well
                // short of the goal, braking on top of braking): that factor is undone here.
                if (ag.ncorners > 0) {
                    const float* end = &ag.cornerVerts[(ag.ncorners - 1) * 3];
                    top /= std::clamp(dtVdist2D(ag.npos, end) / (2 * ag.params.radius), 1e-3f, 1.0f);
                }
            }
            // NOTE: obstacle avoidance keeps an agent its radius off the mesh's edges, which
            // are already its radius off the walls: a goal at an edge (beside a wall, or the
            // nearest point of an island) would never be reached. The last stretch goes
            // without it; the corridor still keeps the agent on the mesh.
            avoid = left > 4 * ag.params.radius;
        }
        const dtCrowdAgentParams want = paramsOf(m, *a, top, avoid);
        const dtCrowdAgentParams& have = ag.params;
        if (want.maxSpeed != have.maxSpeed || want.maxAcceleration != have.maxAcceleration || want.radius != have.radius ||
            want.height != have.height || want.updateFlags != have.updateFlags)
            crowd.updateAgentParameters(a->agent_, &want);
    }

    crowd.update(dt, nullptr);

    for (NavMeshAgent* a : m.agents) {
        if (a->agent_ < 0) continue;
        const dtCrowdAgent& ag = *crowd.getAgent(a->agent_);
        if (!ag.active || ag.state != DT_CROWDAGENT_STATE_WALKING) continue;
        if (walking(*a) && headingForGoal(ag) &&
            distanceToGoal(ag) <= std::max(a->stoppingDistance, NavMeshAgent::kArrivalDistance)) {
            halt(m, a->agent_, true);
            a->arrived_ = true;
        }
        SceneObject& o = a->object();
        o.setPosition(fromDetour(m, ag.npos));
        const Vec2 flat(ag.vel[0], ag.vel[2]);
        if (a->updateRotation && glm::length(flat) > kTurnSpeed) {
            const Vec3 e = o.eulerAngles();
            const float yaw = std::atan2(flat.x, flat.y) * kRadToDeg;
            o.setEulerAngles({e.x, moveTowardsAngle(e.y, yaw, std::max(a->angularSpeed, 0.0f) * dt), e.z});
        }
    }
}

// --- agents ---

NavMeshAgent::NavMeshAgent(const NavMeshAgent& other)
    : Component(other),
      speed(other.speed),
      acceleration(other.acceleration),
      angularSpeed(other.angularSpeed),
      stoppingDistance(other.stoppingDistance),
      radius(other.radius),
      height(other.height),
      updateRotation(other.updateRotation),
      destination_(other.destination_),
      stopped_(other.stopped_),
      hasDestination_(other.hasDestination_),
      arrived_(other.arrived_),
      goal_(other.goal_) {}

NavMeshAgent::~NavMeshAgent() {
    // Removal disables a live agent first; this covers one that never got that far.
    if (listed_) onDisable();
}

void NavMeshAgent::onEnable() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    Impl& m = *nav->impl_;
    if (!listed_) {
        m.agents.push_back(this);
        listed_ = true;
    }
    AgentOps::place(m, *this);
}

void NavMeshAgent::onDisable() {
    Navigation* nav = Navigation::current();
    if (!nav || !listed_) return;
    Impl& m = *nav->impl_;
    AgentOps::remove(m, *this);
    std::erase(m.agents, this);
    listed_ = false;
}

bool NavMeshAgent::setDestination(Vec3 target) {
    Navigation* nav = Navigation::current();
    if (!nav) return false;
    Impl& m = *nav->impl_;
    dtPolyRef ref = 0;
    float p[3];
    if (!snap(m, target, kTargetExtents, &ref, p)) return false;
    const Vec3 next = fromDetour(m, p);
    // Game code sets its destination every frame (a patrol point, a running player): the same
    // place again, or a step away, leaves the path being walked alone.
    if (hasDestination_ && !stopped_ && agent_ >= 0 && m.crowd && distance(next, destination_) < kRetargetDistance) {
        const dtCrowdAgent& ag = *m.crowd->getAgent(agent_);
        const bool underWay =
            !arrived_ && ag.targetState != DT_CROWDAGENT_TARGET_NONE && ag.targetState != DT_CROWDAGENT_TARGET_FAILED;
        const bool stillThere = arrived_ && distance(fromDetour(m, ag.npos), goal_) <=
                                                std::max(stoppingDistance, kArrivalDistance) + kRetargetDistance;
        if (underWay || stillThere) return true;
    }
    destination_ = next;
    goal_ = destination_;
    hasDestination_ = true;
    arrived_ = false;
    if (!stopped_) AgentOps::request(m, *this);
    return true;
}

void NavMeshAgent::setStopped(bool stopped) {
    if (stopped_ == stopped) return;
    stopped_ = stopped;
    Navigation* nav = Navigation::current();
    if (!nav || agent_ < 0) return;
    Impl& m = *nav->impl_;
    if (stopped)
        halt(m, agent_);
    else if (hasDestination_ && !arrived_)
        AgentOps::request(m, *this);
}

float NavMeshAgent::remainingDistance() const {
    if (!hasDestination_) return 0;
    Navigation* nav = Navigation::current();
    if (!nav || agent_ < 0 || !nav->impl_->crowd) return distance(object().position(), goal_);
    const Impl& m = *nav->impl_;
    const dtCrowdAgent& ag = *m.crowd->getAgent(agent_);
    if (arrived_) return distance(fromDetour(m, ag.npos), goal_);
    if (headingForGoal(ag)) {
        // Along the corridor the crowd steers by.
        const float d = distanceToGoal(ag);
        if (d < kInfinity) return d;
        return straightLength(m, ag.npos, ag.corridor.getTarget(), ag.corridor.getPath(), ag.corridor.getPathCount());
    }
    // Halted, or the path is still being planned: plan it here.
    dtPolyRef ref = 0;
    float goal[3];
    toDetour(m, goal_, goal);
    float found[3];
    if (!dtStatusSucceed(m.query->findNearestPoly(goal, kTargetExtents, &m.filter, &ref, found)) || !ref)
        return distance(fromDetour(m, ag.npos), goal_);
    return pathLength(m, ag.corridor.getFirstPoly(), ag.npos, ref, found);
}

bool NavMeshAgent::hasPath() const { return hasDestination_ && !arrived_ && agent_ >= 0; }

Vec3 NavMeshAgent::velocity() const {
    Navigation* nav = Navigation::current();
    if (!nav || agent_ < 0 || !nav->impl_->crowd) return kZero3;
    return toVec3(nav->impl_->crowd->getAgent(agent_)->vel);
}

bool NavMeshAgent::warp(Vec3 position) {
    Navigation* nav = Navigation::current();
    if (!nav) return false;
    Impl& m = *nav->impl_;
    dtPolyRef ref = 0;
    float p[3];
    if (!snap(m, position, kTargetExtents, &ref, p)) return false;
    object().setPosition(fromDetour(m, p));
    // The crowd owns an agent's position: a new one means leaving and joining again.
    if (listed_) {
        AgentOps::remove(m, *this);
        AgentOps::place(m, *this);
    }
    return true;
}

bool NavMeshAgent::isOnNavMesh() const {
    Navigation* nav = Navigation::current();
    if (!nav || agent_ < 0 || !nav->impl_->crowd) return false;
    return nav->impl_->crowd->getAgent(agent_)->state == DT_CROWDAGENT_STATE_WALKING;
}

RL_COMPONENT(NavMeshAgent, RL_FIELDS(speed, acceleration, angularSpeed, stoppingDistance, radius, height, updateRotation),
             RL_RANGE(speed, 0, 1000), RL_RANGE(acceleration, 0, 100000), RL_RANGE(angularSpeed, 0, 100000),
             RL_RANGE(stoppingDistance, 0, 10000), RL_RANGE(radius, 0, 100), RL_RANGE(height, 0, 100))

}  // namespace rl
