/*
 * Maps each player action to the axis direction, button, key or message it drives, and writes a
 * merged frame of held actions into the input layer. The writer walks a table indexed by action
 * and compares the frame with what it kept from its previous call. Apart from the look source,
 * only differences are written, so a writer has to stay with one input layer. Pointer travel is
 * turned into a look rate separately.
 */
#include "engine/input/input_actions.h"

#include "engine/input/input.h"
#include "engine/input/input_names.h"

namespace rl {

// ---------------------------------------------------------------------------------------------
// The actions.

namespace {

using K = ActionTarget::Kind;

struct ActionInfo {
    ActionTarget target;
    std::string_view label;
};

// Rows stand in the order of Action, whose value is the index. A missing row would still compile,
// shifting those after it and leaving the last as a nameless button.
const std::array<ActionInfo, kActionCount>& actionInfos() {
    static const std::array<ActionInfo, kActionCount> infos{{
        {{K::Move, {}, {0, 1}}, "forward"},
        {{K::Move, {}, {0, -1}}, "back"},
        {{K::Move, {}, {-1, 0}}, "left"},
        {{K::Move, {}, {1, 0}}, "right"},
        {{K::Button, inputs::Fire1}, "fire"},
        {{K::Button, inputs::Aim}, "aim"},
        {{K::Button, inputs::Fire2}, "run"},
        {{K::Button, inputs::Crouch}, "crouch"},
        {{K::Button, inputs::Jump}, "jump"},
        {{K::Button, inputs::Reload}, "reload"},
        {{K::Button, inputs::Special}, "silencer"},
        {{K::Button, inputs::ThrowGrenade}, "grenade"},
        {{K::Button, inputs::Melee}, "knife"},
        {{K::Message, "SwitchWeapon"}, "switch"},
        {{K::Key, inputs::KeyC}, "weapon (C)"},
        {{K::Key, inputs::KeyP}, "pause"},
        {{K::Key, inputs::KeyEscape}, "cursor"},
        {{K::Button, inputs::Enter}, "get in / out"},
        {{K::Button, inputs::Jump}, "handbrake"},
    }};
    return infos;
}

}  // namespace

const ActionTarget& actionTarget(Action action) { return actionInfos()[static_cast<std::size_t>(action)].target; }
std::string_view actionLabel(Action action) { return actionInfos()[static_cast<std::size_t>(action)].label; }

// ---------------------------------------------------------------------------------------------
// Look rates.

float lookRate(float deltaPixels, float pixelsPerMillimetre, float unscaledSeconds, float perMillimetre) {
    // Negating the comparisons makes a NaN return 0 too.
    if (!(unscaledSeconds > 0) || !(pixelsPerMillimetre > 0)) return 0;
    // For example, 40 pixels at 4 per millimetre in 0.02 seconds are 500 millimetres a second,
    // which a factor of 0.17 turns into 85.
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
    // A stick at 0.5 plus a held forward key gives 1.5, cut to 1. Each axis is cut alone, so a
    // diagonal may reach (1, 1).
    move = glm::clamp(move, Vec2(-1.0f), Vec2(1.0f));
    static const Name axisNames[] = {inputs::Horizontal, inputs::Vertical, inputs::MouseX, inputs::MouseY};
    const std::array<float, 4> axes{move.x, move.y, frame.look.x, frame.look.y};
    for (std::size_t i = 0; i < axes.size(); ++i) {
        // The stored axes start at 0, so a first frame at rest writes nothing.
        if (axes[i] == axes_[i]) continue;
        input.setAxis(axisNames[i], axes[i]);
        axes_[i] = axes[i];
    }
    if (frame.lookSource != LookSource::None) input.setLookSource(frame.lookSource);
    // Two actions may name one button (the jump and the handbrake): it is held while either is.
    auto nameHeld = [&](const ActionTarget& target) {
        for (std::size_t j = 0; j < kActionCount; ++j) {
            const ActionTarget& other = actionTarget(static_cast<Action>(j));
            if (frame.held[j] && other.kind == target.kind && other.name == target.name) return true;
        }
        return false;
    };
    bool switchPressed = false;
    for (std::size_t i = 0; i < kActionCount; ++i) {
        if (frame.held[i] == held_[i]) continue;
        held_[i] = frame.held[i];
        const ActionTarget& t = actionTarget(static_cast<Action>(i));
        // The value comes from the whole frame, not this action alone: letting go of the jump with
        // the handbrake still held writes true for "Jump" again.
        if (t.kind == K::Button) input.setButton(t.name, nameHeld(t));
        else if (t.kind == K::Key && t.name != inputs::KeyC) input.setKey(t.name, nameHeld(t));
        else if (t.kind == K::Message) switchPressed = switchPressed || held_[i];
    }
    // The weapon switch (Q, the right bumper) also presses C, which the later levels' display
    // switches on: every way of switching works there too.
    const bool cHeld = frame.held[static_cast<std::size_t>(Action::KeyC)] || frame.held[static_cast<std::size_t>(Action::SwitchWeapon)];
    if (cHeld != keyCHeld_) {
        keyCHeld_ = cHeld;
        input.setKey(inputs::KeyC, cHeld);
    }
    // A press counts only in the frame where held turns true, and several wheel steps still give
    // one switch.
    return switchPressed || frame.wheelSwitches > 0;
}

}  // namespace rl
