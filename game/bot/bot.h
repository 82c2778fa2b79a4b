#pragma once
// The bot: an engine system that plays a level through the player's own inputs
// (`ridgeline --headless --scene NAME --bot`). Every frame it writes only the named axes,
// buttons and keys a player uses (the move and look axes, "Fire1", "Fire2" to run, "Aim",
// "Reload", "Crouch", "Jump", key "C" for the display's sniper rifle / rocket launcher switch)
// and the inventory's switch message, as the on-screen switch button sends it.
// It reads the scene (objects, tags, components, the navigation mesh, ray casts) to choose
// its targets and routes; it never writes the level's values, never damages anything and
// never moves the player or the camera itself.
//
// Guarantees: deterministic (game time only, no random draws); the look converges on its
// aim point without overshoot at any frame rate, because each frame's turn is a fixed
// fraction (by game time) of what is left, converted into a look rate by the look
// components' own sensitivities; the figures count game time from the level's start to the
// hub's completion, and real shots (rounds that left the drawn gun's clip).
#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/math.h"
#include "engine/base/name.h"
#include "engine/engine.h"
#include "engine/scene/component.h"

namespace rl {
class SceneObject;
}

// The game-time budget a bot has to win the level in; on the level hub, read by the bot's
// report and its test (a level without one is held to the default).
class BotBudget : public rl::Component {
public:
    static constexpr float kDefaultSeconds = 120;
    float seconds = kDefaultSeconds;
};

namespace bot {

struct Figures {
    bool won = false;
    bool lost = false;
    double timeToWin = -1;  // game seconds from the level's start to the hub's completion
    int shotsFired = 0;
    float budget = -1;      // the level's BotBudget, -1 when it has none
};

class Bot : public rl::EngineSystem {
public:
    explicit Bot(rl::Engine& engine);
    ~Bot() override;
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    // The bot running in this process, if any (the report asks).
    static const Bot* running();

    void frameBegin() override;
    const Figures& figures() const { return figures_; }
    nlohmann::json report() const;

private:
    //   approach  no clear line to the target within range: walk the mesh path towards it,
    //             running while far, reloading on the way
    //   engage    a clear line within range: stand (strafe a little when hurt), aim, turn onto
    //             the aim point, fire while the camera's ray meets the target
    //   resupply  the drawn gun is nearly dry: walk to the nearest ammunition box
    // Each frame re-chooses; the level's end (won or lost) leaves every input released.
    enum class Mode { Approach, Engage, Resupply };

    struct Target {
        rl::SceneObject* object = nullptr;  // the enemy (for a vehicle: the vehicle root)
        rl::SceneObject* aimAt = nullptr;   // what a shot must strike (a vehicle's weak point)
        rl::Vec3 point{0.0f};               // where to aim
        float distance = 0;
    };

    void flush();
    bool chooseTarget(rl::SceneObject& player, rl::Vec3 eye, Target& out);
    bool clearLine(rl::Vec3 from, const Target& target) const;
    bool rayMeets(rl::Vec3 from, rl::Vec3 direction, const Target& target) const;
    void turnTowards(rl::SceneObject& player, rl::SceneObject& camera, rl::Vec3 point, float dt);
    void walkTowards(rl::SceneObject& player, rl::SceneObject& camera, rl::Vec3 goal, float dt, bool run, bool faceRoute);
    void press(rl::Name button);

    rl::Engine& engine_;
    Figures figures_;
    bool started_ = false;
    double startTime_ = 0;
    const void* hub_ = nullptr;  // the level hub the figures belong to

    // Shot counting: the drawn gun and its clip as last seen.
    const void* lastGun_ = nullptr;
    int lastClip_ = 0;

    // Enemies a counter fell for while the bot fired at them (a wrecked jeep keeps its tag).
    std::set<const rl::SceneObject*> done_;
    const rl::SceneObject* lastFiredAt_ = nullptr;
    int lastVehicles_ = 0, lastTowers_ = 0;

    // The target's motion, for leading it.
    const rl::SceneObject* trackedObject_ = nullptr;
    rl::Vec3 trackedPoint_{0.0f};
    rl::Vec3 trackedVelocity_{0.0f};

    // Route.
    std::vector<rl::Vec3> path_;
    rl::Vec3 pathGoal_{0.0f};
    double pathTime_ = -100;
    rl::Vec3 progressMark_{0.0f};
    double progressTime_ = 0;
    double unstickUntil_ = -1;
    int unstickSide_ = 1;
    int orbit_ = 0;  // spots round the target tried without a clear line

    // What this frame writes: everything not asked for is released.
    struct Wants {
        rl::Vec2 move{0.0f};  // "Horizontal", "Vertical"
        rl::Vec2 look{0.0f};  // "Mouse X", "Mouse Y" rates
        std::unordered_map<rl::Name, bool> buttons;
        bool keyC = false;
    } want_;
    double aimToggleTime_ = -100, reloadTime_ = -100, switchTime_ = -100;
    Mode lastMode_ = Mode::Approach;
    const rl::SceneObject* lastTarget_ = nullptr;  // for the log's line at each change
    float lastHealth_ = 100;
    double hurtTime_ = -100;
};

}  // namespace bot
