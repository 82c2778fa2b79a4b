/*
 * Drives the reticle and, inverted, the rifle and arms models from a single test redone every late
 * frame.
 */
#include "game/player/scope_reticle.h"

#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "game/core/player_values.h"

void ScopeReticle::lateFrame() {
    rl::Graphic* picture = reticle.get();
    // With no reticle picture the models keep their state too.
    if (!picture) return;
    const rl::SceneObject* gun = rifle.get();
    const bool scoped = PlayerValues::aimed && gun && gun->activeInHierarchy();
    picture->setEnabled(scoped);
    for (rl::ModelRig* model : {gunModel.get(), arms.get()})
        if (model) model->setEnabled(!scoped);
}

RL_COMPONENT(ScopeReticle, RL_FIELDS(rifle, reticle, gunModel, arms))
