// A grenade thrown from the player's rig among two soldiers: it strikes the last soldier that
// entered its volume and the blast pushes the bodies in reach.
#include "weapon_fixture.h"

namespace {

class GrenadeThrowTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        PlayerValues::resetForNewRun();
        engine().loadSceneFile(std::filesystem::path(RIDGELINE_TEST_SCENES) / "scenario" / "grenade_throw.json");
    }
    rl::SceneObject* find(const char* path) { return engine().scene().find(path); }
};

TEST_F(GrenadeThrowTest, TheLastSoldierInItsVolumeFallsAndTheBlastPushesTheCrate) {
    frames(60);
    engine().input().setButton(rl::Name("ThrowGrenade"), true);
    frames(1);
    engine().input().setButton(rl::Name("ThrowGrenade"), false);
    seconds(2.2f);
    rl::SceneObject* grenade = find("Grenade(Clone)");
    ASSERT_NE(grenade, nullptr) << "launched, fuse burning";
    EXPECT_NE(find("Near"), nullptr);
    EXPECT_NE(find("Far"), nullptr);
    // Wherever it rolled to, a crate lies in reach of the blast when it goes off.
    rl::SceneObject* crate = find("Crate");
    crate->setPosition(grenade->position() + rl::Vec3(2, 0.5f, 0));
    const rl::Vec3 crateAt = crate->position();
    seconds(1.8f);
    EXPECT_EQ(find("Grenade(Clone)"), nullptr) << "gone off";
    EXPECT_NE(find("Near"), nullptr) << "entered first";
    EXPECT_EQ(find("Far"), nullptr) << "entered last: struck";
    EXPECT_EQ(LevelLogic::enemyTerroristInScene, 1);
    EXPECT_GT(glm::length(crate->position() - crateAt), 0.2f) << "pushed by the blast";
}

}  // namespace
