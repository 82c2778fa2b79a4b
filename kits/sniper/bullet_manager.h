#pragma once
// The bullets' link to their level: the level's one AS_Environment (its wind) and its bullet
// camera, found once when the manager wakes. A level may place a BulletManager (and point its
// fields at the two); otherwise the first bullet of a scene makes one on an object of its
// own, named "BulletManager". Either way a scene has one, and bullets never search the scene.
#include <optional>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "kits/sniper/bullet_camera.h"
#include "kits/sniper/environment.h"

namespace rl {
class Scene;
}

class BulletManager : public rl::Component {
public:
    rl::Ref<AS_Environment> environment;  // unset: the first in the scene, if any
    rl::Ref<BulletCamera> bulletCamera;   // unset: the first in the scene, if any

    void awake() override;

    // The manager of `scene`, made there if it has none yet.
    static BulletManager& of(rl::Scene& scene);

    // The level's wind, if it has an environment.
    std::optional<rl::Vec3> wind() const;
    BulletCamera* camera() const { return bulletCamera.get(); }
    // The preference (int) that turns the bullet camera off when 0; absent, it is on.
    static constexpr const char* kPreference = "BulletCamera";

    // A bullet has left the gun: the bullet camera, when free and not turned off in the
    // preferences, follows it if its look-ahead ends the level or fells an enemy.
    void launched(SniperBullet& bullet);
    // The pace of sniper bullets' flight now (below 1 while the bullet camera follows a shot).
    float flightScale() const;

private:
    void findLinks();

    bool looked_ = false;
    static inline rl::Ref<BulletManager> instance_;
};
