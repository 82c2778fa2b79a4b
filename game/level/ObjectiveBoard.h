#pragma once
// What the player still has to do, on the heads-up display: one line per objective of the
// level hub, with how many are left ("Soldiers left: 3"), and "Level complete" at the end.
// A kind the level lists but has none of (listed so that no count is carried over from the
// level before) gets no line.
#include <vector>

#include "engine/base/name.h"
#include "engine/interface/gui.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

class ObjectiveBoard : public rl::Component {
public:
    rl::Ref<rl::Text> text;

    void frame() override;

private:
    std::vector<rl::Name> shown_;  // the kinds that have had enemies left
    static constexpr float kBelowDisplay = 70;  // reference rows
    bool belowDisplay_ = false;
};
