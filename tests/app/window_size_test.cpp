// The window's size on a screen: by default 16:9 at four fifths of the work area; a size asked
// for is kept when it fits and shrunk to fit, in its own shape, when it does not.
#include <gtest/gtest.h>

#include "engine/window/window.h"

namespace {

TEST(WindowSize, FitsTheScreenItOpensOn) {
    struct Case {
        int width, height;          // asked for; 0 x 0: the default
        int areaWidth, areaHeight;  // the work area
        int wantWidth, wantHeight;
        bool shrunk;
    };
    const Case cases[] = {
        {0, 0, 800, 600, 640, 360, false},        // a small screen: no overflow
        {0, 0, 1920, 1080, 1536, 864, false},     // a desktop
        {0, 0, 1280, 800, 1024, 576, false},      // 16:10: the height has room to spare
        {0, 0, 1080, 1920, 864, 486, false},      // a portrait screen: still 16:9, by its width
        {1280, 720, 1920, 1080, 1280, 720, false},
        {1280, 720, 1280, 720, 1280, 720, false}, // exactly the screen
        {1600, 720, 800, 600, 800, 360, true},    // a 20:9 phone's shape on a small screen
        {1280, 720, 800, 600, 800, 450, true},
        {640, 2000, 1920, 1080, 344, 1080, true},  // too tall: by the height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " on " << c.areaWidth << "x" << c.areaHeight);
        const rl::WindowSize got = rl::windowSizeFor(c.width, c.height, c.areaWidth, c.areaHeight);
        EXPECT_EQ(got.width, c.wantWidth);
        EXPECT_EQ(got.height, c.wantHeight);
        EXPECT_EQ(got.shrunk, c.shrunk);
        EXPECT_LE(got.width, c.areaWidth);
        EXPECT_LE(got.height, c.areaHeight);
    }
}

}  // namespace
