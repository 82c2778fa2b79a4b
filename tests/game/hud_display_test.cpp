// The heads-up display in the first level: the on-screen controls offer only what the player
// can do now, and the marker turns toward the nearest enemy the level still counts.
#include <cmath>
#include <string>

#include "engine/input/offered_actions.h"
#include "engine/interface/gui.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "game/core/player_values.h"
#include "game/player/playercontroller.h"
#include "kits/weapons/weapon_inventory.h"
#include "level_fixture.h"

namespace {

// Checks that the player's display follows the state of the first level. Tests change the
// inventory, the player's heading, the enemy counts or the level's flags directly, step the
// engine, and then read the offered actions, the marker or the canvas. The display has to be given
// at least one frame after a change, since it catches up as the engine steps. The offered actions
// are shared beyond the scene, so they are opened again when a test ends.
class HudDisplayTest : public LevelFixture {
protected:
    // The base class prepares the engine, so it comes first. The player's values are reset before
    // the load, so that the level starts from them, and one second lets it settle.
    void SetUp() override {
        LevelFixture::SetUp();
        PlayerValues::resetForNewRun();
        engine().loadScene("Level1.1");
        seconds(1);
    }
    void TearDown() override {
        // The list of offered actions is static; without this a test ending with a dead player
        // would leave later ones with most controls withheld.
        rl::OfferedActions::offerAll();
        LevelFixture::TearDown();
    }
    rl::SceneObject& player() { return *engine().scene().findWithTag(rl::Name("Player")); }
    WeaponInventory& inventory() { return *player().getComponent<WeaponInventory>(); }
};

TEST_F(HudDisplayTest, TheControlsOfferOnlyWhatThePlayerCanDoNow) {
    using rl::Action;
    struct Case {
        const char* what;
        int weapon, grenades;
        bool dead;
        bool fire, knife, silencer, grenade;
    };
    // The dead row has to stay last, because the damage isn't undone between rows. It keeps weapon
    // 0 from the row before, so no switch is asked of a dead player.
    const Case cases[] = {
        {"the sniper rifle drawn", 1, 3, false, true, true, false, true},
        {"the rifle drawn", 0, 3, false, true, false, true, true},
        {"no grenades left", 0, 0, false, true, false, true, false},
        {"dead", 0, 3, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inventory().switchTo(c.weapon);
        inventory().grenades = c.grenades;
        if (c.dead) player().getComponent<playercontroller>()->Damage(1000);
        seconds(1.5f);  // the switch is over
        ASSERT_EQ(inventory().currentWeapon, c.weapon);
        EXPECT_EQ(rl::OfferedActions::offered(Action::Fire), c.fire);
        EXPECT_EQ(rl::OfferedActions::offered(Action::Knife), c.knife);
        EXPECT_EQ(rl::OfferedActions::offered(Action::Silencer), c.silencer);
        EXPECT_EQ(rl::OfferedActions::offered(Action::Grenade), c.grenade);
        EXPECT_TRUE(rl::OfferedActions::offered(Action::Pause));
    }
}

TEST_F(HudDisplayTest, TheMarkerTurnsTowardTheNearestCountedEnemyAndGoesWhenNoneIsLeft) {
    rl::SceneObject& marker = *engine().scene().find("HUD/Marker");
    // Distances and the bearing are taken from the camera, not from the player object.
    rl::SceneObject& eye = *engine().scene().find("Player/Camera");
    // The nearest counted enemy, as the marker should find it.
    const rl::SceneObject* nearest = nullptr;
    for (const char* tag : {"Terrorist", "Vehicle", "TowerTerrorist"})
        for (const rl::SceneObject* o : engine().scene().findAllWithTag(rl::Name(tag)))
            if (!nearest || glm::length(o->position() - eye.position()) < glm::length(nearest->position() - eye.position()))
                nearest = o;
    ASSERT_NE(nearest, nullptr);
    const rl::Vec3 to = nearest->position() - eye.position();
    // A bearing of 0 points along +z and 90 along +x, the same sense as the player's turn about y,
    // so the two can be added below.
    const float bearing = glm::degrees(std::atan2(to.x, to.z));
    struct Case {
        float turnRight;  // degrees the player turns away from the enemy's bearing
        float markerZ;    // the arrow's turn on the screen: positive counterclockwise
    };
    // After a turn of 90 degrees to the right the enemy lies to the left, so the arrow turns 90
    // counterclockwise.
    for (const Case c : {Case{0, 0}, Case{-90, -90}, Case{90, 90}}) {
        SCOPED_TRACE(c.turnRight);
        player().setLocalEulerAngles({0, bearing + c.turnRight, 0});
        frames(1);
        ASSERT_TRUE(marker.activeSelf());
        // Brings the angle into -180 to 180, so that 270 compares as -90.
        const float z = std::remainder(marker.localEulerAngles().z, 360.0f);
        EXPECT_NEAR(z, c.markerZ, 2.0f);
    }
    // The enemies themselves stay in the scene; the marker must go by the level's counts.
    LevelLogic::enemyTerroristInScene = LevelLogic::enemyVehicleInScene = LevelLogic::towerTerroristInScene = 0;
    frames(1);
    EXPECT_FALSE(marker.activeSelf());
}

TEST_F(HudDisplayTest, TheDisplayStepsAsideWhileALevelPanelShowsAndComesBackAfter) {
    auto& canvas = *engine().scene().find("HUD")->getComponent<rl::Canvas>();
    struct Case {
        const char* what;
        bool paused, complete, over;
        bool shown;
    };
    const Case cases[] = {
        {"playing", false, false, false, true},
        {"paused", true, false, false, false},
        {"resumed", false, false, false, true},
        {"won", false, true, false, false},
        {"lost", false, false, true, false},
    };
    LevelLogic& level = *LevelLogic::intance.get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three flags are written in every pass, so no row depends on the one before.
        LevelLogic::gamePaused = c.paused;
        level.levelComplete = c.complete;
        level.gameOver = c.over;
        frames(1);
        EXPECT_EQ(canvas.enabled(), c.shown);
    }
    // This flag is static and would outlast the level, unlike the other two, which belong to the
    // level object.
    LevelLogic::gamePaused = false;
}

}  // namespace
