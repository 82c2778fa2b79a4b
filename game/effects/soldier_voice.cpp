/*
 * Plays one-shot clips at the soldier's position: BulletHit only raises a flag, which the next
 * frame clears, so several hits between frames give one cry at most.
 */
#include "game/effects/soldier_voice.h"

#include "engine/engine.h"
#include "engine/navigation/navigation.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "game/effects/DamageEnemy.h"

void SoldierVoice::start() {
    if (deathSound) rl::playClipAtPoint(deathSound, object().position(), volume);
}

void SoldierVoice::frame() {
    if (hurt_) {
        hurt_ = false;
        const auto* points = getComponent<DamageEnemy>();
        if (painSound && !(points && points->dead())) rl::playClipAtPoint(painSound, object().position(), volume);
    }
    // Only a soldier on his own feet steps: one carried along (a rider) has no agent moving him.
    const auto* agent = getComponent<rl::NavMeshAgent>();
    // The negated test also turns away a NaN stride; zero would break the fmod below.
    if (!stepSound || !agent || !agent->isActiveAndEnabled() || !(stride > 0)) return;
    rl::Vec3 v = agent->velocity();
    v.y = 0;
    travelled_ += glm::length(v) * rl::gameClock().deltaTime();
    if (travelled_ < stride) return;
    // Keeps the remainder so the cadence doesn't drift: at stride 1.1, 2.5 metres leaves 0.3 and
    // sounds one step, not two.
    travelled_ = std::fmod(travelled_, stride);
    rl::playClipAtPoint(stepSound, object().position(), volume);
}

void SoldierVoice::BulletHit(float) { hurt_ = true; }

RL_COMPONENT(SoldierVoice, RL_FIELDS(stepSound, painSound, deathSound, stride, volume), RL_OPERATIONS(BulletHit))
