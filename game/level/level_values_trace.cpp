// The level values are plain statics that the player, the enemies and the damage code write
// directly, so no write announces itself: while the trace is on, the end of every frame
// compares them with what the last frame ended with and writes a "value" line per change.
#include <array>
#include <variant>

#include "engine/base/trace.h"
#include "game/level/LevelLogic.h"

namespace {

using Value = std::variant<float, int, bool>;

struct Watched {
    const char* name;
    Value (*read)();
};

bool hubFlag(bool LevelLogic::*flag) {
    const LevelLogic* hub = LevelLogic::intance.get();
    return hub && hub->*flag;
}

const std::array<Watched, 8> kValues = {{
    {"playerHealth", [] { return Value(LevelLogic::playerHealth); }},
    {"enemyTerroristInScene", [] { return Value(LevelLogic::enemyTerroristInScene); }},
    {"enemyVehicleInScene", [] { return Value(LevelLogic::enemyVehicleInScene); }},
    {"towerTerroristInScene", [] { return Value(LevelLogic::towerTerroristInScene); }},
    {"enemyActive", [] { return Value(LevelLogic::enemyActive); }},
    {"gamePaused", [] { return Value(LevelLogic::gamePaused); }},
    {"levelComplete", [] { return Value(hubFlag(&LevelLogic::levelComplete)); }},
    {"gameOver", [] { return Value(hubFlag(&LevelLogic::gameOver)); }},
}};

std::array<Value, kValues.size()> seen;

void put(rl::TraceEvent& line, const char* key, const Value& v) {
    if (const float* f = std::get_if<float>(&v)) line.number(key, *f);
    else if (const int* i = std::get_if<int>(&v)) line.whole(key, *i);
    else line.flag(key, std::get<bool>(v));
}

void compareLevelValues(bool baseline) {
    for (std::size_t i = 0; i < kValues.size(); ++i) {
        const Value now = kValues[i].read();
        if (!baseline && now != seen[i]) {
            rl::TraceEvent line(rl::TraceKind::Value);
            line.text("name", kValues[i].name);
            put(line, "from", seen[i]);
            put(line, "to", now);
        }
        seen[i] = now;
    }
}

const bool registered = rl::Trace::addFrameProbe(compareLevelValues);

}  // namespace
