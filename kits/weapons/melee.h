#pragma once
// What a knife rig strikes with: the gun's firer runs its melee strike step once per strike.
class MeleeStriker {
public:
    virtual ~MeleeStriker() = default;
    virtual void meleeStrike() = 0;
};
