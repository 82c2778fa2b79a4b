#include <gtest/gtest.h>

#include "engine/base/log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests read the log through captures; the console stays quiet unless something is wrong.
    rl::Log::setConsoleLevel(rl::LogLevel::Error);
    return RUN_ALL_TESTS();
}
