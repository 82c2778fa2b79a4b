// The window's options on the command line, and what the console shows by default.
#include <gtest/gtest.h>

#include "app/headless.h"

namespace {

// The local string gives parseOptions somewhere to write, so callers that only want the result can
// leave the pointer null. The message is copied out on success as well as on failure.
std::optional<RunOptions> parse(std::vector<std::string> args, std::string* error = nullptr) {
    std::string e;
    auto o = parseOptions(args, e);
    if (error) *error = e;
    return o;
}

TEST(WindowOptions, FullscreenIsAWindowOptionAndExcludesAGivenSize) {
    const auto o = parse({"--fullscreen"});
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->fullscreen);
    EXPECT_FALSE(o->windowSize) << "the size comes from the screen";

    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case refused[] = {
        {{"--headless", "--fullscreen"}, "need the window"},
        {{"--headless", "--inspector"}, "need the window"},
        {{"--fullscreen", "--window", "800x600"}, "cannot be combined"},
        {{"--window", "800"}, "--window needs a size"},
    };
    // Only a fragment of each message is matched, so its other wording can change freely. Both the
    // result and the message are checked, so a refusal for the wrong reason fails too.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.args.front());
        std::string error;
        EXPECT_FALSE(parse(c.args, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(ConsoleLevel, WarningsByDefaultAndTheLevelAskedForOnlyWithoutALogFile) {
    struct Case {
        std::vector<std::string> args;
        rl::LogLevel console;
    };
    const Case cases[] = {
        {{}, rl::LogLevel::Warn},
        {{"--headless"}, rl::LogLevel::Warn},
        {{"--log-level", "debug"}, rl::LogLevel::Debug},
        {{"--log-level", "debug", "--log", "x.log"}, rl::LogLevel::Warn},  // the file takes the lines
        {{"--log-level", "error"}, rl::LogLevel::Error},
        {{"--log", "x.log"}, rl::LogLevel::Warn},
    };
    for (const Case& c : cases) {
        // The whole list is printed rather than its first entry, because the first case has no
        // arguments and front() on an empty vector is undefined. It also tells apart the three
        // cases that begin with --log-level.
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto o = parse(c.args);
        ASSERT_TRUE(o);
        EXPECT_EQ(consoleLevel(*o), c.console);
    }
}

}  // namespace
