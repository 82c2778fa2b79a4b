#pragma once
// The sniper-bullet layer: bullets that fly at a set speed with drop and the level's wind,
// test each step of their flight with an all-hits ray cast and hand every struck collider,
// nearest first, to the bullet's strike handler while the bullet keeps going; hit-zone
// targets; and a bullet camera that follows, in slow motion, a shot that ends the level.
//
// Slow motion never touches the game clock (the heads-up display owns the time scale): a
// followed bullet flies slower in game time itself, and the bullet camera keeps pace with it.
//
// Flight. A bullet leaves along its forward axis at `speed`, read at its first frame step
// (so a gun may turn the copy after spawning it). Each frame it flies for the frame time of
// the game clock (times the bullet camera's slow-motion factor while that camera follows a
// shot) and moves there in one straight segment:
//   - drop: the physics gravity times `gravityScale`;
//   - wind: the air carries the bullet. Its drift velocity (what the wind has added to the
//     launch velocity) closes on the wind at the rate `windResponse` (per second):
//     d' = windResponse * (wind - d), starting at zero when the bullet leaves. With no wind
//     the bullet keeps its set speed; with wind W it drifts W * (t - (1 - e^(-k t)) / k) after
//     t seconds of flight (k = windResponse), which is about k W t^2 / 2 for a short shot.
// Each step is worked out in closed form, so a flight goes the same way whatever the frame
// times are; only the segments the ray casts test follow the frames.
//
// Strikes. Every collider the segment crosses (nearest first, each collider at most once per
// bullet, never the bullet's own) goes to the BulletStrikeHandler on the bullet's object;
// the bullet goes on while the handler returns true and stops at the first false, placed at
// that hit and removed at the end of the frame. Without a handler (or with it switched off)
// it strikes the first collider with impact() and stops there. A collider switched off by
// an earlier strike of the same step takes no strike. Flown `maxDistance` (along its path),
// the bullet is spent and removed at the end of the frame. Being removed (or hidden) by
// anyone else mid-flight simply ends its flight.
#include <cstdint>
#include <vector>

#include "engine/base/math.h"
#include "engine/content/scene_file.h"
#include "engine/physics/physics.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

class BulletStrikeHandler;
class BulletManager;

class SniperBullet : public rl::Component {
public:
    float speed = 400;                  // units per second, along the bullet's forward axis
    float gravityScale = 1;             // the drop: the physics gravity times this
    float maxDistance = 1500;           // flown this far, the bullet is spent and removed
    std::uint32_t mask = rl::kDefaultRaycastLayers;  // layers it strikes
    rl::PrefabRef impactEffect;         // the ordinary impact's mark where no hit zone takes it
    float impactLifeTime = 10;          // seconds before that mark is removed
    int damage = 100;                   // hit points a hit zone of multiplier 1 takes
    float windResponse = 0.5f;          // per second: how fast the wind's drift takes hold

    // The wind, copied from the level's AS_Environment when the bullet is created.
    rl::Vec3 wind{0.0f};

    // One moment of a flight: where the bullet is, its launch velocity with the drop so far,
    // and the drift the wind has added.
    struct Flight {
        rl::Vec3 position{0.0f};
        rl::Vec3 launch{0.0f};
        rl::Vec3 drift{0.0f};
        rl::Vec3 velocity() const { return launch + drift; }
        // The same flight `seconds` later, under `gravity` (already scaled) and the wind.
        Flight advanced(float seconds, rl::Vec3 gravity, rl::Vec3 wind, float windResponse) const;
    };

    // The look-ahead of a bullet's flight from where it is now: the same flight math and the
    // colliders in the world as they are, asking the strike handler's endsLevel and fells for
    // each collider the flight would strike up to where it would stop; the first strike that
    // ends the level or fells an enemy is the one told. Changes nothing.
    struct Forecast {
        bool endsLevel = false;
        bool fells = false;            // that strike brings an enemy down (always, when it ends the level)
        float flightTime = 0;          // seconds of flight (from launch) until that strike
        rl::Vec3 point{0.0f};
        rl::Ref<rl::Collider> collider;
    };
    Forecast forecast() const;

    void awake() override;
    void frame() override;
    void onDisable() override;

    // The ordinary impact handling of a strike: the hit zones on the struck object take it
    // (their targets lose points), else the bullet's impactEffect is spawned at the hit point.
    // Returns how many hit-zone targets this strike felled, for the strike handler to count.
    int impact(const rl::RaycastHit& hit);

    rl::Vec3 velocity() const;
    // Whether the bullet camera follows this bullet (its flight is then slowed).
    bool followed() const;
    bool spent() const;
    float distanceFlown() const { return distance_; }
    float flightTime() const { return flightTime_; }  // seconds of its own (slowed) flight
    // How many colliders this bullet has struck so far.
    int strikeCount() const { return static_cast<int>(struck_.size()); }

private:
    void launch();
    Flight now() const;  // before the launch: as it would leave from its pose now
    BulletStrikeHandler* handler() const;
    void findHandler();
    bool strikes(const rl::RaycastHit& hit, const std::vector<rl::Handle>& struck) const;
    void fly(float seconds);
    void finish();  // spent or stopped: leaves at the end of the frame
    void letCameraGo();
    rl::Vec3 gravity() const;

    Flight flight_;
    float distance_ = 0;
    float flightTime_ = 0;
    bool launched_ = false;
    bool spent_ = false;
    std::vector<rl::Handle> struck_;
    BulletStrikeHandler* handler_ = nullptr;
    rl::Ref<rl::Component> handlerComponent_;  // the same object: knows when it is gone
    rl::Ref<BulletManager> manager_;
};
