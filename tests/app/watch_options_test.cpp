// --watch on the command line: repeatable, kept in the order given, and it needs a value.
#include <gtest/gtest.h>

#include "app/headless.h"

namespace {

TEST(WatchOptions, EachWatchIsKeptInOrderAndAWatchWithoutAValueIsRefused) {
    std::string error;
    const auto o = parseOptions({"--headless", "--watch", "Terrorist", "--watch", "Player/Camera"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->watches, (std::vector<std::string>{"Terrorist", "Player/Camera"}));
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--watch"}, {"--watch", "--headless"}}) {
        EXPECT_FALSE(parseOptions(args, error));
        EXPECT_EQ(error, "--watch needs a value");
    }
}

}  // namespace
