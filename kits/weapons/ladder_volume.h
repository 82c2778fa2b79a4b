#pragma once
// A ladder: a trigger volume and the ladder's bottom and top points. While an object tagged
// "Player" is inside, whatever on it climbs ladders is told, every frame, the point of the
// ladder at its height, which way to face and which way is up the ladder.
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

// What a climber is told. `inside` false: it has left the ladder (the rest is then unchanged).
class LadderClimber {
public:
    virtual ~LadderClimber() = default;
    virtual void ladderChanged(bool inside, rl::Vec3 position, rl::Vec3 facing, rl::Vec3 upTheLadder) = 0;
};

class LadderVolume : public rl::Component {
public:
    rl::ObjectRef bottom;  // the ladder's foot
    rl::ObjectRef top;     // the ladder's top

    void frame() override;
    void triggerEnter(rl::Collider& other) override;
    void triggerExit(rl::Collider& other) override;
    void onDisable() override;

    // The point of the segment bottom to top at the height of `at`, clamped to the segment.
    rl::Vec3 pointAtHeight(rl::Vec3 at) const;

private:
    void tell(bool inside);
    rl::ObjectRef climber_;
};
