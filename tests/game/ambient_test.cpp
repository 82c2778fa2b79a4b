/*
 * Checks scene effects by building an object, stepping the engine and reading back the renderer's
 * colour or the light's intensity. The renderer or light is attached before the component that
 * drives it. The steps come from frames and seconds, so where those calls stand decides what a
 * check sees.
 */
#include <gtest/gtest.h>

#include "engine/render/render.h"
#include "game/effects/ambient.h"
#include "level_fixture.h"

using AmbientTest = LevelFixture;

TEST_F(AmbientTest, MaterialEffectBlackensItsObjectOnceAfterItIsFirstEnabled) {
    auto& barrel = engine().scene().createObject("Barrel");
    auto& renderer = barrel.addComponent<rl::MeshRenderer>();
    renderer.color = {0.8f, 0.2f, 0.1f, 1};
    auto& effect = barrel.addComponent<MaterialEffect>();
    effect.setEnabled(false);
    effect.effectTime = 0;
    frames(5);
    EXPECT_EQ(renderer.color, rl::Vec4(0.8f, 0.2f, 0.1f, 1));  // the countdown waits for enabling
    effect.setEnabled(true);
    frames(1);  // starts
    frames(1);  // the first frame after
    EXPECT_EQ(renderer.color, rl::Vec4(0, 0, 0, 1));

    // White makes a second blackening visible; on the black left from before it would go
    // unnoticed.
    renderer.color = {1, 1, 1, 1};
    effect.setEnabled(false);
    effect.setEnabled(true);
    frames(10);
    EXPECT_EQ(renderer.color, rl::Vec4(1, 1, 1, 1));  // enabling again schedules nothing more
}

TEST_F(AmbientTest, MaterialEffectWaitsItsEffectTimeOnTheGameClock) {
    auto& o = engine().scene().createObject("Jeep");
    auto& renderer = o.addComponent<rl::MeshRenderer>();
    o.addComponent<MaterialEffect>().effectTime = 2;
    // The checks fall at 1.9 s and 2.1 s, on either side of the 2 s wait.
    seconds(1.9f);
    EXPECT_NE(renderer.color, rl::Vec4(0, 0, 0, 1));
    seconds(0.2f);
    EXPECT_EQ(renderer.color, rl::Vec4(0, 0, 0, 1));
}

TEST_F(AmbientTest, AFlickeringLightStaysInItsRangeVariesAndStopsWithTheClock) {
    auto& lamp = engine().scene().createObject("Lamp");
    auto& light = lamp.addComponent<rl::Light>();
    lamp.addComponent<Lightflicker>();
    // Both start outside the range on the wrong side, so the first sample replaces them.
    float low = 10, high = -10;
    for (int i = 0; i < 600; ++i) {
        frames(1);
        low = std::min(low, light.intensity);
        high = std::max(high, light.intensity);
    }
    EXPECT_GE(low, 0.5f);
    EXPECT_LE(high, 2.5f);
    EXPECT_GT(high - low, 0.3f);  // it does flicker
    // Frames still run at scale 0, but game time stands still.
    engine().clock().setTimeScale(0);
    const float held = light.intensity;
    frames(30);
    EXPECT_EQ(light.intensity, held);
}

TEST_F(AmbientTest, GunParticlesAcceptTheSwitchByName) {
    auto& gun = engine().scene().createObject("Muzzle");
    gun.addComponent<GunParticles>();
    EXPECT_EQ(gun.sendMessage("ChangeState", true), 1);
}
