#pragma once
// The gap between a shooter's shot sounds on the game clock. A shot goes off once the clock
// has passed the last shot's time plus the gap (strictly), so with no gap it goes off on every
// frame that the clock moves, and never while the clock stands still.

class ShotCadence {
public:
    // 2/15 s: the soldiers' rifles (all but the tower soldier's) and the vehicle's gun.
    static constexpr float kRifleGap = 0.13333334f;
    // The tower soldier's bolt-action rifle: two shots a second (a sound on every frame he
    // fired came to 60 a second at 60 frames per second).
    static constexpr float kTowerGap = 0.5f;

    constexpr ShotCadence() = default;
    constexpr explicit ShotCadence(float gap) : gap_(gap) {}

    // Whether a shot goes off at `now`; one that does starts the next gap.
    constexpr bool fire(float now) {
        if (now > nextShot_) {
            nextShot_ = now + gap_;
            return true;
        }
        return false;
    }

private:
    float gap_ = 0;
    float nextShot_ = 0;
};
