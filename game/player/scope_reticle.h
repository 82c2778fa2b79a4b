#pragma once
// The sniper scope's reticle on the heads-up display: shown while the sniper rifle is drawn
// and aimed (the aimed flag set), hidden otherwise, the crosshair being hidden while aiming.
#include "engine/interface/gui.h"
#include "engine/render/model_rig.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

class ScopeReticle : public rl::Component {
public:
    rl::ObjectRef rifle;            // the sniper rifle
    rl::Ref<rl::Graphic> reticle;   // the picture shown
    // The rifle's model, not drawn while the reticle shows: looking through a scope, the gun's
    // own barrel and scope are not in the picture.
    rl::Ref<rl::ModelRig> gunModel;
    rl::Ref<rl::ModelRig> arms;  // the hands holding it, out of the picture too

    // After the frame steps, so the aim toggled in this frame shows in it.
    void lateFrame() override;
};
