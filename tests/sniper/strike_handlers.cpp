// The test strike handlers of sniper_fixture.h, registered for the bullet templates.
#include "engine/scene/register.h"
#include "tests/sniper/sniper_fixture.h"

// Records each bullet strike in state shared by the handlers, then answers whether the bullet
// flies on. A Terrorist strike lowers soldiersLeft, so endsLevel must be asked beforehand: with
// one left it holds before this call, not after.
bool StrikeLog::strike(const rl::RaycastHit& hit, SniperBullet& bullet) {
    notes.push_back({bullet.object().name(), hit.object().name(), rl::gameClock().frameCount(), bullet.object().position()});
    if (hit.object().compareTag("Terrorist")) --soldiersLeft;
    if (hit.object().getComponent<HitZone>()) felled += bullet.impact(hit);
    return goesOn(hit);
}

// Keeps strike order and repeats; bullets sharing a name are merged.
std::vector<std::string> StrikeLog::struckBy(const std::string& bullet) {
    std::vector<std::string> out;
    for (const StrikeNote& n : notes)
        if (n.bullet == bullet) out.push_back(n.struck);
    return out;
}

RL_COMPONENT(SniperTestsHandler)
RL_COMPONENT(SniperTestsBareHandler)
RL_COMPONENT(SniperTestsFallProbe, RL_OPERATIONS(Fall))
