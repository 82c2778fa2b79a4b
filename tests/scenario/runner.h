/*
 * Gives each scenario test a folder of its own and a way to run the game as a separate process. A
 * test puts its input there with write(), calls run(), and checks the RunResult and the files the
 * game left. run() blocks until the program ends, and each call overwrites the output files of the
 * one before.
 */
#pragma once
// Runs the game program and collects what it wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

struct RunResult {
    int status = -1;
    std::string out, err;
    std::vector<std::string> errLines() const {
        std::vector<std::string> lines;
        std::istringstream in(err);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
};

class ScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '-';  // parameterised tests: "Cases/GoldenRun-Runs/level1"
        // The process id keeps two test runs at once (two build folders) out of each other's files.
        dir_ = std::filesystem::temp_directory_path() / ("ridgeline-scenario-" + std::to_string(::getpid()) + "-" + name);
        // A failed test leaves its folder behind, and process ids come round again.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        if (!HasFailure()) std::filesystem::remove_all(dir_);
    }

    // Inside single quotes the shell takes everything literally except the quote itself, so it's
    // becomes 'it'\''s'.
    static std::string quote(const std::string& s) {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }

    RunResult run(const std::vector<std::string>& args) {
        std::string cmd = quote(RIDGELINE_BINARY);
        for (const auto& a : args) cmd += " " + quote(a);
        const auto out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        cmd += " >" + quote(out.string()) + " 2>" + quote(err.string()) + " </dev/null";
        RunResult r;
        const int raw = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code; -1 stands for anything but a
        // normal exit.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = read(out);
        r.err = read(err);
        return r;
    }

    // A file that cannot be opened reads as empty text.
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    nlohmann::json readJson(const std::filesystem::path& p) { return nlohmann::json::parse(read(p)); }
    static std::string scene(const std::string& name) { return std::string(RIDGELINE_TEST_SCENES) + "/scenario/" + name; }
    std::filesystem::path path(const std::string& name) const { return dir_ / name; }
    // Replaces an existing file; a subfolder in the name must already exist.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }

private:
    std::filesystem::path dir_;
};
