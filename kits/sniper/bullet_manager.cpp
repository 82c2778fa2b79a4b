#include "kits/sniper/bullet_manager.h"

#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "engine/scene/scene.h"

void BulletManager::awake() {
    findLinks();
    if (!instance_ || &instance_->object().scene() != &object().scene()) instance_ = this;
}

void BulletManager::findLinks() {
    if (looked_) return;
    looked_ = true;
    // Hidden objects count: the bullet camera's object is normally hidden.
    object().scene().forEachObject([&](rl::SceneObject& o) {
        if (!environment) environment = o.getComponent<AS_Environment>();
        if (!bulletCamera) bulletCamera = o.getComponent<BulletCamera>();
    });
}

BulletManager& BulletManager::of(rl::Scene& scene) {
    if (BulletManager* m = instance_.get(); m && &m->object().scene() == &scene) return *m;
    // A manager the level placed may not have woken yet (a bullet waking before it, or a
    // hidden object): take it rather than make a second one.
    BulletManager* placed = nullptr;
    scene.forEachObject([&](rl::SceneObject& o) {
        if (!placed) placed = o.getComponent<BulletManager>();
    });
    if (!placed) placed = &scene.createObject(rl::Name("BulletManager")).addComponent<BulletManager>();
    placed->findLinks();
    instance_ = placed;
    return *placed;
}

std::optional<rl::Vec3> BulletManager::wind() const {
    if (const AS_Environment* e = environment.get()) return e->WindSpeed;
    return std::nullopt;
}

void BulletManager::launched(SniperBullet& bullet) {
    BulletCamera* cam = camera();
    if (!cam || cam->following()) return;
    // The player may turn the follow off in the settings.
    if (rl::Engine::current().preferences().getInt(kPreference, 1) == 0) return;
    const SniperBullet::Forecast ahead = bullet.forecast();
    if (!ahead.fells) return;
    if (cam->follow(bullet, ahead))
        rl::Log::debug("Bullet camera follows \"{}\" to \"{}\"", bullet.object().name(),
                       ahead.collider ? ahead.collider->object().name() : std::string());
}

float BulletManager::flightScale() const {
    const BulletCamera* cam = camera();
    return cam ? cam->flightScale() : 1.0f;
}

RL_COMPONENT(BulletManager, RL_FIELDS(environment, bulletCamera))
