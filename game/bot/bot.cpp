#include "game/bot/bot.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "engine/scene/scene.h"
#include "game/core/input_names.h"
#include "game/core/player_values.h"
#include "game/core/tags.h"
#include "game/level/LevelLogic.h"
#include "game/player/SniperShooter.h"
#include "game/player/gun_shooter.h"
#include "game/player/look.h"
#include "game/player/playercontroller.h"
#include "kits/weapons/rigs.h"
#include "kits/weapons/weapon_inventory.h"

namespace bot {
namespace {

// Tuning.
constexpr float kLookTimeConstant = 0.06f;  // s: the look closes 1 - e^(-dt/this) of its error each frame
constexpr float kMaxTurnRate = 400;         // degrees per second, at most
constexpr float kSniperRange = 75;          // m: engage within this along a clear line
constexpr float kRifleRange = 45;
constexpr float kRunDistance = 20;          // m of route left above which the bot runs
constexpr float kCornerReached = 0.7f;      // m: a route corner this close is passed
constexpr double kReplanEvery = 1.0;        // s of game time
constexpr float kReplanMoved = 3;           // m the goal may move before the route is planned again
constexpr double kStuckAfter = 2.0;         // s without a metre of progress
constexpr float kLowAmmo = 2;               // rounds left in the drawn gun, clip and reserve
constexpr float kAimedDistance = 12;        // m beyond which the sniper rifle fires through its scope
constexpr float kOnTarget = 1.5f;           // degrees: the widest the view may be off its aim point to fire
constexpr float kBulletSpeed = 400;         // m/s: the sniper bullet's (content/prefabs/SniperBullet.json)

// The player's own body and anything under it never block the bot's own line.
constexpr std::uint32_t kLineMask = rl::kDefaultRaycastLayers & ~(1u << 8);

const Bot* running_ = nullptr;

float wrap180(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0) a += 360.0f;
    return a - 180.0f;
}

bool hasComponentNamed(const rl::SceneObject& o, std::string_view name) {
    for (const auto& c : o.components())
        if (c->className() == name) return true;
    return false;
}

// Where to aim at an object: the middle of its first collider, or a chest's height above it.
rl::Vec3 aimPointOf(const rl::SceneObject& o) {
    if (const auto* c = o.getComponent<rl::Collider>()) {
        if (c->enabled()) return c->bounds().center;
    }
    return o.position() + rl::Vec3(0, 1.2f, 0);
}

// A soldier is met anywhere on him; a weak point only on itself (the vehicle's own body
// round it takes the shot otherwise).
bool strikes(const rl::SceneObject& hit, const rl::SceneObject& target, bool exact) {
    if (&hit == &target || hit.isChildOf(target)) return true;
    return !exact && target.isChildOf(hit);
}

// The player's rocket launcher, when it is out.
const rl::SceneObject* launcherInHand(const rl::SceneObject& o) {
    if (!o.activeInHierarchy()) return nullptr;
    if (hasComponentNamed(o, "RocketLauncher")) return &o;
    for (const rl::SceneObject* c : o.children())
        if (const rl::SceneObject* found = launcherInHand(*c)) return found;
    return nullptr;
}

}  // namespace

Bot::Bot(rl::Engine& engine) : engine_(engine) { running_ = this; }
Bot::~Bot() {
    if (running_ == this) running_ = nullptr;
}

const Bot* Bot::running() { return running_; }

nlohmann::json Bot::report() const {
    return {{"won", figures_.won},
            {"lost", figures_.lost},
            {"timeToWin", figures_.won ? nlohmann::json(figures_.timeToWin) : nlohmann::json(nullptr)},
            {"shotsFired", figures_.shotsFired},
            {"budget", figures_.budget >= 0 ? nlohmann::json(figures_.budget) : nlohmann::json(nullptr)}};
}

void Bot::press(rl::Name button) { want_.buttons[button] = true; }

