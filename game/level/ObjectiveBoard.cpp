#include "game/level/ObjectiveBoard.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "engine/scene/register.h"
#include "game/core/tags.h"
#include "game/level/GamePlayGUI.h"
#include "game/level/LevelLogic.h"

void ObjectiveBoard::frame() {
    const LevelLogic* hub = LevelLogic::intance.get();
    if (!hub) return;
    std::string lines;
    auto add = [&](const char* what, int left) { lines += fmt::format("{} left: {}\n", what, std::max(left, 0)); };
    for (const std::string& name : hub->levelObjective) {
        const LevelLogic::Objective* objective = LevelLogic::objective(name);
        if (!objective) continue;
        const rl::Name tag = *objective->tag;
        // Read from the counts rather than at start: the hub counts in its own start, which
        // may come after this one's.
        if (std::find(shown_.begin(), shown_.end(), tag) == shown_.end()) {
            if (*objective->left <= 0 || hub->levelComplete) continue;
            shown_.push_back(tag);
        }
        add(tag == tags::Terrorist ? "Soldiers" : tag == tags::Vehicle ? "Vehicles" : "Tower snipers", *objective->left);
    }
    if (hub->levelComplete) lines = "Level complete\n";
    if (!lines.empty()) lines.pop_back();
    text->text = lines;
    // Below the gauge of a level's heads-up display, which takes the top-left corner.
    const bool display = GamePlayGUI::live && GamePlayGUI::live->isActiveAndEnabled();
    if (display != belowDisplay_) {
        belowDisplay_ = display;
        text->position.y += display ? kBelowDisplay : -kBelowDisplay;
    }
}

RL_COMPONENT(ObjectiveBoard, RL_FIELDS(text))
