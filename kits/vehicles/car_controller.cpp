// The car on Bullet's raycast vehicle (kits/vehicles/car_controller.h).
#include "kits/vehicles/car_controller.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_hook.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"

namespace vehicles {

namespace {

// Below this speed (units per second) the footbrake reverses and the throttle stops braking
// a car that rolls backwards.
constexpr float kStandstill = 0.5f;
// What slows a car that nobody drives: a small share of its weight per wheel.
constexpr float kRollingResistance = 0.015f;
// The top gear pulls with this share of first gear's torque.
constexpr float kTopGearTorque = 0.5f;
constexpr float kGravity = 9.81f;

btVector3 toBt(rl::Vec3 v) { return {v.x, v.y, v.z}; }

// Wheel rays that see the world but not the car itself (its collider and everything under
// it, such as wheel and door colliders) and no triggers. Static ground is not a Bullet rigid
// body, so it answers as Bullet's fixed body, which the tyre friction needs to push against.
struct WheelRaycaster : btVehicleRaycaster {
    const rl::SceneObject* car = nullptr;

    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        const rl::SceneObject* car;
        Callback(const btVector3& from, const btVector3& to, const rl::SceneObject* c)
            : ClosestRayResultCallback(from, to), car(c) {
            m_collisionFilterGroup = -1;
            m_collisionFilterMask = -1;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!o->hasContactResponse()) return false;
            const rl::Collider* c = rl::bullet::colliderOf(o);
            if (!c) return true;
            if (c->isTrigger) return false;
            const rl::SceneObject& x = c->object();
            return &x != car && !x.isChildOf(*car) && !car->isChildOf(x);
        }
    };

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        Callback cb(from, to, car);
        rl::bullet::world().rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.safeNormalize();
        result.m_distFraction = cb.m_closestHitFraction;
        auto* hit = const_cast<btRigidBody*>(btRigidBody::upcast(cb.m_collisionObject));
        return hit ? hit : &btTypedConstraint::getFixedBody();
    }
};

}  // namespace

struct CarController::Vehicle : btActionInterface {
    CarController& car;
    WheelRaycaster raycaster;
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btRaycastVehicle> raycast;
    btRigidBody* chassis = nullptr;
    bool added = false;

    explicit Vehicle(CarController& c) : car(c) {}
    // Called by the world in every fixed step, with that step's time.
    void updateAction(btCollisionWorld*, btScalar seconds) override { car.fixedStep(seconds); }
    void debugDraw(btIDebugDraw*) override {}

    void add() {
        if (added || !rl::PhysicsWorld::exists()) return;
        rl::bullet::addAction(*this);
        added = true;
    }
    void remove() {
        if (added) rl::bullet::removeAction(*this);
        added = false;
        raycast.reset();
        chassis = nullptr;
    }

    // The wheels on the body Bullet has now (a rebuilt body needs them again).
    void build(btRigidBody& body) {
        const CarController& c = car;
        chassis = &body;
        raycaster.car = &c.object();
        raycast = std::make_unique<btRaycastVehicle>(tuning, &body, &raycaster);
        raycast->setCoordinateSystem(0, 1, 2);  // right X, up Y, forward Z
        std::vector<rl::Vec3> at = c.wheelPositions;
        if (at.size() < 4) {
            const float x = c.track * 0.5f, z = c.wheelbase * 0.5f, y = c.wheelHeight;
            at = {{-x, y, z}, {x, y, z}, {-x, y, -z}, {x, y, -z}};
        }
        // Attachment points in the body's own frame (it sits at the collider's centre).
        const btTransform toBody = body.getCenterOfMassTransform().inverse();
        const float mass = body.getInvMass() > 0 ? 1.0f / body.getInvMass() : 1.0f;
        for (int i = 0; i < 4; ++i) {
            const rl::Vec3 world = c.object().transformPoint(at[i]);
            btWheelInfo& w = raycast->addWheel(toBody * toBt(world), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                               c.suspensionRestLength, c.wheelRadius, tuning, i < 2);
            w.m_suspensionStiffness = c.suspensionStiffness;
            w.m_wheelsDampingCompression = c.suspensionDamping;
            w.m_wheelsDampingRelaxation = c.suspensionDamping * 1.3f;
            w.m_frictionSlip = c.frictionSlip;
            w.m_rollInfluence = c.rollInfluence;
            // Enough for each wheel to carry the whole car in a hard landing.
            w.m_maxSuspensionForce = mass * kGravity * 4;
            w.m_maxSuspensionTravelCm = c.suspensionRestLength * 100;
        }
    }
};

CarController::VehicleSlot::VehicleSlot() = default;
CarController::VehicleSlot::VehicleSlot(const VehicleSlot&) {}
CarController::VehicleSlot::~VehicleSlot() = default;

CarController::~CarController() {
    if (vehicle_.p) vehicle_.p->remove();
}

void CarController::awake() { body_ = object().getComponent<rl::Rigidbody>(); }

void CarController::onEnable() {
    if (!vehicle_.p) vehicle_.p = std::make_unique<Vehicle>(*this);
    vehicle_.p->add();
}

void CarController::onDisable() {
    if (vehicle_.p) vehicle_.p->remove();
}

void CarController::onDestroy() {
    if (vehicle_.p) vehicle_.p->remove();
}

