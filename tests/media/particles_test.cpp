// Particle bursts: the quads fly out, grow and fade, and are gone after their lifetime.
#include "engine/render/particles.h"
#include "engine/render/render.h"
#include "media_fixture.h"

namespace rl::test {
namespace {

using ParticlesTest = MediaFixture;

TEST_F(ParticlesTest, ABurstFliesOutGrowsFadesAndGoes) {
    SceneObject& blast = make("Blast");
    blast.setPosition({5, 1, 5});
    auto& burst = blast.addComponent<ParticleBurst>();
    burst.count = 8;
    burst.lifetime = 1;
    burst.speed = 4;
    burst.startSize = 0.5f;
    burst.endSize = 2;
    // The first frame launches the burst, and its particles appear as children of the blast.
    frames(1);
    ASSERT_EQ(burst.alive(), 8);
    ASSERT_EQ(blast.children().size(), 8u);
    frames(30);  // half-way
    for (SceneObject* p : blast.children()) {
        // Half a second at speed 4 is about 2 m, so 1 m leaves room.
        EXPECT_GT(distance(p->position(), blast.position()), 1.0f) << "flew out";
        // Half-way from 0.5 to 2 is 1.25, as half-way from opaque to clear is 0.5 below.
        EXPECT_NEAR(p->localScale().x, 1.25f, 0.1f) << "grew";
        auto* r = p->getComponent<MeshRenderer>();
        EXPECT_EQ(r->mesh, "quad");
        EXPECT_NEAR(r->color.a, 0.5f, 0.05f) << "faded";
    }
    // 1 + 30 + 32 = 63 frames, or 1.05 s, just past the lifetime.
    frames(32);
    EXPECT_EQ(burst.alive(), 0);
    EXPECT_TRUE(blast.children().empty()) << "gone after their lifetime";
}

}  // namespace
}  // namespace rl::test
