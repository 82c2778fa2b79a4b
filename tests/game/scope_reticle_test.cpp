// The sniper scope's reticle shows only while the sniper rifle is drawn and aimed, and the
// rifle's own model and the arms holding it are not drawn then.
#include "engine/interface/gui.h"
#include "engine/render/model_rig.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "game/core/player_values.h"
#include "game/player/scope_reticle.h"
#include "level_fixture.h"

namespace {

using ScopeReticleTest = LevelFixture;

// ScopeReticle sits on an object under the HUD, not under the rifle, so switching the rifle off
// does not switch off the object that has to hide the reticle.
TEST_F(ScopeReticleTest, ShowsWhileTheSniperRifleIsDrawnAndAimedAndTheGunAndArmsAreHiddenThen) {
    PlayerValues::resetForNewRun();
    rl::Scene& scene = engine().scene();
    rl::SceneObject& rifle = scene.createObject(rl::Name("SniperRifle"));
    rl::SceneObject& hud = scene.createObject(rl::Name("HUD"));
    hud.addComponent<rl::Canvas>();
    rl::SceneObject& scope = scene.createObject(rl::Name("Scope"), &hud);
    auto& picture = scope.addComponent<rl::RawImage>();
    auto& shower = scope.addComponent<ScopeReticle>();
    shower.rifle = &rifle;
    shower.reticle = &picture;
    rl::SceneObject& model = scene.createObject(rl::Name("Model"), &rifle);
    auto& gunModel = model.addComponent<rl::ModelRig>();
    shower.gunModel = &gunModel;
    // The arms' rig is on the rifle object itself and the gun's is on a child, so the two are
    // wired and checked separately.
    auto& arms = rifle.addComponent<rl::ModelRig>();
    shower.arms = &arms;
    struct Case {
        bool aimed, drawn, shown;
    };
    // The third case follows the shown one and changes only drawn, so putting the rifle away must
    // hide the reticle while aimed is still true. Both rigs must then read enabled again, although
    // the rifle object is inactive.
    for (const Case c : {Case{false, true, false}, Case{true, true, true}, Case{true, false, false}, Case{false, false, false}}) {
        PlayerValues::aimed = c.aimed;
        rifle.setActive(c.drawn);
        // The component gets one frame to react to the two values set above.
        frames(1);
        EXPECT_EQ(picture.enabled(), c.shown) << "aimed " << c.aimed << ", drawn " << c.drawn;
        EXPECT_EQ(gunModel.enabled(), !c.shown) << "aimed " << c.aimed << ", drawn " << c.drawn;
        EXPECT_EQ(arms.enabled(), !c.shown) << "aimed " << c.aimed << ", drawn " << c.drawn;
    }
    PlayerValues::resetForNewRun();
}

}  // namespace
