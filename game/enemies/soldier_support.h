#pragma once
// Small helpers the soldier behaviours share.
#include <optional>
#include <vector>

#include "engine/animation/clip_animation.h"
#include "engine/base/errors.h"
#include "engine/base/trace.h"
#include "engine/engine.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/scene/fields.h"
#include "engine/scene/object.h"
#include "engine/sound/audio.h"
#include "game/core/names.h"
#include "game/core/random_range.h"
#include "game/core/required.h"
#include "game/core/tags.h"
#include "game/enemies/fire_cycle.h"
#include "game/level/LevelLogic.h"
#include "game/player/playercontroller.h"

namespace soldier {

// The active object with `tag`; a missing one ends the step.
inline rl::SceneObject& tagged(rl::Name tag) {
    rl::SceneObject* o = rl::findWithTag(tag);
    if (!o) throw rl::MissingReference(fmt::format("no active object tagged \"{}\"", tag.str()));
    return *o;
}

// A component the soldier's own object must carry (looked up on each use).
template <class T> T& own(const rl::Component& self, const char* what) {
    return requiredComponent<T>(self.object(), what);
}

// Starts `cycle` once the clock has passed its start: "StopEffect" is invoked at once and
// "StartEffect" the rest later, both by name on `self`. NOTE: a zero-delay "StopEffect" runs
// only in the next frame's invocation pass, after that frame's steps, so the cycle holds fire
// itself from this frame on. Nothing when no cycle starts.
inline std::optional<FireCycle::Start> startCycle(rl::Component& self, FireCycle& cycle, float now) {
    if (!cycle.due(now)) return std::nullopt;
    const FireCycle::Start start = cycle.begin(now);
    self.invoke(operations::StopEffect, 0);
    self.invoke(operations::StartEffect, cycle.rest());
    return start;
}

inline rl::ClipAnimation& animation(const rl::Component& self) { return own<rl::ClipAnimation>(self, "ClipAnimation"); }

inline const rl::AnimationClip& clipOf(const rl::AnimationClipRef& clip, const char* field) {
    if (!clip) throw rl::MissingReference(fmt::format("{} is not set", field));
    return *clip;
}

// Cross-fades to a clip drawn at random from `list` over 0.2 s; an empty list ends the step.
inline void crossFadeRandom(const rl::Component& self, const std::vector<rl::AnimationClipRef>& list, const char* field) {
    const auto& clip = rl::checkedAt(list, randomRange(0, static_cast<int>(list.size())), field);
    animation(self).crossFade(rl::Name(clipOf(clip, field).name), 0.2f);
}

inline void playShot(const rl::Component& self, const rl::AudioClipRef& sound) {
    own<rl::AudioSource>(self, "AudioSource").playOneShot(sound);
}

// The first collider on the line from `from` to `to` (every layer but ignore-ray-cast).
inline rl::Collider* firstHit(rl::Vec3 from, rl::Vec3 to) {
    rl::RaycastHit hit;
    return rl::Physics::linecast(from, to, &hit) ? hit.collider : nullptr;
}

// Where a soldier looks and aims from, above the point he stands on. NOTE: it lies inside his
// own capsule, which a line starting inside it does not strike.
inline constexpr float kEyeHeight = 1.6f;

inline rl::Vec3 eyeOf(const rl::SceneObject& soldier) { return soldier.position() + rl::Vec3(0, kEyeHeight, 0); }

// The middle of the player's body: the centre of his collider, else a metre above his feet.
inline rl::Vec3 bodyCentreOf(const rl::SceneObject& player) {
    if (const auto* body = player.getComponent<rl::Collider>()) return player.transformPoint(body->center);
    return player.position() + rl::Vec3(0, 1, 0);
}

// The first collider on a soldier's line of sight to the player: from his eyes to the middle
// of the player's body, so that on open ground it clears the terrain between their feet and
// meets the player's capsule square on.
inline rl::Collider* sightHit(const rl::SceneObject& soldier, const rl::SceneObject& player) {
    return firstHit(eyeOf(soldier), bodyCentreOf(player));
}

// Whether the soldier has a clear line to the player: the first thing on it is the player.
inline rl::SceneObject* seenPlayer(const rl::SceneObject& soldier, const rl::SceneObject& player) {
    rl::Collider* hit = sightHit(soldier, player);
    return hit && hit->object().compareTag(tags::Player) ? &hit->object() : nullptr;
}

// A dead player draws no more fire: his controller's hit points, or the level's record of them
// where he has no controller.
inline bool playerDown(const rl::SceneObject& player) {
    if (const auto* controller = player.getComponent<playercontroller>()) return controller->hitPoints() <= 0;
    return LevelLogic::playerHealth <= 0;
}

// Damage a shooter sends on every frame it fires: the designer's amount is what one frame at
// 60 frames per second takes, so the frame's share keeps the loss per second the same at any
// frame rate.
inline float frameShare(float amountAt60) { return amountAt60 * rl::gameClock().deltaTime() * 60; }

// One frame of fire at the player: with a clear line, the frame's share of `amountAt60`.
inline void hurtOnSight(const rl::SceneObject& soldier, const rl::SceneObject& player, float amountAt60) {
    rl::SceneObject* struck = seenPlayer(soldier, player);
    if (rl::Trace::on(rl::TraceKind::Shot)) [[unlikely]] {
        rl::TraceEvent line(rl::TraceKind::Shot);
        line.text("shooter", soldier.name());
        if (struck) line.text("target", struck->name()).number("amount", frameShare(amountAt60)).point("point", bodyCentreOf(player));
        else line.none("target").number("amount", 0.0f).none("point");
    }
    if (struck) struck->sendMessage(messages::Damage, frameShare(amountAt60));
}

}  // namespace soldier

// A soldier's agent in its describe: where it is sent and whether it is halted (null: none).
inline void describeAgent(const rl::Ref<rl::NavMeshAgent>& agent, nlohmann::json& out) {
    const rl::NavMeshAgent* a = agent.get();
    out["agentDestination"] = a ? rl::shortest(a->destination()) : nlohmann::json(nullptr);
    out["agentStopped"] = a ? nlohmann::json(a->isStopped()) : nlohmann::json(nullptr);
}
