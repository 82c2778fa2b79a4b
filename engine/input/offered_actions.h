#pragma once
// Which actions the game offers the player now: the on-screen controls show and take only
// these, so a thumb never finds a knife button while the rifle is drawn, or a grenade button
// with no grenades left. Keys and the gamepad are not held back (the game ignores what it
// cannot do). Everything but the car's actions (getting in, the handbrake) is offered until the
// game says otherwise, and again after `offerAll` (a level's display going away): a car is
// there to get into only where the game puts one beside the player.
#include <bitset>

#include "engine/input/input_actions.h"

namespace rl {

class OfferedActions {
public:
    static bool offered(Action action) { return !withheld_[static_cast<std::size_t>(action)]; }
    static void offer(Action action, bool offered) { withheld_[static_cast<std::size_t>(action)] = !offered; }
    static void offerAll() { withheld_ = byDefault(); }

private:
    static std::bitset<kActionCount> byDefault() {
        std::bitset<kActionCount> b;
        b.set(static_cast<std::size_t>(Action::Enter));
        b.set(static_cast<std::size_t>(Action::Handbrake));
        return b;
    }
    static inline std::bitset<kActionCount> withheld_ = byDefault();
};

}  // namespace rl
