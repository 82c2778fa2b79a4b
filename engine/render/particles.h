#pragma once
// Particle bursts: smoke, dust, blood and fire as a handful of camera-facing quads that fly out
// from their object, grow (or shrink), slow in the air, fall, change colour and fade, then go. Each particle is a child object with a
// MeshRenderer ("quad" and the burst's material), so the renderer needs nothing of its own:
// a blended material ("smoke", "blood", "muzzleflash") fades them by the colour's alpha.
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace rl {

class ParticleBurst : public Component {
public:
    int count = 12;
    float lifetime = 1.5f;  // seconds of game time each particle lives
    float speed = 3;        // units per second, outwards
    float upward = 0.5f;    // 0: every way alike; 1: straight up
    float gravity = 0;      // units per second squared, downwards
    float drag = 0;         // per second: 1 loses about 63 % of the speed a second
    float spawnRadius = 0;  // particles start this far out at most, in their direction
    float startSize = 0.3f;
    float endSize = 1.2f;
    std::string material = "smoke";
    Vec4 color{1.0f};
    // The colour at the end of a particle's life, as a share of `color` (rgb; a fire's yellow
    // darkens to red); its alpha fades to nothing as well.
    Vec3 endTint{1.0f};

    void start() override;
    void lateFrame() override;  // after the camera has moved: the quads face it
    int alive() const { return static_cast<int>(particles_.size()); }

private:
    struct Particle {
        ObjectRef object;
        Vec3 velocity{0.0f};
    };
    std::vector<Particle> particles_;
    float age_ = 0;
};

}  // namespace rl
