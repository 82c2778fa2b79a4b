/*
 * Turns a hit into lost points and, when they run out, a fall; the subclass supplies the
 * arithmetic and death steps, this code their order.
 */
#include "kits/damage/damage.h"

#include "engine/base/trace.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

namespace damage {

bool Mortal::takeHit(const Hit& hit) {
    if (dead()) return false;  // only the frame's removal is left
    if (rl::Trace::on(rl::TraceKind::Hit)) [[unlikely]]
        rl::TraceEvent(rl::TraceKind::Hit)
            .text("target", object().name())
            .text("component", className())
            .number("amount", hit.amount)
            .point("point", hit.point)
            .text("cause", hit.cause == Cause::SniperBullet ? "sniperBullet" : "unknown");
    losePoints(hit);
    // Asked again after the loss, so only the hit that brings death returns true.
    if (!dead()) return false;
    fall(hit);
    return true;
}

void Mortal::fall(const Hit& hit) {
    // Runs before remains() is asked, so changes made here can still shape what is left.
    falling(hit);
    const Remains left = remains();
    rl::Scene& scene = object().scene();
    if (left.body) {
        rl::SceneObject& copy = scene.instantiate(*left.body, object().position(), object().rotation());
        if (left.bodyLifeTime > 0) scene.destroy(copy, left.bodyLifeTime);
    }
    if (left.removeFallen) scene.destroy(object());
}

}  // namespace damage