void CarController::Move(float steering, float accel, float footbrake, float handbrake) {
    // NaN is not a driver's input: it counts as none.
    auto clamp = [](float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; };
    steering_ = clamp(steering, -1, 1);
    accel_ = clamp(accel, 0, 1);
    footbrake_ = clamp(footbrake, 0, 1);
    handbrake_ = clamp(handbrake, 0, 1);
}

float CarController::CurrentSpeed() const {
    const rl::Rigidbody* rb = body_.get();
    if (!rb) return 0;
    return glm::dot(rb->velocity(), object().forward());
}

// Where the speed stands in the whole range, 0 … just under the number of gears: its whole
// part is the gear, the rest how far through that gear's band.
float CarController::gearFactor() const {
    if (topSpeed <= 0) return 0;
    const float n = static_cast<float>(NoOfGears());
    return std::clamp(std::fabs(CurrentSpeed()) / topSpeed, 0.0f, 1.0f) * n;
}

// Reverse has one gear.
int CarController::CurrentGear() const {
    if (CurrentSpeed() < 0) return 0;
    return std::min(static_cast<int>(gearFactor()), NoOfGears() - 1);
}

float CarController::Revs() const {
    const float f = gearFactor();
    // In reverse the one gear spans the reverse speeds.
    if (CurrentSpeed() < 0) return reverseTopSpeed > 0 ? std::clamp(-CurrentSpeed() / reverseTopSpeed, 0.0f, 1.0f) : 0.0f;
    return std::clamp(f - static_cast<float>(CurrentGear()), 0.0f, 1.0f);
}

bool CarController::WheelOnGround(int i) const {
    const Vehicle* v = vehicle_.p.get();
    if (!v || !v->raycast || i < 0 || i >= v->raycast->getNumWheels()) return false;
    return v->raycast->getWheelInfo(i).m_raycastInfo.m_isInContact;
}

void CarController::fixedStep(float seconds) {
    // NOTE: this runs inside Bullet's step: nothing here may throw.
    Vehicle& v = *vehicle_.p;
    if (!body_) body_ = object().getComponent<rl::Rigidbody>();
    rl::Rigidbody* rb = body_.get();
    btRigidBody* body = rb && rb->isActiveAndEnabled() ? rl::bullet::body(*rb) : nullptr;
    if (!body) {
        v.raycast.reset();
        v.chassis = nullptr;
        return;
    }
    if (!v.raycast || body != v.chassis) v.build(*body);
    // Held (kinematic): the body has no mass to push; it stays where its object is.
    if (body->isStaticOrKinematicObject() || body->getInvMass() <= 0) return;

    btRaycastVehicle& car = *v.raycast;
    const float mass = 1.0f / body->getInvMass();
    const float speed = static_cast<float>(car.getForwardVector().dot(body->getLinearVelocity()));
    const float radius = std::max(wheelRadius, 0.01f);
    const int gears = NoOfGears();
    const float gearShare = gears > 1 ? static_cast<float>(CurrentGear()) / static_cast<float>(gears - 1) : 0.0f;
    const float driven = fourWheelDrive ? 4.0f : 2.0f;

    float drive = 0;     // engine force per driven wheel
    float brakeAll = 0;  // brake force per wheel
    if (accel_ > 0) {
        if (speed < -kStandstill) brakeAll = brakeTorque / 4 / radius * accel_;
        else if (speed < topSpeed) drive = fullTorqueOverAllWheels * (1 - (1 - kTopGearTorque) * gearShare) / driven / radius * accel_;
    }
    if (footbrake_ > 0) {
        if (speed > kStandstill) brakeAll = std::max(brakeAll, brakeTorque / 4 / radius * footbrake_);
        else if (accel_ <= 0 && speed > -reverseTopSpeed) drive = -reverseTorque / driven / radius * footbrake_;
    }
    const float rolling = accel_ <= 0 && footbrake_ <= 0 ? kRollingResistance * mass * kGravity / 4 : 0.0f;
    const float handbrake = handbrakeTorque / 2 / radius * handbrake_;
    const float steer = steering_ * maxSteerAngle * 3.14159265f / 180;

    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2;
        const bool drives = fourWheelDrive || !front;
        float brake = std::max(brakeAll, rolling);
        if (!front) brake += handbrake;
        // Bullet takes the brake as the impulse it may spend in one step.
        car.setBrake(brake * seconds, i);
        car.applyEngineForce(drives && !(handbrake_ > 0 && !front) ? drive : 0.0f, i);
        car.setSteeringValue(front ? steer : 0.0f, i);
    }
    if (drive != 0 || steering_ != 0) body->activate();
    car.updateVehicle(seconds);
}

RL_COMPONENT(CarController,
             RL_FIELDS(wheelPositions, track, wheelbase, wheelHeight, wheelRadius, suspensionRestLength, suspensionStiffness,
                       suspensionDamping, frictionSlip, rollInfluence, maxSteerAngle, fullTorqueOverAllWheels, reverseTorque,
                       brakeTorque, handbrakeTorque, topSpeed, reverseTopSpeed, noOfGears, fourWheelDrive),
             RL_RANGE(noOfGears, 1, 10), RL_RANGE(wheelPositions, -100, 100))

}  // namespace vehicles
