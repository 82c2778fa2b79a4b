#pragma once
// The edges of a level. Four invisible walls stand round the play area, a box of `size`
// centred on this object, which the player's character controller and thrown or pushed bodies
// cannot pass; bullets and sight lines fly through them (they are on the ignore-ray-cast
// layer), so nothing marks the air. Below `killHeight` (world height) anything that still falls
// dies: the player loses the level the same way as by damage, and any other rigid body is
// removed.
#include "engine/base/math.h"
#include "engine/scene/component.h"

class PlayArea : public rl::Component {
public:
    rl::Vec3 size{100, 30, 100};  // the inside of the box, in metres
    float thickness = 2;          // of each wall, outwards from the inside
    float killHeight = -20;

    void awake() override;
    void frame() override;

    // Whether a point is inside the walls (height aside).
    bool contains(rl::Vec3 point) const;

private:
    void addWall(const char* name, rl::Vec3 offset, rl::Vec3 wallSize);
    void killFallenBodies();

    float nextSweep = 0;  // game time of the next look for fallen bodies
};
