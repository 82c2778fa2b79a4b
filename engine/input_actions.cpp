/*
 * Maps actions to the inputs they drive and to their labels, turns drags into look rates, and
 * writes a merged frame into the input layer. The writer remembers the axes and held actions of
 * its last call and passes on only the differences, so a release reaches the input layer only if a
 * later frame shows the action no longer held. A weapon switch is not written but returned to the
 * caller.
 */
#include "engine/input_actions.h"

#include "engine/input.h"

namespace rl {

// ---------------------------------------------------------------------------------------------
// The actions.

namespace {

using K = ActionTarget::Kind;

struct ActionInfo {
    ActionTarget target;
    std::string_view label;
};

// Rows are looked up by the action's number, so their order must follow the Action enum.
const std::array<ActionInfo, kActionCount>& actionInfos() {
    static const std::array<ActionInfo, kActionCount> infos{{
        {{K::Move, {}, {0, 1}}, "forward"},
        {{K::Move, {}, {0, -1}}, "back"},
        {{K::Move, {}, {-1, 0}}, "left"},
        {{K::Move, {}, {1, 0}}, "right"},
        {{K::Button, "Fire1"}, "fire"},
        {{K::Button, "Aim"}, "aim"},
        {{K::Button, "Fire2"}, "run"},
        {{K::Button, "Crouch"}, "crouch"},
        {{K::Button, "Jump"}, "jump"},
        {{K::Button, "Reload"}, "reload"},
        {{K::Button, "Special"}, "silencer"},
        {{K::Button, "ThrowGrenade"}, "grenade"},
        {{K::Button, "Melee"}, "knife"},
        {{K::Message, "SwitchWeapon"}, "switch"},
        {{K::Key, "C"}, "weapon (C)"},
        {{K::Key, "P"}, "pause"},
        {{K::Key, "Escape"}, "cursor"},
    }};
    return infos;
}

}  // namespace

const ActionTarget& actionTarget(Action action) { return actionInfos()[static_cast<std::size_t>(action)].target; }
std::string_view actionLabel(Action action) { return actionInfos()[static_cast<std::size_t>(action)].label; }

// ---------------------------------------------------------------------------------------------
// Look rates.

float lookRate(float deltaPixels, float pixelsPerMillimetre, float unscaledSeconds, float perMillimetre) {
    // The negated comparisons turn away NaN as well as zero and negatives, before either value
    // divides.
    if (!(unscaledSeconds > 0) || !(pixelsPerMillimetre > 0)) return 0;
    // 10 pixels at 5 per millimetre in 0.02 s is 2 mm, or 100 mm a second, then scaled by
    // `perMillimetre`.
    return deltaPixels / pixelsPerMillimetre / unscaledSeconds * perMillimetre;
}

// ---------------------------------------------------------------------------------------------
// The merged frame's write.

bool InputWriter::write(Input& input, const InputFrame& frame) {
    Vec2 move = frame.move;
    for (std::size_t i = 0; i < kActionCount; ++i) {
        const ActionTarget& t = actionTarget(static_cast<Action>(i));
        if (t.kind == K::Move && frame.held[i]) move += t.move;
    }
    // Each axis is limited on its own: a stick at 0.8 plus the forward action makes 1.8, cut to 1,
    // while forward and right together stay (1, 1).
    move = glm::clamp(move, Vec2(-1.0f), Vec2(1.0f));
    static const Name axisNames[] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y"};
    const std::array<float, 4> axes{move.x, move.y, frame.look.x, frame.look.y};
    for (std::size_t i = 0; i < axes.size(); ++i) {
        // An unchanged axis is left alone, so a value set elsewhere stands until this one moves.
        if (axes[i] == axes_[i]) continue;
        input.setAxis(axisNames[i], axes[i]);
        axes_[i] = axes[i];
    }
    // Set only when a message action goes from up to held, so holding it switches once.
    bool switchPressed = false;
    for (std::size_t i = 0; i < kActionCount; ++i) {
        if (frame.held[i] == held_[i]) continue;
        held_[i] = frame.held[i];
        const ActionTarget& t = actionTarget(static_cast<Action>(i));
        if (t.kind == K::Button) input.setButton(t.name, held_[i]);
        else if (t.kind == K::Key) input.setKey(t.name, held_[i]);
        else if (t.kind == K::Message) switchPressed = switchPressed || held_[i];
    }
    return switchPressed || frame.wheelSwitches > 0;
}

}  // namespace rl
