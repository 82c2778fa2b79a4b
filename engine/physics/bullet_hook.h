#pragma once
// A narrow door into the Bullet world for the kits built on Bullet's own machinery (the
// vehicle layer's raycast vehicle). Everything else goes through engine/physics/physics.h.
//
// - An action added here runs once per fixed step, inside the step's simulation, with the
//   step's exact time (0.02 s of game time): whatever it does is independent of frame rate.
//   Remove it before it is freed; the world forgets its actions when it goes.
// - body() is the Bullet body of a rigid body now, or nullptr while it has none (no collider,
//   disabled, inactive). NOTE: the world makes a body anew when its shape changes, so keep
//   the pointer for one step only and ask again.
// - colliderOf() tells which collider a Bullet object stands for (nullptr for none of ours).
#include <btBulletDynamicsCommon.h>

#include "engine/physics/physics.h"

namespace rl::bullet {

btDynamicsWorld& world();
void addAction(btActionInterface& action);
void removeAction(btActionInterface& action);

btRigidBody* body(const Rigidbody& rb);
Collider* colliderOf(const btCollisionObject* o);

}  // namespace rl::bullet
