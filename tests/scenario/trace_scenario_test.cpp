// The event trace of whole runs: it sees the fight as it happens, the same run gives the same
// trace, the filter keeps to the kinds asked for, and a bad filter is refused.
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runner.h"

namespace {

std::vector<nlohmann::json> parseLines(const std::string& text) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

std::set<std::string> kindsOf(const std::vector<nlohmann::json>& lines) {
    std::set<std::string> kinds;
    for (const auto& l : lines) kinds.insert(l["kind"].get<std::string>());
    return kinds;
}

struct Burst {
    double first, last;
};

}  // namespace

// Level1.1's static soldier fires in an 8 s cycle: each cycle begins by holding fire at once
// ("StopEffect", run by name) and releases it 3 s later ("StartEffect"); while released he
// sends "Damage" to the player on every frame with a clear line (standing at the start, he
// has one). The trace shows both the cycle and the fire, so the bursts can be held to it, at
// every frame rate.
class TraceFireCycle : public ScenarioTest, public ::testing::WithParamInterface<int> {};

TEST_P(TraceFireCycle, TheStaticSoldiersDamageMessagesToThePlayerFallInTheCyclesFireTimes) {
    const int fps = GetParam();
    const RunResult r = run({"--headless", "--scene", "Level1.1", "--seconds", "20", "--fps", std::to_string(fps), "--prefs",
                             path("prefs.json").string(), "--trace", path("trace.jsonl").string(), "--trace-filter",
                             "message,invoke"});
    ASSERT_EQ(r.status, 0) << r.err;
    const double frame = 1.0 / fps;
    std::vector<double> cycles, released;  // when each cycle began; when each fire was released
    std::vector<Burst> bursts;
    double previous = -1;
    for (const auto& l : parseLines(read(path("trace.jsonl")))) {
        if (l["kind"] == "invoke" && l["object"] == "StaticSoldier1") {
            if (l["name"] == "StopEffect") cycles.push_back(l["scheduled"]);
            if (l["name"] == "StartEffect") released.push_back(l["actual"]);
            continue;
        }
        if (l["kind"] != "message" || l["sender"] != "StaticSoldier1" || l["name"] != "Damage") continue;
        EXPECT_EQ(l["receiver"], "Player");
        EXPECT_EQ(l["received"], true);
        EXPECT_GT(l["argument"].get<double>(), 0);
        const double t = l["time"];
        if (bursts.empty() || t - previous > 1.5 * frame) bursts.push_back({t, t});
        bursts.back().last = previous = t;
    }
    ASSERT_EQ(cycles.size(), 3u);
    ASSERT_EQ(released.size(), 3u);
    ASSERT_EQ(bursts.size(), 3u) << "one burst of fire per cycle";
    EXPECT_NEAR(cycles[0], frame, 1e-6) << "the first cycle begins with the first frame";
    for (std::size_t k = 0; k < 3; ++k) {
        if (k > 0) {
            EXPECT_NEAR(cycles[k] - cycles[k - 1], 8, 1.01 * frame) << "cycle " << k;
        }
        EXPECT_NEAR(released[k] - cycles[k], 3, 1.01 * frame) << "cycle " << k;
        // Invocations run after the frame steps: the first shot is the next frame's.
        EXPECT_NEAR(bursts[k].first, released[k] + frame, 1e-3 * frame) << "cycle " << k;
        if (k + 1 < 3) {
            EXPECT_NEAR(bursts[k].last, cycles[k + 1] - frame, 1e-3 * frame) << "cycle " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, TraceFireCycle, ::testing::Values(30, 60, 120));

TEST_F(ScenarioTest, TheSameRunGivesTheSameTraceWithEveryKindItMet) {
    auto traceOf = [&](const std::string& name) {
        const RunResult r = run({"--headless", "--scene", "Level1.1", "--bot", "--seconds", "12", "--prefs",
                                 path(name + ".prefs").string(), "--trace", path(name).string()});
        EXPECT_EQ(r.status, 0) << r.err;
        return read(path(name));
    };
    const std::string first = traceOf("first.jsonl"), second = traceOf("second.jsonl");
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second) << "two runs of the same scene, seed and bot traced differently";
    const std::set<std::string> kinds = kindsOf(parseLines(first));
    for (const char* kind : {"message", "invoke", "spawn", "remove", "sound", "value", "shot", "hit", "scene"})
        EXPECT_TRUE(kinds.count(kind)) << "no \"" << kind << "\" line in the bot's fight";
}

TEST_F(ScenarioTest, TheTraceFilterKeepsOnlyTheKindsAskedFor) {
    // The sniper road: two soldiers fall to rays, the last to a sniper bullet (its strike).
    nlohmann::json events = nlohmann::json::array({{{"frame", 80}, {"button", "Aim"}, {"down", true}},
                                                   {{"frame", 81}, {"button", "Aim"}, {"down", false}}});
    for (int f = 90; f < 330; f += 60) {
        events.push_back({{"frame", f}, {"button", "Fire1"}, {"down", true}});
        events.push_back({{"frame", f + 1}, {"button", "Fire1"}, {"down", false}});
    }
    write("input.json", nlohmann::json{{"events", events}}.dump());
    const std::vector<std::string> level = {"--scene", "Level1.1", "--seconds", "5"};
    const std::vector<std::string> road = {"--scene-file", scene("sniper_road.json"), "--seconds", "8", "--input",
                                           path("input.json").string()};
    struct Case {
        const std::vector<std::string>* run;
        const char* filter;
        std::set<std::string> kinds;
    };
    const Case cases[] = {{&level, "sound", {"sound"}},
                          {&level, "value,scene", {"value", "scene"}},
                          {&road, "shot,strike,remove", {"shot", "strike", "remove"}}};
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless", "--prefs", path("prefs.json").string(), "--trace", path("trace.jsonl").string(),
                                         "--trace-filter", c.filter};
        args.insert(args.end(), c.run->begin(), c.run->end());
        const RunResult r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(kindsOf(parseLines(read(path("trace.jsonl")))), c.kinds) << c.filter;
    }
}

TEST_F(ScenarioTest, ABadTraceFilterIsRefusedInOneLine) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const std::string trace = path("trace.jsonl").string();
    const Case cases[] = {
        {{"--trace", trace, "--trace-filter", "sound,shots"}, "\"shots\""},
        {{"--trace", trace, "--trace-filter", "sound,,hit"}, "\"\""},
        {{"--trace-filter", "sound"}, "--trace FILE"},
        {{"--trace", path("no-such-folder/trace.jsonl").string()}, "cannot write the trace"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless", "--scene", "Level1.1", "--frames", "2", "--prefs", path("prefs.json").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = run(args);
        EXPECT_NE(r.status, 0) << c.says;
        ASSERT_EQ(r.errLines().size(), 1u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}