// Everything is written once a frame, so that a held button never reads as pressed anew.
void Bot::flush() {
    rl::Input& in = engine_.input();
    in.setAxis(inputs::Horizontal, want_.move.x);
    in.setAxis(inputs::Vertical, want_.move.y);
    in.setAxis(inputs::MouseX, want_.look.x);
    in.setAxis(inputs::MouseY, want_.look.y);
    for (rl::Name b : {inputs::Fire1, inputs::Fire2, inputs::Aim, inputs::Reload, inputs::Crouch, inputs::Jump}) {
        auto it = want_.buttons.find(b);
        in.setButton(b, it != want_.buttons.end() && it->second);
    }
    in.setKey(inputs::KeyC, want_.keyC);
}

bool Bot::rayMeets(rl::Vec3 from, rl::Vec3 direction, const Target& target) const {
    rl::RaycastHit hit;
    if (!rl::Physics::raycast(from, direction, &hit, target.distance + 5, kLineMask)) return false;
    return strikes(hit.object(), *target.aimAt, target.aimAt != target.object);
}

bool Bot::clearLine(rl::Vec3 from, const Target& target) const {
    const rl::Vec3 d = target.point - from;
    const float len = glm::length(d);
    if (len < 1e-3f) return true;
    return rayMeets(from, d / len, target);
}

bool Bot::chooseTarget(rl::SceneObject& player, rl::Vec3 eye, Target& out) {
    rl::Scene& scene = engine_.scene();
    // A rocket launcher in hand takes a vehicle by its body; anything else needs the weak point.
    const bool rockets = launcherInHand(player) != nullptr;
    Target best;
    bool found = false;
    float bestScore = 0;
    auto consider = [&](rl::Name tag, bool counted) {
        if (!counted) return;
        for (rl::SceneObject* o : scene.findAllWithTag(tag)) {
            if (!o->activeInHierarchy() || o->pendingRemoval() || done_.count(o)) continue;
            Target t;
            t.object = o;
            t.aimAt = o;
            if (tag == tags::Vehicle && !rockets) {
                // The weak point: a child tagged "Barrel".
                rl::SceneObject* weak = nullptr;
                for (rl::SceneObject* c : o->children())
                    if (c->activeInHierarchy() && c->compareTag(tags::Barrel)) weak = c;
                if (!weak) continue;
                t.aimAt = weak;
            }
            t.point = aimPointOf(*t.aimAt);
            t.distance = glm::length(t.point - eye);
            bool clear = clearLine(eye, t);
            if (!clear) {
                // Part of it may show where its middle is hidden (a head over a rail, the top
                // of a drum over a jeep's side).
                if (const auto* c = t.aimAt->getComponent<rl::Collider>()) {
                    const rl::Bounds b = c->bounds();
                    const rl::Vec3 e = b.extents * 0.7f;
                    for (rl::Vec3 offset : {rl::Vec3(0, e.y, 0), rl::Vec3(e.x, 0, 0), rl::Vec3(-e.x, 0, 0), rl::Vec3(0, 0, e.z),
                                            rl::Vec3(0, 0, -e.z), rl::Vec3(0, -e.y, 0)}) {
                        Target probe = t;
                        probe.point = b.center + offset;
                        if (clearLine(eye, probe)) {
                            t.point = probe.point;
                            clear = true;
                            break;
                        }
                    }
                }
            }
            // Nearest first, with a line already clear counting as a good deal nearer.
            const float score = t.distance * (clear ? 0.5f : 1.0f);
            if (!found || score < bestScore) {
                best = t;
                bestScore = score;
                found = true;
            }
        }
    };
    if (best.object != lastTarget_) orbit_ = 0;
    consider(tags::Terrorist, LevelLogic::enemyTerroristInScene > 0);
    consider(tags::TowerTerrorist, LevelLogic::towerTerroristInScene > 0);
    consider(tags::Vehicle, LevelLogic::enemyVehicleInScene > 0);
    if (found) out = best;
    return found;
}

