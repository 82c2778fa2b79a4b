#pragma once
// The rifle (and the other hand-held guns but the sniper rifle): aims while "Aim" is held,
// kicks back on each shot and screws a silencer on and off with "Special".
#include "game/player/gun_shooter.h"

class CXshooter : public GunShooter {
public:
    rl::AudioClipRef silencedfireSound, silenceoffSound, silenceonSound;
    rl::AnimationClipRef silenceonAnim, silenceoffAnim;
    rl::ObjectRef smokemuzzle;  // the silenced flash
    rl::ObjectRef silencer;     // the silencer model

    rl::Sequence silencerEquip();
    bool isSilenced() const { return silenced; }
    void describeState(nlohmann::json& out) const override;

protected:
    void fire() override;
    void showSilencer() override;
    void silencerStep() override;
    rl::SceneObject* flashObject() const override { return silenced ? smokemuzzle.get() : muzzle.get(); }

private:
    bool silenced = false;  // kept while the gun is put away
};
