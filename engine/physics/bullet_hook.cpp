// The door into the Bullet world for kits built on Bullet (engine/physics/bullet_hook.h).
#include "engine/physics/bullet_hook.h"

#include "engine/physics/physics_world.h"

namespace rl::bullet {

btDynamicsWorld& world() { return *PhysicsWorld::current().impl().world; }

void addAction(btActionInterface& action) { world().addAction(&action); }

void removeAction(btActionInterface& action) {
    // A component may outlive the engine's world: then there is nothing to leave.
    if (PhysicsWorld::exists()) world().removeAction(&action);
}

btRigidBody* body(const Rigidbody& rb) {
    if (!PhysicsWorld::exists()) return nullptr;
    PhysicsWorld::current().impl().flushPending();
    return PhysicsWorld::Impl::rigidOf(rb);
}

Collider* colliderOf(const btCollisionObject* o) {
    const Collider::Body* b = o ? PhysicsWorld::Impl::bodyOf(o) : nullptr;
    return b ? b->collider : nullptr;
}

}  // namespace rl::bullet
