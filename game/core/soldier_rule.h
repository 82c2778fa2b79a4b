#pragma once
// What the player's weapons may do to soldiers. It hangs on the weapon in hand and on how many
// enemies the level still counts, and the gun's rays, the sniper rifle's trigger and the
// sniper bullet's strike all read it from here:
//
//   the pistol's arms ("arms@pistol2") out   rays: "BulletHit" 25 ("For Gun"); a sniper
//                                            bullet leaves soldiers tagged "Terrorist" be
//   otherwise, 2 or more soldiers counted    rays: "BulletHit" 100 ("For Sniper")
//   otherwise                                rays: nothing, not even a mark: the last soldier
//                                            falls only to a sniper bullet
//
// A shot of the sniper rifle launches a sniper bullet (beside its rays) when fewer than two
// soldiers are active, or a vehicle or a tower soldier is still counted.
namespace soldierRule {

bool pistolInHand();

// What one ray does to a struck soldier: "BulletHit" with `points`, after the log line `line`;
// 0 points: nothing at all.
struct RayHit {
    int points = 0;
    const char* line = nullptr;
};
RayHit rayHit();

// Whether a sniper bullet striking a soldier tagged "Terrorist" hurts him.
inline bool sniperBulletHurtsSoldier() { return !pistolInHand(); }

// Whether a shot of the sniper rifle now launches a sniper bullet.
bool launchesSniperBullet();

}  // namespace soldierRule
