#include "game/effects/Explosives.h"

#include <utility>

#include "engine/base/errors.h"
#include "engine/base/log.h"
#include "engine/content/scene_file.h"
#include "engine/engine.h"
#include "engine/interface/immediate_gui.h"
#include "engine/interface/screen.h"
#include "engine/scene/register.h"
#include "game/core/names.h"
#include "game/core/preference_keys.h"
#include "game/core/random_range.h"
#include "game/core/required.h"
#include "game/core/tags.h"
#include "game/player/hit_feedback.h"

namespace {

// A copy of `prefab` at `position`, unturned, removed after `lifetime` seconds.
void burst(const rl::Prefab& prefab, rl::Vec3 position, float lifetime) {
    rl::Scene& scene = rl::activeScene();
    scene.destroy(scene.instantiate(prefab, position, rl::kIdentity), lifetime);
}

}  // namespace

// --- HitBarrel ---

// Every barrel in the scenes has all of its parts. One left unset only leaves its own part of
// the wreck out: the rest still happens, so a hit vehicle is always stopped and untagged.
void HitBarrel::OnBarrelHit(const rl::RaycastHit& /*hit*/) {
    rl::Scene& scene = rl::activeScene();
    if (rl::SceneObject* blast = exposion.get()) blast->setActive(true);
    if (MaterialEffect* effect = materialEffect.get()) effect->setEnabled(true);
    if (MaterialEffect* effect = vehicleMaterialEffect.get()) effect->setEnabled(true);
    if (rl::AudioSource* source = audioSource.get()) source->playOneShot(explosionClip, 1);
    // Removed directly, not counted off: the crew never joins the soldier count's fall.
    if (rl::SceneObject* driver = vehicleDrv.get()) scene.destroy(*driver, 1.6f);
    if (rl::SceneObject* rider = enemyTerrorist.get()) scene.destroy(*rider, 1.6f);
    scene.destroy(object(), destroyBarrelTime);
    if (rl::SceneObject* vehicle = parentObject.get()) {
        if (auto* body = vehicle->getComponent<rl::Rigidbody>()) body->setKinematic(true);
        // A vehicle stop trigger still counting down then leaves it where it froze.
        vehicle->setTag(tags::Untagged);
        // The display's stage rules count what stands under the enemies' root: a wreck is no
        // longer one of them, so it leaves its group for the top of the scene, where it is.
        if (vehicle->parent()) vehicle->setParent(nullptr, true);
    }
    if (rl::SceneObject* model = vehicleModel.get())
        if (auto* collider = model->getComponent<rl::Collider>()) collider->setEnabled(false);
    if (rl::SceneObject* crew = enemyPosition.get()) {
        if (auto* collider = crew->getComponent<rl::Collider>()) collider->setEnabled(false);
        scene.destroy(*crew);
    }
}

// --- RandomExplosion ---

void RandomExplosion::start() { invokeRepeating(operations::ExplosiveInScene, 0.5f, 6); }

void RandomExplosion::ExplosiveInScene() {
    audioSource->playOneShot(explosion, randomRange(0.3f, 0.7f));
    const rl::Prefab& blast = required(explosionObject, *this, "explosionObject");
    for (int i = 0; i < 20; ++i) {
        // Drawn in this order, x and z running downwards from -50.
        const int x = randomRange(-50, -179);
        const int y = randomRange(7, 9);
        const int z = randomRange(-50, -179);
        burst(blast, rl::Vec3(x, y, z), 4);
    }
}

// --- EffectInstantiate ---

void EffectInstantiate::start() {
    invokeRepeating(operations::RandomExplosion, 2, 2);
    shootDelay = 2;
    const rl::Preferences& prefs = rl::Engine::current().preferences();
    rl::AudioListener::setVolume(prefs.getString(prefkeys::MusicStatus).empty() ? 1.0f
                                                                                : prefs.getFloat(prefkeys::Music));
}

void EffectInstantiate::RandomExplosion() {
    const rl::Prefab& small = required(particleEffect, *this, "particleEffect");
    const rl::Prefab& large = required(LargeEffect, *this, "LargeEffect");
    for (const rl::Prefab* effect : {&small, &large}) {
        const int x = randomRange(-170, -11);
        const int z = randomRange(-140, -6);
        burst(*effect, rl::Vec3(static_cast<float>(x), 2.5f, static_cast<float>(z)), 2);
    }
    const float now = rl::gameClock().time();
    // NOTE: strictly past the mark, so the burst that comes exactly shootDelay after a
    // sounded one stays silent.
    if (now > lastExplosionTime) {
        lastExplosionTime = now + shootDelay;
        requiredComponent<rl::AudioSource>(object(), "AudioSource").playOneShot(explosionSound, 1);
    }
}

