/*
 * A gun whose silencer can be screwed on and off, with a shot sound to match. The switch is a
 * sequence timed by its clip; it changes `silenced` together with the model, and firing reads that
 * flag. Firing and switching both hold back while an animation plays.
 */
#include "game/player/CXshooter.h"

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/scene/register.h"
#include "game/core/input_names.h"
#include "game/core/random_range.h"
#include "game/player/RayFirer.h"
#include "game/player/look.h"
#include "game/player/playercontroller.h"

void CXshooter::showSilencer() { silencer->setActive(silenced); }

void CXshooter::silencerStep() {
    if (rl::Engine::current().input().buttonDown(inputs::Special)) startSequence(silencerEquip());
}

void CXshooter::fire() {
    // Holding "Fire1" fires once per playback of the fire clip; an empty clip never fires.
    if (animationPlaying() || currentammo <= 0) return;
    rl::SceneObject& gun = object();
    rl::Vec3 kicked = gun.localPosition();
    // Each shot pushes the gun 0.01 to 0.05 back along z, counted from where it stands now and not
    // from a rest position.
    kicked.z += randomRange(-0.05f, -0.01f);
    gun.setLocalPosition(kicked);
    kickView();
    startSequence(flashthemuzzle());
    weaponfirer->shoot();
    shotSound(silenced ? silencedfireSound : fireSound);
    fireClipAndCount();
}

// The two waits add up to the whole clip: with one of 2 seconds the silencer appears at 0.2 or
// goes at 1.8, and climbing, barred from the start, is allowed again at 2.
rl::Sequence CXshooter::silencerEquip() {
    if (animationPlaying()) co_return;
    playercontrol->canclimb = false;
    rl::AudioSource& voice = *myAudioSource;
    if (!silenced) {
        // The model goes on a tenth of the way into the screw-on ...
        playClip(silenceonAnim);
        voice.clip = silenceonSound;
        voice.play();
        co_await rl::wait(0.1f * clipLength(silenceonAnim));
        silencer->setActive(true);
        silenced = true;
        co_await rl::wait(0.9f * clipLength(silenceonAnim));
    } else {
        // ... and comes off nine tenths of the way into the screw-off.
        playClip(silenceoffAnim);
        voice.clip = silenceoffSound;
        voice.play();
        co_await rl::wait(0.9f * clipLength(silenceoffAnim));
        silencer->setActive(false);
        silenced = false;
        co_await rl::wait(0.1f * clipLength(silenceoffAnim));
    }
    playercontrol->canclimb = true;
}

void CXshooter::describeState(nlohmann::json& out) const {
    GunShooter::describeState(out);
    out["silenced"] = silenced;
}

RL_COMPONENT(CXshooter, RL_BASE(GunShooter),
             RL_FIELDS(silencedfireSound, silenceoffSound, silenceonSound, silenceonAnim, silenceoffAnim, smokemuzzle, silencer),
             RL_OPERATIONS(silencerEquip))
