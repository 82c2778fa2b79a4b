// The first level's edges: its play area stands inside the terrain, round everything placed in
// the level, and a player who runs for the edge meets the wall before the world ends.
#include <cmath>

#include "engine/physics/physics.h"
#include "engine/scene/scene.h"
#include "game/core/input_names.h"
#include "game/level/PlayArea.h"
#include "game/player/playercontroller.h"
#include "level_fixture.h"

namespace {

class LevelEdges : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        engine().loadScene("Level1.1");
        frames(1);
        rl::SceneObject* hub = engine().scene().find("PlayArea");
        ASSERT_NE(hub, nullptr);
        area_ = hub->getComponent<PlayArea>();
        ASSERT_NE(area_, nullptr);
    }
    PlayArea& area() { return *area_; }

private:
    PlayArea* area_ = nullptr;
};

TEST_F(LevelEdges, ThePlayAreaStandsOnTheTerrainAndClearOfEverythingPlaced) {
    // The terrain is 400 x 400 round the origin: the walls, outer faces too, stand on it.
    const rl::Vec3 centre = area().object().position();
    EXPECT_LE(std::fabs(centre.x) + area().size.x / 2 + area().thickness, 200.0f);
    EXPECT_LE(std::fabs(centre.z) + area().size.z / 2 + area().thickness, 200.0f);
    EXPECT_LT(area().killHeight, 0.0f) << "below the lowest ground";

    int checked = 0;
    engine().scene().forEachObject([&](rl::SceneObject& o) {
        if (!o.activeInHierarchy() || o.name() == "Ground" || o.isChildOf(area().object()) || &o == &area().object()) return;
        for (const rl::Collider* c : o.getComponents<rl::Collider>()) {
            const rl::Bounds b = c->bounds();
            SCOPED_TRACE(o.name());
            EXPECT_TRUE(area().contains(b.min()) && area().contains(b.max()));
            EXPECT_GT(b.min().y, area().killHeight);
            ++checked;
        }
    });
    EXPECT_GT(checked, 20);
}

TEST_F(LevelEdges, ThePlayerWhoRunsForTheEdgeMeetsTheWall) {
    rl::SceneObject* player = engine().scene().findWithTag(rl::Name("Player"));
    ASSERT_NE(player, nullptr);
    // Straight to the side, away from the soldiers, for longer than the walk to the world's end.
    player->setPosition({150, 14, -150});  // dropped onto the dunes
    engine().input().setAxis(inputs::Horizontal, 1);
    seconds(20);
    const rl::Vec3 at = player->position();
    EXPECT_LT(at.x, area().size.x / 2);
    EXPECT_GT(at.x, area().size.x / 2 - 2) << "walked up to the wall";
    EXPECT_GT(at.y, 0.0f);
    EXPECT_GT(player->getComponent<playercontroller>()->hitPoints(), 0);
}

}  // namespace
