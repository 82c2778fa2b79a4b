#include "engine/render/particles.h"

#include <cmath>
#include <cstdint>

#include "engine/engine.h"
#include "engine/render/render.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"

namespace rl {

namespace {
// Looks only: particles draw from a stream of their own, so adding smoke to a blast leaves
// the game's random numbers (and a seeded run's outcome) as they were.
std::uint32_t particleState = 0x9e3779b9u;
float draw(float lo, float hi) {
    particleState = particleState * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(particleState >> 8) / static_cast<float>(1u << 24);
}
}  // namespace

void ParticleBurst::start() {
    Scene& scene = object().scene();
    particles_.clear();
    age_ = 0;
    for (int i = 0; i < count; ++i) {
        // A direction on the sphere, leaned towards up by `upward`.
        const float y = draw(-1.0f, 1.0f), a = draw(0.0f, 360.0f);
        const float r = std::sqrt(std::max(0.0f, 1 - y * y));
        const Vec3 out = normalizeSafe(lerp(Vec3(r * std::cos(glm::radians(a)), y, r * std::sin(glm::radians(a))), kUp, clamp01(upward)));
        SceneObject& p = scene.createObject(Name("Particle"), &object());
        p.setLocalPosition(spawnRadius > 0 ? out * (spawnRadius * draw(0.0f, 1.0f)) : kZero3);
        p.setLocalScale(Vec3(startSize));
        auto& renderer = p.addComponent<MeshRenderer>();
        renderer.mesh = "quad";
        renderer.material = material;
        renderer.color = color;
        particles_.push_back({&p, out * speed * draw(0.6f, 1.0f)});
    }
}

void ParticleBurst::lateFrame() {
    if (particles_.empty()) return;
    const float dt = gameClock().deltaTime();
    age_ += dt;
    const float t = lifetime > 0 ? clamp01(age_ / lifetime) : 1.0f;
    if (t >= 1) {
        for (Particle& p : particles_)
            if (SceneObject* o = p.object.get()) object().scene().destroy(*o);
        particles_.clear();
        return;
    }
    const Camera* camera = Camera::main();
    const Quat facing = camera ? camera->object().rotation() : kIdentity;
    const float size = startSize + (endSize - startSize) * t;
    // Exact over the frame whatever its length, so a burst looks the same at any frame rate.
    const float kept = drag > 0 ? std::exp(-drag * dt) : 1.0f;
    const Vec4 tint(color.r * (1 + (endTint.r - 1) * t), color.g * (1 + (endTint.g - 1) * t), color.b * (1 + (endTint.b - 1) * t),
                    color.a * (1 - t));
    for (Particle& p : particles_) {
        SceneObject* o = p.object.get();
        if (!o) continue;
        p.velocity *= kept;
        p.velocity.y -= gravity * dt;
        o->setPosition(o->position() + p.velocity * dt);
        // The quad faces -Z: turned as the camera is, it faces the camera.
        o->setRotation(facing);
        o->setLocalScale(Vec3(size));
        if (auto* r = o->getComponent<MeshRenderer>()) r->color = tint;
    }
}

RL_COMPONENT(ParticleBurst,
             RL_FIELDS(count, lifetime, speed, upward, gravity, drag, spawnRadius, startSize, endSize, material, color, endTint),
             RL_RANGE(count, 0, 1000), RL_RANGE(lifetime, 0, 600), RL_RANGE(spawnRadius, 0, 1000), RL_RANGE(startSize, 0, 1000),
             RL_RANGE(endSize, 0, 1000))

}  // namespace rl
