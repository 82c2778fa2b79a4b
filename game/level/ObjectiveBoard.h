#pragma once
// What the player still has to do, on the heads-up display: one line per objective of the
// level hub, with how many are left ("Soldiers left: 3"), and "Level complete" at the end.
#include "engine/interface/gui.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

class ObjectiveBoard : public rl::Component {
public:
    rl::Ref<rl::Text> text;

    void frame() override;

private:
    static constexpr float kBelowDisplay = 70;  // reference rows
    bool belowDisplay_ = false;
};
