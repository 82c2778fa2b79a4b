#include "game/level/PlayArea.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/scene/register.h"
#include "engine/scene/scene.h"
#include "game/core/tags.h"
#include "game/player/playercontroller.h"

namespace {
// Rigid bodies are looked for this often: one that fell off the world goes a moment later,
// and the scene is not walked every frame.
constexpr float kSweepInterval = 0.5f;
}  // namespace

void PlayArea::awake() {
    // NOTE: the walls are nobody's ground. A kinematic body over them keeps them out of the
    // navigation mesh, which the loader built from the file before they were made; without it
    // the level would build its mesh a second time as it starts. The body has no shape of its
    // own, so the walls stay static colliders.
    if (!getComponent<rl::Rigidbody>()) object().addComponent<rl::Rigidbody>().isKinematic = true;
    const rl::Vec3 half = 0.5f * size;
    const float t = thickness;
    // East and west run the whole depth plus the corners; north and south fill between them.
    addWall("East", {half.x + t / 2, 0, 0}, {t, size.y, size.z + 2 * t});
    addWall("West", {-half.x - t / 2, 0, 0}, {t, size.y, size.z + 2 * t});
    addWall("North", {0, 0, half.z + t / 2}, {size.x, size.y, t});
    addWall("South", {0, 0, -half.z - t / 2}, {size.x, size.y, t});
}

void PlayArea::addWall(const char* name, rl::Vec3 offset, rl::Vec3 wallSize) {
    rl::SceneObject& wall = rl::activeScene().createObject(rl::Name{name}, &object());
    wall.setLayer(static_cast<int>(rl::kIgnoreRaycastLayer));
    wall.setLocalPosition(offset);
    wall.addComponent<rl::BoxCollider>().size = wallSize;
}

bool PlayArea::contains(rl::Vec3 point) const {
    const rl::Vec3 local = point - object().position();
    return std::fabs(local.x) <= size.x / 2 && std::fabs(local.z) <= size.z / 2;
}

void PlayArea::frame() {
    if (rl::SceneObject* player = rl::findWithTag(tags::Player); player && player->position().y < killHeight) {
        // Whatever is left of his health: the level is lost by the road every death takes.
        if (auto* body = player->getComponent<playercontroller>(); body && body->hitPoints() > 0) body->Damage(body->hitPoints());
    }
    const float now = rl::gameClock().time();
    if (now < nextSweep) return;
    nextSweep = now + kSweepInterval;
    killFallenBodies();
}

void PlayArea::killFallenBodies() {
    rl::Scene& scene = rl::activeScene();
    const rl::SceneObject* player = rl::findWithTag(tags::Player);
    scene.forEachObject([&](rl::SceneObject& o) {
        if (!o.activeInHierarchy() || o.pendingRemoval() || o.position().y >= killHeight) return;
        // Only what falls: a kinematic body stays where it is put, and the player's own kit
        // goes down with him, not away.
        const rl::Rigidbody* body = o.getComponent<rl::Rigidbody>();
        if (!body || body->isKinematic || (player && o.isChildOf(*player))) return;
        scene.destroy(o);
    });
}

RL_COMPONENT(PlayArea, RL_FIELDS(size, thickness, killHeight))
