#include "game/level/ObjectiveBoard.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "engine/register.h"
#include "game/level/LevelLogic.h"

void ObjectiveBoard::frame() {
    const LevelLogic* hub = LevelLogic::intance.get();
    if (!hub) return;
    std::string lines;
    auto add = [&](const char* what, int left) { lines += fmt::format("{} left: {}\n", what, std::max(left, 0)); };
    for (const std::string& objective : hub->levelObjective) {
        if (objective == "Terrorist") add("Soldiers", LevelLogic::enemyTerroristInScene);
        else if (objective == "Vehicle") add("Vehicles", LevelLogic::enemyVehicleInScene);
        else if (objective == "TowerTerrorist") add("Tower snipers", LevelLogic::towerTerroristInScene);
    }
    if (hub->levelComplete) lines = "Level complete\n";
    if (!lines.empty()) lines.pop_back();
    text->text = lines;
}

RL_COMPONENT(ObjectiveBoard, RL_FIELDS(text))