void Bot::turnTowards(rl::SceneObject& player, rl::SceneObject& camera, rl::Vec3 point, float dt) {
    const rl::Vec3 eye = camera.position();
    const rl::Vec3 d = point - eye;
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    const rl::Vec3 fwd = camera.forward();
    const float yawNow = glm::degrees(std::atan2(fwd.x, fwd.z));
    const float pitchNow = glm::degrees(std::asin(std::clamp(fwd.y, -1.0f, 1.0f)));
    float yawError = flat > 1e-3f ? wrap180(glm::degrees(std::atan2(d.x, d.z)) - yawNow) : 0;
    float pitchError = glm::degrees(std::atan2(d.y, std::max(flat, 1e-3f))) - pitchNow;

    // A fixed share of the error by game time closes it without overshoot at any frame rate.
    const float share = 1.0f - std::exp(-dt / kLookTimeConstant);
    const float maxStep = kMaxTurnRate * dt;
    const float yawStep = std::clamp(yawError * share, -maxStep, maxStep);
    const float pitchStep = std::clamp(pitchError * share, -maxStep, maxStep);

    // The look turns axis × sensitivity × smooth × frame time × speed degrees in a frame.
    float yawPerUnit = 0, pitchPerUnit = 0;
    if (const auto* body = player.getComponent<playerrotate>())
        yawPerUnit = (PlayerValues::aimed ? body->aimSens : body->normalSens) * body->smooth * body->speed * dt;
    if (const auto* pivot = camera.getComponent<camerarotate>())
        pitchPerUnit = (PlayerValues::aimed ? pivot->aimSens : pivot->normalSens) * pivot->smooth * pivot->speed * dt;
    want_.look.x = std::abs(yawPerUnit) > 1e-9f ? yawStep / yawPerUnit : 0;
    want_.look.y = std::abs(pitchPerUnit) > 1e-9f ? pitchStep / pitchPerUnit : 0;
}

void Bot::walkTowards(rl::SceneObject& player, rl::SceneObject& camera, rl::Vec3 goal, float dt, bool run, bool faceRoute) {
    const double now = engine_.clock().timePrecise();
    const rl::Vec3 at = player.position();
    rl::Navigation* nav = rl::Navigation::current();
    if (nav && nav->hasMesh() &&
        (path_.empty() || now - pathTime_ > kReplanEvery || glm::length(goal - pathGoal_) > kReplanMoved)) {
        path_ = nav->findPath(at, goal);
        pathGoal_ = goal;
        pathTime_ = now;
    }
    // Past the corners already reached (the first is where the bot stands).
    while (!path_.empty()) {
        const rl::Vec3 c = path_.front();
        if (glm::length(rl::Vec2(c.x - at.x, c.z - at.z)) > kCornerReached) break;
        path_.erase(path_.begin());
    }
    const rl::Vec3 next = path_.empty() ? goal : path_.front();
    rl::Vec3 dir = next - at;
    dir.y = 0;
    const float len = glm::length(dir);
    if (len < 1e-3f) return;
    dir /= len;

    // Stuck against something: a jump and a sidestep for a second.
    if (glm::length(at - progressMark_) > 1.0f) {
        progressMark_ = at;
        progressTime_ = now;
    } else if (now - progressTime_ > kStuckAfter) {
        progressTime_ = now;
        unstickUntil_ = now + 1.0;
        unstickSide_ = -unstickSide_;
        path_.clear();
        press(inputs::Jump);
    }

    if (faceRoute) turnTowards(player, camera, camera.position() + dir * 10.0f, dt);
    // The move axes are the camera's forward and right on the ground.
    rl::Vec3 fwd = camera.forward();
    fwd.y = 0;
    fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : rl::Vec3(0, 0, 1);
    const rl::Vec3 right(fwd.z, 0, -fwd.x);
    float v = glm::dot(dir, fwd), h = glm::dot(dir, right);
    if (now < unstickUntil_) h += 0.8f * unstickSide_;
    const float m = std::max({std::abs(v), std::abs(h), 1e-3f});
    want_.move = {h / m, v / m};
    // Running needs the way ahead (Fire2 runs while moving forward) and an unaimed rifle.
    want_.buttons[inputs::Fire2] = run && v / m > 0.9f && !PlayerValues::aimed;
}

