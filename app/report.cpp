/*
 * Turns the state of an engine after a run into JSON, and that JSON into a few lines of text.
 * makeReport gathers the live scene, the clock, the preferences and whatever bot or advertising
 * state there is, and builds on levelValues and watchObjects, which also work on their own.
 * summarize never touches the engine: it reads the JSON alone, so the key names and value types
 * written here are a contract between the two. SceneRuns collects its entries while the run goes
 * on, and makeReport finds it through a static pointer, so it has to be alive when the report is
 * made.
 */
#include "app/report.h"

#include <map>

#include <fmt/format.h>

#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/interface/gui.h"
#include "engine/interface/pressables.h"
#include "engine/render/render_stats.h"
#include "engine/scene/fields.h"
#include "engine/scene/live_edit.h"
#include "game/bot/bot.h"
#include "game/core/names.h"
#include "game/core/tags.h"
#include "game/level/LevelLogic.h"
#include "game/player/playercontroller.h"
#include "kits/advertising/advertising.h"
#include "kits/weapons/weapon_inventory.h"

namespace {

nlohmann::json vec(rl::Vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }

// Gives three answers: null when the reference resolves to no object, otherwise true or false. The
// test covers the whole hierarchy, not just the object's own switch.
nlohmann::json shown(const rl::ObjectRef& ref) {
    const rl::SceneObject* o = ref.get();
    return o ? nlohmann::json(o->activeInHierarchy()) : nlohmann::json(nullptr);
}

// What a finger can press now, where it is (reference layout) and whether something on top
// takes a touch at its middle: what a bot or a black-box test needs to find its way.
nlohmann::json pressable(const rl::Scene& scene) {
    using nlohmann::json;
    // Starts as an array so that a scene with nothing to press gives [] and not null.
    json out = json::array();
    const std::vector<rl::Graphic*> elements = rl::pressableElements(scene);
    for (rl::Graphic* g : elements) {
        // The hit test runs over the same list, so "covered" is true when another element, or
        // none, answers at the middle. With position (100, 40) and size (60, 20) the point tested
        // is (130, 50).
        json e = {{"path", rl::objectPath(g->object())},
                  {"rect", {g->position.x, g->position.y, g->size.x, g->size.y}},
                  {"covered", rl::pressableAt(elements, g->position + g->size * 0.5f) != g}};
        // Elements that are neither buttons nor sliders keep just the three common keys. A
        // slider's array is minimum, maximum, current value, in that order.
        if (const auto* b = dynamic_cast<const rl::UIButton*>(g)) {
            e["operation"] = b->operation;
            e["argument"] = b->argument;
        } else if (const auto* s = dynamic_cast<const rl::Slider*>(g)) {
            e["slider"] = {s->minValue, s->maxValue, s->value};
        }
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace

nlohmann::json watchObjects(const rl::Scene& scene, const std::string& what) {
    using nlohmann::json;
    json matches = json::array();
    scene.forEachObject([&](rl::SceneObject& o) {
        if (!rl::answersTo(o, what)) return;
        json one;
        o.describe(one);
        matches.push_back(std::move(one));
    });
    json w = {{"watch", what}, {"matches", std::move(matches)}};
    // The matches were moved into w above, so the emptiness test has to read them there.
    if (w["matches"].empty()) {
        w["note"] = fmt::format("nothing in {} has the path, name or tag \"{}\"", scene.name(), what);
        rl::Log::warn("watch \"{}\": nothing in {} has that path, name or tag", what, scene.name());
    }
    return w;
}

nlohmann::json levelValues(const rl::Scene& scene) {
    using nlohmann::json;
    json out;
    // The hub may be null. The counters and health below are static and are reported even then,
    // holding whatever was last written to them; a null levelComplete is what tells a reader that
    // no hub stands behind the numbers.
    const LevelLogic* hub = LevelLogic::intance.get();
    out["level"] = {
        {"playerHealth", LevelLogic::playerHealth},
        {"enemyTerroristInScene", LevelLogic::enemyTerroristInScene},
        {"enemyVehicleInScene", LevelLogic::enemyVehicleInScene},
        {"towerTerroristInScene", LevelLogic::towerTerroristInScene},
        {"enemyActive", LevelLogic::enemyActive},
        {"gamePaused", LevelLogic::gamePaused},
        {"levelComplete", hub ? json(hub->levelComplete) : json(nullptr)},
        {"gameOver", hub ? json(hub->gameOver) : json(nullptr)},
    };
    // Which of the level's panels are showing (null: no level hub, or the panel is unset).
    json ui = json::object();
    // Without a hub these four keys are left out, so a reader needs a default for a missing key as
    // well as a test for null.
    if (hub) {
        ui["nextLevelUI"] = shown(hub->nextLevelUI);
        ui["gameOverUI"] = shown(hub->gameOverUI);
        ui["gamePauseUI"] = shown(hub->gamePauseUI);
        ui["gamePlayUI"] = shown(hub->gamePlayUI);
    }
    // Tells whether the lookup finds the object, not whether it is showing, so it is a plain true
    // or false with or without a hub.
    ui["GUIelements"] = scene.find(objects::GUIelements) != nullptr;
    out["ui"] = std::move(ui);
    return out;
}

nlohmann::json makeReport(rl::Engine& engine, std::int64_t framesRun, const std::vector<std::string>& watches) {
    using nlohmann::json;
    const rl::GameClock& clock = engine.clock();
    rl::Scene& scene = engine.scene();
    json r;
    r["scene"] = scene.name();
    r["buildIndex"] = scene.buildIndex();
    r["frames"] = framesRun;
    r["gameTime"] = clock.timePrecise();
    r["timeScale"] = clock.timeScale();

    nlohmann::json values = levelValues(scene);
    r["level"] = std::move(values["level"]);
    r["ui"] = std::move(values["ui"]);
    r["interface"] = {{"buttons", pressable(scene)}};

    // Position and yaw come from the tagged object itself. Hit points, crouching and weapon depend
    // on its components and turn null one by one when a component is absent.
    if (const rl::SceneObject* player = scene.findWithTag(tags::Player)) {
        const auto* body = player->getComponent<playercontroller>();
        r["player"] = {{"position", vec(player->position())},
                       {"yaw", player->eulerAngles().y},  // degrees, positive to the right
                       {"hitpoints", body ? json(body->hitPoints()) : json(nullptr)},
                       {"crouching", body ? json(body->isCrouching()) : json(nullptr)}};
        // The drawn weapon: its place in the inventory's switching order.
        const auto* inventory = player->getComponent<WeaponInventory>();
        r["player"]["weapon"] = inventory ? json(inventory->currentWeapon) : json(nullptr);
    } else {
        r["player"] = nullptr;
    }

    // A tag without active objects is absent, not 0: three active and two inactive objects with
    // one tag count as 3.
    std::map<std::string, int> perTag;
    scene.forEachObject([&](rl::SceneObject& o) {
        if (o.activeInHierarchy()) ++perTag[o.tag().str()];
    });
    r["activeObjectsPerTag"] = perTag;
    // What the window would draw of the last frame: the same plan the renderer follows.
    const rl::RenderStats drawn = rl::countFrame(scene);
    r["render"] = {{"drawCalls", drawn.drawCalls}, {"triangles", drawn.triangles}};
    const ads::Advertising& advertising = ads::Advertising::instance();
    // This and the banner stay null when nothing is up, so both keys are in every report, unlike
    // the optional blocks further down.
    json shownNow = nullptr;
    if (const auto& up = advertising.fullScreen())
        shownNow = {{"kind", up->kind == ads::FullScreen::Kind::Rewarded ? "rewarded" : "interstitial"}, {"network", up->network}};
    json banner = nullptr;
    if (const auto& b = advertising.banner())
        banner = {{"network", b->network},
                  {"position", b->position == ads::BannerPosition::Bottom ? "bottom" : "top"},
                  {"size", b->size == ads::BannerSize::Smart ? "smart" : "standard"}};
    r["advertising"] = {{"interstitialsShown", advertising.interstitialsShown()},
                        {"fullScreen", shownNow},
                        {"banner", banner},
                        {"consentSet", advertising.consentWasSet()},
                        {"initialized", advertising.initialized()}};
    r["preferences"] = engine.preferences().toJson();
    // Only a run with the bot has its figures, so other reports stay as they were.
    if (const bot::Bot* b = bot::Bot::running()) r["bot"] = b->report();
    // Only a run with watches has the block, so other reports stay as they were.
    if (!watches.empty()) {
        json w = json::array();
        // One entry per watch, in the order given; a watch without matches still gets its entry.
        for (const std::string& what : watches) w.push_back(watchObjects(scene, what));
        r["watch"] = std::move(w);
    }
    if (const SceneRuns* runs = SceneRuns::running()) r["scenes"] = runs->report();
    return r;
}

// The newest instance takes over the static pointer. The engine is held by reference and must
// outlive this object.
SceneRuns::SceneRuns(rl::Engine& engine) : engine_(engine) { running_ = this; }
SceneRuns::~SceneRuns() {
    // Clears the pointer only if it is still its own, so an older instance going away does not
    // unset a newer one.
    if (running_ == this) running_ = nullptr;
}

void SceneRuns::sceneLoaded(rl::Scene& scene, rl::ScenePreparation*) {
    // The switch comes at the end of a frame (or before the first): the scene's first frame is the next.
    const rl::GameClock& clock = engine_.clock();
    // The name is copied because the entry must outlast the scene. A load at frame count 120 is
    // noted as starting at frame 121.
    entries_.push_back({std::string(scene.name()), scene.buildIndex(), clock.frameCount() + 1, clock.timePrecise()});
}

nlohmann::json SceneRuns::report() const {
    const rl::GameClock& clock = engine_.clock();
    nlohmann::json out = nlohmann::json::array();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const bool last = i + 1 == entries_.size();
        // An entry ends where the next begins, and the last one runs up to the present, so no
        // frame is counted twice. Starts at 1 and 121 with the clock at frame 300 give 120 and 180
        // frames.
        const std::int64_t endFrame = last ? clock.frameCount() + 1 : entries_[i + 1].fromFrame;
        const double endTime = last ? clock.timePrecise() : entries_[i + 1].fromTime;
        out.push_back({{"scene", e.scene},
                       {"buildIndex", e.buildIndex},
                       {"fromFrame", e.fromFrame},
                       {"fromTime", e.fromTime},
                       {"frames", endFrame - e.fromFrame},
                       {"seconds", endTime - e.fromTime}});
    }
    return out;
}

// Expects a report with makeReport's keys: indexing a const JSON object by a missing key is
// undefined, and get throws on a wrong type. Only the optional bot block is checked for presence.
std::string summarize(const nlohmann::json& r) {
    std::string s = fmt::format("{}: {} frames, {:.2f} s of game time\n", r["scene"].get<std::string>(), r["frames"].get<long long>(),
                                r["gameTime"].get<double>());
    const auto& level = r["level"];
    if (level["levelComplete"].is_null()) {
        s += "no level hub in this scene\n";
    } else {
        std::string outcome = level["levelComplete"].get<bool>() ? "complete" : "in progress";
        // A loss overrides "in progress", but keeps a completion visible: both flags set read
        // "complete, then lost". gameOver comes from the same hub as levelComplete, so it is not
        // null here.
        if (level["gameOver"].get<bool>()) outcome = level["levelComplete"].get<bool>() ? "complete, then lost" : "lost";
        s += fmt::format("level {}: Terrorist {}, Vehicle {}, TowerTerrorist {} left; player health {:.1f}\n", outcome,
                         level["enemyTerroristInScene"].get<int>(), level["enemyVehicleInScene"].get<int>(),
                         level["towerTerroristInScene"].get<int>(), level["playerHealth"].get<float>());
        // Comparing with true lets a null panel count as not showing instead of throwing.
        if (r["ui"].value("nextLevelUI", nlohmann::json(false)) == true) s += "next-level panel shown\n";
        if (r["ui"].value("gameOverUI", nlohmann::json(false)) == true) s += "game-over panel shown\n";
    }
    if (r["player"].is_object()) {
        const auto& p = r["player"];
        s += fmt::format("player at ({:.2f}, {:.2f}, {:.2f})", p["position"][0].get<double>(), p["position"][1].get<double>(),
                         p["position"][2].get<double>());
        if (p["hitpoints"].is_number()) s += fmt::format(", {:.1f} hit points", p["hitpoints"].get<double>());
        if (p["crouching"] == true) s += ", crouching";
        s += "\n";
    }
    // Collects preferences whose key begins with "level" and whose value is the integer 1. With
    // level2 = 1, level3 = 0 and maxlevel = 1, only level2 is listed.
    std::string unlocked;
    for (auto it = r["preferences"].begin(); it != r["preferences"].end(); ++it)
        if (it.key().rfind("level", 0) == 0 && it->is_number_integer() && it->get<int>() == 1) unlocked += " " + it.key();
    if (!unlocked.empty()) s += "unlocked:" + unlocked + "\n";
    if (r.contains("bot")) {
        const auto& b = r["bot"];
        // timeToWin is read only on the winning branch, so it need not be a number otherwise.
        s += b["won"] == true ? fmt::format("bot: won in {:.2f} s of game time, {} shots fired\n", b["timeToWin"].get<double>(),
                                            b["shotsFired"].get<int>())
                              : fmt::format("bot: not won, {} shots fired\n", b["shotsFired"].get<int>());
    }
    return s;
}
