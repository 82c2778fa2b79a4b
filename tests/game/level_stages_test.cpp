// The heads-up display's stage rules on the shipped levels: the scenes are built so that the
// display's object counts (17 under the enemies' root, 15 under a wave) mean "every enemy there
// is gone", whatever a fallen soldier or a wrecked vehicle leaves behind. Enemies fall here the
// way play brings them down: struck by a sniper round, a vehicle at its weak point.
#include <string>
#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "game/core/player_values.h"
#include "game/core/tags.h"
#include "game/effects/DamageEnemy.h"
#include "game/effects/SniperBulletStrike.h"
#include "game/level/GamePlayGUI.h"
#include "kits/sniper/sniper_bullet.h"
#include "level_fixture.h"

namespace {

class LevelStages : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        PlayerValues::resetForNewRun();
    }
    void open(const std::string& level) {
        engine().loadScene(level);
        frames(2);
        ASSERT_TRUE(GamePlayGUI::live) << level << " has no heads-up display";
    }
    GamePlayGUI& display() { return *GamePlayGUI::live; }
    rl::SceneObject* find(const std::string& path) { return engine().scene().find(path); }
    int countUnder(const std::string& path) { return GamePlayGUI::activeInTree(find(path)); }

    // The counted enemies standing under `root`, in scene order.
    std::vector<rl::SceneObject*> enemiesUnder(const std::string& root) {
        std::vector<rl::SceneObject*> found;
        auto walk = [&](auto& self, rl::SceneObject& o) -> void {
            if (!o.activeInHierarchy()) return;
            if (o.compareTag(tags::Vehicle) || ((o.compareTag(tags::Terrorist) || o.compareTag(tags::TowerTerrorist)) &&
                                                o.getComponent<DamageEnemy>())) {
                found.push_back(&o);
                return;  // a vehicle's crew goes with it
            }
            for (rl::SceneObject* child : o.children()) self(self, *child);
        };
        if (rl::SceneObject* r = find(root)) walk(walk, *r);
        return found;
    }

    // A sniper round strikes the enemy (a vehicle: its weak point), handed the hit directly.
    void fell(rl::SceneObject& enemy) {
        auto target = [&](auto& self, rl::SceneObject& o) -> rl::Collider* {
            if (o.compareTag(enemy.compareTag(tags::Vehicle) ? tags::Barrel : enemy.tag()))
                if (auto* c = o.getComponent<rl::Collider>(); c && c->enabled()) return c;
            for (rl::SceneObject* child : o.children())
                if (rl::Collider* c = self(self, *child)) return c;
            return nullptr;
        };
        rl::Collider* struck = target(target, enemy);
        ASSERT_NE(struck, nullptr) << enemy.name() << " has nothing to strike";
        rl::SceneObject& round = engine().scene().createObject("SniperBullet");
        round.setPosition(struck->object().position() + rl::Vec3(0, 1.2f, -3));
        auto& bullet = round.addComponent<SniperBullet>();
        bullet.impactEffect = engine().content().prefab("BulletHole");
        bullet.setEnabled(false);
        round.addComponent<SniperBulletStrike>().strike(rl::RaycastHit{struck, struck->object().position() + rl::Vec3(0, 1.2f, 0)},
                                                         bullet);
        engine().scene().destroy(round);
    }

    // All but the last enemy under `root` fall; with the last still standing, `cleared` stays
    // false and the count stays above `threshold`; once it falls, `cleared` comes true.
    template <class Cleared> void fallOneByOne(const std::string& root, int threshold, Cleared cleared) {
        std::vector<rl::SceneObject*> enemies = enemiesUnder(root);
        ASSERT_GE(enemies.size(), 2u) << root;
        for (std::size_t i = 0; i + 1 < enemies.size(); ++i) fell(*enemies[i]);
        seconds(8);  // long past every removal and a wreck's burning
        EXPECT_GT(countUnder(root), threshold) << "one enemy still stands under " << root;
        EXPECT_FALSE(cleared()) << enemies.back()->name() << " still stands";
        fell(*enemies.back());
        for (int i = 0; i < 600 && !cleared(); ++i) frames(1);
        EXPECT_TRUE(cleared()) << root << " holds " << countUnder(root) << " objects once its enemies are gone";
    }
};

TEST_F(LevelStages, OrdinaryAndTankStagesClearWhenTheirLastEnemyFallsAndNotBefore) {
    for (const char* level : {"Level1.6", "Level1.7", "Level1.8", "Level1.9", "Level1.11", "Level1.12"}) {
        SCOPED_TRACE(level);
        LevelLogic::resetForNewRun();
        open(level);
        fallOneByOne("Enemies", 17, [&] { return display().GameClear; });
        // The level's hub agrees: its counters ran out with the same enemies.
        EXPECT_TRUE(hub().levelComplete) << LevelLogic::enemyTerroristInScene << " " << LevelLogic::enemyVehicleInScene << " "
                                         << LevelLogic::towerTerroristInScene;
    }
}

TEST_F(LevelStages, TheFinalBattlesWavesComeInTurnAndItsEndOpensTheNextLevelFromTheMenu) {
    open("Level1.10");
    ASSERT_TRUE(find("Enemies/Wave1"));
    EXPECT_FALSE(find("Enemies/Wave2"));  // lookups find active objects only
    // Wave 1 is over once none of its soldiers has his collider, before the bodies go.
    for (rl::SceneObject* e : enemiesUnder("Enemies/Wave1")) fell(*e);
    frames(2);
    EXPECT_FALSE(find("Enemies/Wave1"));
    ASSERT_TRUE(find("Enemies/Wave2"));
    frames(30);
    fallOneByOne("Enemies/Wave2", 15, [&] { return find("Enemies/Wave3") != nullptr; });
    EXPECT_FALSE(hub().levelComplete);  // the last wave is still to come
    seconds(2);
    for (rl::SceneObject* e : enemiesUnder("Enemies/Wave3")) fell(*e);
    for (int i = 0; i < 900 && engine().scene().name() != "Menu"; ++i) frames(1);
    EXPECT_EQ(engine().scene().name(), "Menu");
    EXPECT_EQ(pref("level1:11"), 1);
}

}  // namespace