void EffectInstantiate::gui() {
    const float w = static_cast<float>(rl::Screen::width);
    const float h = static_cast<float>(rl::Screen::height);
    rl::ImmediateGui::drawTexture({0, 0, 0.8f * w, 0.164f * h}, titleTex);
}

// --- explosionForce ---

void explosionForce::start() {
    myaudio = getComponent<rl::AudioSource>();
    const rl::Vec3 centre = object().position();
    rl::activeScene().destroy(object(), waitTime);
    playBlastSound();
    // A body with several colliders in reach is pushed once for each of them.
    for (rl::Collider* collider : rl::Physics::overlapSphere(centre, radius))
        if (auto* body = collider->object().getComponent<rl::Rigidbody>())
            body->addExplosionForce(power, centre, radius, 3);
}

// Explosions come with at least two sounds: the pick skips the front one, which is the one
// played last on this list, so one blast never sounds twice running. With a single sound it
// plays that one; with none the explosion is silent and still pushes and goes.
void explosionForce::playBlastSound() {
    if (explodeSounds.empty()) return;
    rl::AudioSource* source = myaudio.get();
    if (!source) {
        rl::Log::warn("\"{}\": explosionForce has no AudioSource to play its blast on", object().name());
        return;
    }
    const int count = static_cast<int>(explodeSounds.size());
    const std::size_t k = count >= 2 ? static_cast<std::size_t>(randomRange(1, count)) : 0;
    const rl::AudioClipRef clip = explodeSounds[k];
    source->clip = clip;
    source->pitch = 0.8f + 0.2f * randomValue();
    source->spatialBlend = 1;  // heard from where it bursts, like the grenade that set it off
    source->playOneShot(clip, 1);
    std::swap(explodeSounds[0], explodeSounds[k]);
}

// --- DestroyEffect ---

void DestroyEffect::start() { rl::activeScene().destroy(object(), time); }

// --- Grenade ---

void Grenade::start() { startSequence(fuse()); }

rl::Sequence Grenade::fuse() {
    co_await rl::wait(waitTime);
    explode();
}

void Grenade::triggerEnter(rl::Collider& other) {
    if (other.object().compareTag(tags::Terrorist)) enemyObject = &other.object();
}

void Grenade::Damage(float damage) { hitpoints -= damage; }

void Grenade::explode() {
    rl::Scene& scene = rl::activeScene();
    // The explosion cleans up after itself (its explosionForce or DestroyEffect).
    scene.instantiate(required(explosion, *this, "explosion"), object().position(), object().rotation());
    scene.destroy(object());
    if (rl::SceneObject* soldier = enemyObject.get()) {
        HitFeedback::Strike told(*soldier);
        soldier->sendMessage(messages::BulletHit, 100);
        told.done();
    }
}

RL_COMPONENT(HitBarrel,
             RL_FIELDS(explosionClip, audioSource, exposion, materialEffect, vehicleMaterialEffect, vehicleDrv,
                       enemyTerrorist, destroyBarrelTime, parentObject, enemyPosition, vehicleModel))
RL_COMPONENT(RandomExplosion, RL_FIELDS(explosionObject, explosion, audioSource), RL_OPERATIONS(ExplosiveInScene))
RL_COMPONENT(EffectInstantiate, RL_FIELDS(particleEffect, LargeEffect, explosionSound, titleTex),
             RL_OPERATIONS(RandomExplosion))
RL_COMPONENT(explosionForce, RL_FIELDS(radius, power, waitTime, explodeSounds), RL_RANGE(radius, 0, 1000),
             RL_RANGE(waitTime, 0, 3600))
RL_COMPONENT(DestroyEffect, RL_FIELDS(time), RL_RANGE(time, 0, 3600))
RL_COMPONENT(Grenade, RL_FIELDS(explosion, waitTime, hitpoints), RL_RANGE(waitTime, 0, 3600), RL_OPERATIONS(Damage))