void Bot::frameBegin() {
    rl::Scene& scene = engine_.scene();
    want_ = {};
    struct Flush {
        Bot& bot;
        ~Flush() { bot.flush(); }
    } flushAtEnd{*this};

    const LevelLogic* hub = LevelLogic::intance.get();
    rl::SceneObject* player = scene.findWithTag(tags::Player);
    if (!hub || !player) return;
    const double now = engine_.clock().timePrecise();
    if (hub_ != hub) {
        // A new level: its figures start now.
        hub_ = hub;
        figures_ = {};
        started_ = true;
        startTime_ = now;
        done_.clear();
        path_.clear();
        lastGun_ = nullptr;
        lastVehicles_ = LevelLogic::enemyVehicleInScene;
        lastTowers_ = LevelLogic::towerTerroristInScene;
        if (const auto* budget = hub->object().getComponent<BotBudget>()) figures_.budget = budget->seconds;
    }
    if (hub->levelComplete && !figures_.won) {
        figures_.won = true;
        figures_.timeToWin = now - startTime_;
    }
    if (hub->gameOver) figures_.lost = true;

    // Real shots: rounds that left the drawn gun's clip since the last frame.
    auto* inventory = player->getComponent<WeaponInventory>();
    rl::SceneObject* weapon = inventory ? inventory->drawnWeapon() : nullptr;
    GunShooter* gun = weapon ? weapon->getComponent<GunShooter>() : nullptr;
    if (gun) {
        if (gun == lastGun_ && gun->currentammo < lastClip_) figures_.shotsFired += lastClip_ - gun->currentammo;
        lastGun_ = gun;
        lastClip_ = gun->currentammo;
    } else {
        lastGun_ = nullptr;
    }
    // A counter that fell while the bot fired at a vehicle or a tower soldier: that one is done.
    if (lastFiredAt_ && (LevelLogic::enemyVehicleInScene < lastVehicles_ || LevelLogic::towerTerroristInScene < lastTowers_))
        done_.insert(lastFiredAt_);
    lastVehicles_ = LevelLogic::enemyVehicleInScene;
    lastTowers_ = LevelLogic::towerTerroristInScene;

    if (figures_.won || hub->gameOver || LevelLogic::gamePaused) {
        return;
    }
    const float dt = engine_.clock().deltaTime();
    auto* body = player->getComponent<playercontroller>();
    rl::SceneObject* camera = body ? body->mycamera.get() : nullptr;
    if (dt <= 0 || !camera) return;

    const float health = body->hitPoints();
    if (health < lastHealth_) hurtTime_ = now;
    lastHealth_ = health;

    const rl::Vec3 eye = camera->position();
    // The rocket launcher the level's display brings out on "C" in place of the sniper rifle:
    // kept for vehicles, put back for anything else.
    const rl::SceneObject* launcher = launcherInHand(*player);
    if (launcher) gun = nullptr;
    const bool sniper = gun && dynamic_cast<SniperShooter*>(gun) != nullptr;
    const int roundsLeft = gun ? gun->currentammo + gun->ammo : 0;

    Target target;
    const bool haveTarget = chooseTarget(*player, eye, target);
    if (launcher && (!haveTarget || !target.object->compareTag(tags::Vehicle))) {
        if (now - switchTime_ > 1.5) {
            switchTime_ = now;
            want_.keyC = true;
        }
        return;
    }

    // Weapons: the sniper rifle takes every kind of enemy; another gun only soldiers while two
    // or more are counted (the last falls only to a sniper bullet), and only while the sniper
    // rifle is dry. With nothing that serves, the bot fetches ammunition.
    int sniperIndex = -1, otherIndex = -1, sniperRounds = 0, otherRounds = 0;
    if (inventory)
        for (std::size_t i = 0; i < inventory->weapons.size(); ++i) {
            rl::SceneObject* w = inventory->weapons[i].get();
            GunShooter* g = w ? w->getComponent<GunShooter>() : nullptr;
            if (!g) continue;
            const int rounds = g->currentammo + g->ammo;
            if (dynamic_cast<SniperShooter*>(g)) {
                if (sniperIndex < 0 || rounds > sniperRounds) sniperIndex = static_cast<int>(i), sniperRounds = rounds;
            } else if (otherIndex < 0 || rounds > otherRounds) {
                otherIndex = static_cast<int>(i), otherRounds = rounds;
            }
        }
    const bool needsSniper = haveTarget && (!target.object->compareTag(tags::Terrorist) || LevelLogic::enemyTerroristInScene < 2);
    int wanted = inventory ? inventory->currentWeapon : -1;
    if (sniperIndex >= 0 && sniperRounds > 0) wanted = sniperIndex;
    else if (otherIndex >= 0 && otherRounds > 0 && !needsSniper) wanted = otherIndex;
    const bool armed = launcher != nullptr || (wanted >= 0 && ((wanted == sniperIndex && sniperRounds > 0) || (wanted == otherIndex && otherRounds > 0 && !needsSniper)));
    if (inventory && gun && !launcher && wanted != inventory->currentWeapon && !inventory->switching() && inventory->canSwitch &&
        now - switchTime_ > 1.5) {
        switchTime_ = now;
        if (PlayerValues::aimed && sniper) press(inputs::Aim);  // out of the scope first; switching comes next time
        else engine_.sendPlayerMessage("SwitchWeapon");  // as the window's switch: a demo records it
        return;
    }

    // Where the shot must go: ahead of a moving target by the bullet's flight, above it by its drop.
    rl::Vec3 aim = target.point;
    if (haveTarget) {
        if (target.aimAt != trackedObject_) {
            trackedObject_ = target.aimAt;
            trackedVelocity_ = rl::Vec3(0.0f);
        } else {
            const rl::Vec3 v = (target.aimAt->position() - trackedPoint_) / dt;
            trackedVelocity_ += (v - trackedVelocity_) * (1.0f - std::exp(-dt / 0.15f));
        }
        trackedPoint_ = target.aimAt->position();
        if (sniper) {
            const float t = target.distance / kBulletSpeed;
            aim += trackedVelocity_ * t - rl::Physics::gravity() * (0.5f * t * t);
        }
    }

    Mode mode = Mode::Approach;
    // A few metres of slack once engaged, so the bot does not flicker at the edge of its range.
    const float range = (sniper ? kSniperRange : kRifleRange) + (lastMode_ == Mode::Engage ? 5.0f : 0.0f);
    const bool lineClear = haveTarget && target.distance <= range && clearLine(eye, target);
    if (lineClear && armed) mode = Mode::Engage;
    rl::SceneObject* box = nullptr;
    if (!armed || (gun && roundsLeft <= kLowAmmo && !lineClear)) {
        // The nearest box for the sniper rifle, else any.
        float bestD = 0;
        bool bestForSniper = false;
        scene.forEachObject([&](rl::SceneObject& o) {
            const auto* pickup = o.activeInHierarchy() ? o.getComponent<AmmoPickup>() : nullptr;
            if (!pickup) return;
            const bool forSniper = pickup->weapon == sniperIndex;
            const float d = glm::length(o.position() - player->position());
            if (!box || (forSniper && !bestForSniper) || (forSniper == bestForSniper && d < bestD)) box = &o, bestD = d, bestForSniper = forSniper;
        });
        if (box) mode = Mode::Resupply;
    }
    if (!haveTarget && mode != Mode::Resupply) return;
    if (mode != lastMode_ || (haveTarget ? target.object : nullptr) != lastTarget_) {
        static constexpr const char* kModes[] = {"approach", "engage", "resupply"};
        rl::Log::debug("Bot {} {} at {:.1f} m, health {:.0f}, rounds {}", kModes[static_cast<int>(mode)],
                       haveTarget ? target.object->name() : std::string("-"), haveTarget ? target.distance : 0.0f, health, roundsLeft);
        lastTarget_ = haveTarget ? target.object : nullptr;
    }
    lastMode_ = mode;

    // The scope: through it for a far target while engaging, out of it otherwise (a faster look).
    const bool wantAimed = sniper && mode == Mode::Engage && target.distance > kAimedDistance;
    if (sniper && PlayerValues::aimed != wantAimed && now - aimToggleTime_ > 0.3 && !gun->isReloading()) {
        aimToggleTime_ = now;
        press(inputs::Aim);
    }
    if (gun && !sniper) want_.buttons[inputs::Aim] = mode == Mode::Engage;

    switch (mode) {
        case Mode::Resupply:
            walkTowards(*player, *camera, box->position(), dt, true, true);
            break;
        case Mode::Approach: {
            // A target well above the ground is seen from a distance, not from under it; where
            // the line stays blocked at the spot, the next spot round the target is tried.
            rl::Vec3 base = target.object->position();
            const rl::Vec3 at = player->position();
            rl::Vec3 goal = base;
            const float rise = target.point.y - at.y;
            rl::Vec2 away(at.x - base.x, at.z - base.z);
            if (rise > 3 || orbit_ > 0) {
                if (glm::length(away) < 1e-3f) away = {0, -1};
                away = glm::normalize(away);
                const float turn = glm::radians(50.0f * static_cast<float>(orbit_));
                const rl::Vec2 dir(away.x * std::cos(turn) - away.y * std::sin(turn), away.x * std::sin(turn) + away.y * std::cos(turn));
                const float standoff = std::max(12.0f, 2.5f * rise);
                goal = base + rl::Vec3(dir.x, 0, dir.y) * standoff;
                goal.y = at.y;
                if (rl::Navigation* nav = rl::Navigation::current()) nav->nearestPoint(goal, &goal, 6);
            }
            if (glm::length(rl::Vec2(goal.x - at.x, goal.z - at.z)) < 1.5f) {
                ++orbit_;
                path_.clear();
            }
            const float left = path_.empty() ? target.distance : glm::length(path_.back() - at);
            walkTowards(*player, *camera, goal, dt, left > kRunDistance, true);
            // Reload on the way rather than in the fight.
            if (gun && gun->currentammo < gun->clipSize && gun->ammo > 0 && !gun->isReloading() && now - reloadTime_ > 2) {
                reloadTime_ = now;
                press(inputs::Reload);
            }
            break;
        }
        case Mode::Engage: {
            path_.clear();
            progressTime_ = now;
            progressMark_ = player->position();
            turnTowards(*player, *camera, aim, dt);
            // Hurt lately: a little strafe, side to side every second and a half.
            if (now - hurtTime_ < 3.0 && !PlayerValues::aimed) {
                const int side = static_cast<int>(std::floor(now / 1.5)) % 2 == 0 ? 1 : -1;
                want_.move.x = 0.7f * side;
            }
            if (gun && gun->currentammo <= 0 && gun->ammo > 0 && !gun->isReloading() && now - reloadTime_ > 1) {
                reloadTime_ = now;
                press(inputs::Reload);
            }
            // Fire once the view has settled on the aim point: for a still target when the
            // camera's own ray meets it, for a moving one when the view leads it closely enough.
            const rl::Vec3 d = aim - eye;
            const float off = glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(d), camera->forward()), -1.0f, 1.0f)));
            const rl::Vec3 size = target.aimAt->getComponent<rl::Collider>() ? target.aimAt->getComponent<rl::Collider>()->bounds().extents
                                                                              : rl::Vec3(0.3f);
            const float radius = std::max(0.1f, 0.6f * std::min({size.x, size.y, size.z}));
            const bool settled = off < std::min(kOnTarget, glm::degrees(std::atan2(radius, target.distance)));
            const bool moving = glm::length(trackedVelocity_) > 0.5f;
            const bool meets = moving ? settled : settled && rayMeets(eye, camera->forward(), target);
            if ((gun || launcher) && meets && (!sniper || PlayerValues::aimed == wantAimed)) {
                want_.buttons[inputs::Fire1] = true;
                lastFiredAt_ = target.object;
            }
            break;
        }
    }
}

}  // namespace bot

RL_COMPONENT(BotBudget, RL_FIELDS(seconds), RL_RANGE(seconds, 0, 86400))
