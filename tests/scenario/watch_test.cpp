// Watches through the real program: a reload seen frame by frame, a tag that matches several
// soldiers, and a watch of nothing reported rather than failed.
#include <set>

#include "runner.h"

namespace {

// Fires one round of the sniper rifle (the drawn gun) at frame 120 and asks for a reload at
// frame 200.
constexpr int kReloadPress = 200;
const char* kFireThenReload = R"({"events": [
    {"frame": 120, "button": "Fire1", "down": true}, {"frame": 121, "button": "Fire1", "down": false},
    {"frame": 200, "button": "Reload", "down": true}, {"frame": 201, "button": "Reload", "down": false}]})";

class WatchTest : public ScenarioTest {
protected:
    struct Gun {
        nlohmann::json state, inventory;
    };
    // The sniper rifle's state and the inventory's after `frames` frames of Level1.1.
    Gun after(int frames) {
        write("input.json", kFireThenReload);
        const RunResult r = run({"--headless", "--scene", "Level1.1", "--frames", std::to_string(frames), "--input",
                                 path("input.json").string(), "--prefs", path("prefs.json").string(), "--watch", "SniperRifle",
                                 "--watch", "PlayerRig/Player", "--report", path("report.json").string()});
        EXPECT_EQ(r.status, 0) << r.err;
        const nlohmann::json report = readJson(path("report.json"));
        Gun g;
        for (const auto& c : report["watch"][0]["matches"][0]["components"])
            if (c["class"] == "SniperShooter") g.state = c["state"];
        for (const auto& c : report["watch"][1]["matches"][0]["components"])
            if (c["class"] == "WeaponInventory") g.inventory = c["state"];
        return g;
    }
    // The first frame count in (from, to] after which `holds` is true, given it is false at
    // `from` and true at `to` and changes once between them.
    template <class F> int firstWhere(int from, int to, F&& holds) {
        while (to - from > 1) {
            const int mid = (from + to) / 2;
            (holds(after(mid)) ? to : from) = mid;
        }
        return to;
    }
};

TEST_F(WatchTest, AReloadsWatchShowsTheClipRefilledAndTheGunFreeAtTheReloadsEnd) {
    const Gun pressed = after(kReloadPress + 1);
    ASSERT_TRUE(pressed.state.is_object());
    EXPECT_EQ(pressed.state["reloading"], true);
    EXPECT_EQ(pressed.state["canFire"], false);
    EXPECT_EQ(pressed.state["clip"], 4) << "one round fired";
    EXPECT_EQ(pressed.state["reserve"], 40);
    EXPECT_EQ(pressed.inventory["canSwitch"], false);
    const int clipSize = pressed.state["clipSize"].get<int>();

    const Gun done = after(kReloadPress + 600);
    ASSERT_EQ(done.state["reloading"], false);
    const auto notReloading = [](const Gun& g) { return g.state["reloading"] == false; };
    const auto refilled = [&](const Gun& g) { return g.state["clip"] == clipSize; };
    const int end = firstWhere(kReloadPress + 1, kReloadPress + 600, notReloading);
    const int refill = firstWhere(kReloadPress + 1, end, refilled);

    // Just before the end: still reloading, the clip already full (the refill comes halfway).
    const Gun before = after(end - 1);
    EXPECT_EQ(before.state["reloading"], true);
    EXPECT_EQ(before.state["clip"], clipSize);
    EXPECT_EQ(before.state["reloadStage"], 2);
    EXPECT_LT(refill, end);
    EXPECT_EQ(after(refill - 1).state["clip"], 4);
    // At the end: full clip, the reserve short by a clip (the round left in it is dropped), free
    // to fire and to switch again, and the inventory's count follows.
    const Gun atEnd = after(end);
    EXPECT_EQ(atEnd.state["clip"], clipSize);
    EXPECT_EQ(atEnd.state["reserve"], 40 - clipSize);
    EXPECT_EQ(atEnd.state["canFire"], true);
    EXPECT_EQ(atEnd.state["reloadStage"], 0);
    EXPECT_EQ(atEnd.inventory["canSwitch"], true);
    EXPECT_EQ(atEnd.inventory["reserves"][atEnd.inventory["drawnWeapon"].get<int>()], 40 - clipSize);
}

TEST_F(WatchTest, ATagWatchListsEveryMatchAPathWatchItsObjectAndAWatchOfNothingIsReported) {
    auto watched = [&](const std::string& report) {
        const RunResult r = run({"--headless", "--scene", "Level1.1", "--frames", "30", "--prefs", path("prefs.json").string(),
                                 "--watch", "Terrorist", "--watch", "Player/Camera", "--watch", "NoSuchThing", "--report",
                                 path(report).string()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("watch \"NoSuchThing\": nothing in Level1.1"), std::string::npos) << r.err;
        return readJson(path(report));
    };
    const nlohmann::json report = watched("report.json");
    const nlohmann::json& watch = report["watch"];
    ASSERT_EQ(watch.size(), 3u);

    EXPECT_EQ(watch[0]["watch"], "Terrorist");
    const nlohmann::json& soldiers = watch[0]["matches"];
    EXPECT_EQ(soldiers.size(), report["activeObjectsPerTag"]["Terrorist"].get<std::size_t>());
    std::set<std::string> paths;
    for (const auto& s : soldiers) {
        paths.insert(s["path"].get<std::string>());
        EXPECT_EQ(s["tag"], "Terrorist");
        bool hasHitPoints = false;
        for (const auto& c : s["components"])
            if (c["class"] == "DamageEnemy") hasHitPoints = c["state"]["hitPoints"].is_number();
        EXPECT_TRUE(hasHitPoints) << s["path"];
    }
    EXPECT_EQ(paths.size(), soldiers.size()) << "each soldier once";

    ASSERT_EQ(watch[1]["matches"].size(), 1u);
    const nlohmann::json& camera = watch[1]["matches"][0];
    EXPECT_EQ(camera["path"], "PlayerRig/Player/Camera");
    bool looked = false;
    for (const auto& c : camera["components"])
        if (c["class"] == "camerarotate") looked = c["state"]["pitch"].is_number() && c["state"]["cursor"] == "locked";
    EXPECT_TRUE(looked) << camera.dump();

    EXPECT_EQ(watch[2]["matches"], nlohmann::json::array());
    EXPECT_NE(watch[2]["note"].get<std::string>().find("NoSuchThing"), std::string::npos);

    // The same run describes alike: values, never addresses.
    EXPECT_EQ(watched("again.json")["watch"], watch);
}

}  // namespace
