#include "game/effects/shell_case.h"

#include "engine/physics/physics.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"

namespace {
rl::Vec3 capped(rl::Vec3 v, float most) {
    const float length = glm::length(v);
    return length > most && length > 0 ? v * (most / length) : v;
}
}  // namespace

void ShellCase::frame() {
    auto* body = getComponent<rl::Rigidbody>();
    if (!body || body->isKinematic) return;
    // Every frame, not only the first: whenever the push lands, the case is slowed after it.
    body->setVelocity(capped(body->velocity(), maxSpeed));
    body->setAngularVelocity(capped(body->angularVelocity(), maxSpin));
}

RL_COMPONENT(ShellCase, RL_FIELDS(maxSpeed, maxSpin))
