// The game's own scenes: every one the build order names that is built loads, and the buttons a
// player taps are big enough for a thumb.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "engine/interface/gui.h"
#include "kits/advertising/advertising.h"

namespace {

constexpr float kFrame = 1.0f / 60;

// The layout's 720 rows fill the height of the screen; a 6-inch phone at 20:9 (the tallest
// usual shape, so the shortest height) is 6 × 25.4 × 9 / √(20² + 9²) ≈ 62.5 mm high.
float referenceUnitsFor(float millimetres) {
    const float phoneHeight = 6 * 25.4f * 9 / std::sqrt(20.0f * 20 + 9 * 9);
    return millimetres * 720 / phoneHeight;
}

TEST(ContentScenesTest, EveryBuiltSceneLoadsAndEveryButtonAPlayerTapsIsAtLeast9MillimetresTall) {
    rl::Engine engine(rl::EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR});
    ads::Advertising::instance().configureFromFolder(RIDGELINE_CONTENT_DIR);
    const float least = referenceUnitsFor(9);
    int built = 0;
    for (const std::string& name : engine.content().buildOrder()) {
        if (!std::filesystem::exists(engine.content().sceneFile(name))) continue;
        SCOPED_TRACE(name);
        ++built;
        ASSERT_NO_THROW(engine.loadScene(name));
        engine.step(kFrame);
        EXPECT_EQ(engine.scene().name(), name);
        if (name == "AdTest") continue;  // the developers' console, not a player's screen
        // Panels not showing yet (pause, game over) count too.
        engine.scene().forEachObject([&](const rl::SceneObject& o) {
            for (const auto& c : o.components())
                if (const auto* b = dynamic_cast<const rl::UIButton*>(c.get()); b && !b->operation.empty())
                    EXPECT_GE(b->size.y, least) << o.name() << " (" << b->operation << ")";
        });
    }
    EXPECT_GE(built, 6) << "the intro, splash, menu, level select, the first level and the console";
    ads::Advertising::instance().reset();
}

}  // namespace
