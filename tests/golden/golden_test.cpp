// Golden reports: a fixed set of headless runs (cases.json) whose reports, log lines and
// summaries must stay byte for byte what expected/ holds. A change that is meant to change
// what the game does rewrites them (scripts/golden.sh --update) and says why in its commit;
// any other difference is a fault.
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../scenario/runner.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDir = RIDGELINE_GOLDEN_DIR;

bool updating() {
    const char* v = std::getenv("RIDGELINE_GOLDEN_UPDATE");
    return v && std::string(v) == "1";
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
    return s;
}

// The first line where two texts part, for a failure message that points at the change.
std::string firstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream a(expected), b(actual);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB) return "the same lines, different bytes";
        if (!moreA || !moreB || la != lb)
            return fmt::format("line {}: expected \"{}\", got \"{}\"", line, moreA ? la : "<end>", moreB ? lb : "<end>");
    }
}

class GoldenTest : public ScenarioTest {
protected:
    // Replaces the placeholders of an argument: {content}, {scenes}, {patched}.
    std::string expand(const std::string& arg) const {
        std::string s = replaceAll(arg, "{content}", RIDGELINE_CONTENT_DIR);
        s = replaceAll(s, "{scenes}", RIDGELINE_TEST_SCENES);
        return replaceAll(s, "{patched}", path("patched.json").string());
    }

    // A copy of a scene file with one top-level object moved.
    void patch(const nlohmann::json& p) {
        std::ifstream in(expand(p["file"].get<std::string>()));
        nlohmann::json scene = nlohmann::json::parse(in);
        for (auto& o : scene["objects"])
            if (o.value("name", "") == p["object"].get<std::string>()) o["position"] = p["position"];
        std::ofstream(path("patched.json")) << scene.dump(2);
    }

    // Compares `actual` with expected/NAME, or writes it there when updating.
    void check(const std::string& name, const std::string& actual) {
        const fs::path file = kDir / "expected" / name;
        if (updating()) {
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << actual;
            return;
        }
        const std::string expected = read(file);
        EXPECT_TRUE(expected == actual) << name << " differs from " << file.string() << ": " << firstDifference(expected, actual);
    }
};

// The cases, read when the test program starts: one test per case, so that they run side by side.
std::vector<nlohmann::json> cases() {
    std::ifstream in(kDir / "cases.json");
    const nlohmann::json all = nlohmann::json::parse(in)["cases"];
    return {all.begin(), all.end()};
}

class GoldenRun : public GoldenTest, public ::testing::WithParamInterface<nlohmann::json> {};

TEST_P(GoldenRun, WritesTheReportLogAndSummaryItWroteBefore) {
    const nlohmann::json& c = GetParam();
    const std::string name = c["name"];
    if (c.contains("patch")) patch(c["patch"]);
    std::vector<std::string> args = {"--headless"};
    for (const auto& a : c["args"]) args.push_back(expand(a.get<std::string>()));
    if (c.contains("input")) {
        write("input.json", c["input"].dump());
        args.insert(args.end(), {"--input", path("input.json").string()});
    }
    args.insert(args.end(), {"--prefs", path("prefs.json").string(), "--report", path("report.json").string(), "--log",
                             path("log.txt").string(), "--log-level", "debug"});
    const RunResult r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    check(name + ".report.json", read(path("report.json")));
    check(name + ".log", read(path("log.txt")));
    check(name + ".out", r.out);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenRun, ::testing::ValuesIn(cases()), [](const auto& run) {
    std::string name = run.param["name"];
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

}  // namespace
