/*
 * Drives barrels, bombardments, blasts and grenades in a real engine, and checks what they leave
 * behind frame by frame. A test loads a scene or builds objects by hand, triggers the effect,
 * steps the clock and reads components, counts and positions back. Delays are bracketed: the
 * object must still be there shortly before its time and be gone shortly after. Values that an
 * effect reads when it starts are set before the first frame is stepped. Objects that may be
 * destroyed are looked up again by path or held in an rl::Ref, since a plain reference would
 * dangle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects_fixture.h"
#include "engine/base/log.h"
#include "engine/interface/immediate_gui.h"
#include "engine/interface/screen.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/sound/audio.h"
#include "game/effects/DamageEnemy.h"
#include "game/effects/Explosives.h"
#include "game/effects/ambient.h"
#include "game/level/LevelLogic.h"

namespace {

class ExplosivesTest : public EffectsFixture {
protected:
    void SetUp() override {
        // The base set-up must run first: it resets the LevelLogic values, and the flag below has
        // to be set on top of that reset.
        EffectsFixture::SetUp();
        // Past the run's mass alert: the soldiers' follow behaviours are shells and stay off.
        LevelLogic::enemyActive = true;
    }

    // Returns copies, so the positions gathered from one burst can still be checked after its
    // objects are gone.
    std::vector<rl::Vec3> positionsOf(const std::string& name) {
        std::vector<rl::Vec3> out;
        forEachNamed(name, [&](rl::SceneObject& o) { out.push_back(o.position()); });
        return out;
    }
};

// Exact comparison works here because whole numbers of this size have no rounding in a float: -178
// equals its floor, while -177.5 has the floor -178 and fails.
bool whole(float v) { return v == std::floor(v); }

// --- the barrel ---

TEST_F(ExplosivesTest, ABarrelHitWrecksItsVehicle) {
    load("soldiers.json");
    // A count above zero gives the later check something to lose: counting off the driver and the
    // gunner would leave 1.
    LevelLogic::enemyTerroristInScene = 3;
    rl::Rigidbody& truck = *obj("Truck").getComponent<rl::Rigidbody>();
    frames(1);
    // The truck must be moving when it is hit, or the check that it stays put would prove nothing.
    // At 4 units a second it would cover nearly 7 units in the 103 frames before its position is
    // compared.
    truck.setVelocity({0, 0, 4});
    frames(1);
    const rl::Vec3 frozenAt = obj("Truck").position();

    obj("Truck/Barrel").getComponent<HitBarrel>()->OnBarrelHit(rl::RaycastHit{});

    // Up to the next stepped frame these checks see what OnBarrelHit does at once, within the
    // call. The seat's collider has to be off already, because the seat itself lasts until the end
    // of the frame.
    EXPECT_TRUE(obj("Truck/Fireball").activeSelf());
    EXPECT_TRUE(obj("Truck/Barrel").getComponent<MaterialEffect>()->enabled());
    EXPECT_TRUE(obj("Truck/Model").getComponent<MaterialEffect>()->enabled());
    EXPECT_EQ(obj("Truck/Barrel").getComponent<rl::AudioSource>()->oneShotsPlaying(), 1);
    EXPECT_TRUE(truck.isKinematic);
    EXPECT_EQ(obj("Truck").tag(), rl::Name("Untagged"));
    EXPECT_FALSE(obj("Truck/Model").getComponent<rl::Collider>()->enabled());
    EXPECT_FALSE(obj("Truck/Seat").getComponent<rl::Collider>()->enabled());

    frames(1);
    EXPECT_FALSE(exists("Truck/Seat"));  // at the end of the frame
    // With the frame before it this makes 85 frames, about 1.42 s after the hit; the next step
    // brings it to 103 frames, about 1.72 s. The crew must vanish between the two.
    seconds(1.4f);
    EXPECT_TRUE(exists("Truck/Driver"));
    EXPECT_TRUE(exists("Truck/Gunner"));
    seconds(0.3f);
    EXPECT_FALSE(exists("Truck/Driver"));
    EXPECT_FALSE(exists("Truck/Gunner"));
    EXPECT_EQ(LevelLogic::enemyTerroristInScene, 3);  // the crew is not counted off
    // Both materials have charred after their own delays; the truck stayed where it was hit.
    EXPECT_EQ(obj("Truck/Barrel").getComponent<rl::MeshRenderer>()->color, rl::Vec4(0, 0, 0, 1));
    EXPECT_EQ(obj("Truck/Model").getComponent<rl::MeshRenderer>()->color, rl::Vec4(0, 0, 0, 1));
    EXPECT_LT(rl::distance(obj("Truck").position(), frozenAt), 1e-3f);
    seconds(1.1f);  // 2.9 s after the hit
    EXPECT_TRUE(exists("Truck/Barrel"));
    seconds(0.2f);
    EXPECT_FALSE(exists("Truck/Barrel"));
}

TEST_F(ExplosivesTest, ABarrelWithPartsMissingStillStopsAndUntagsItsVehicle) {
    rl::SceneObject& jeep = scene().createObject("Jeep");
    jeep.setTag("Vehicle");
    jeep.addComponent<rl::BoxCollider>();
    auto& body = jeep.addComponent<rl::Rigidbody>();
    body.useGravity = false;
    rl::SceneObject& barrel = scene().createObject("Barrel", &jeep);
    barrel.setTag("Barrel");
    auto& hitBarrel = barrel.addComponent<HitBarrel>();
    // Only the vehicle and the delay are filled in. There is no fireball, material effect, audio
    // source or crew, so the wreck has to get past each absent part and still reach the vehicle.
    hitBarrel.parentObject = &jeep;
    hitBarrel.destroyBarrelTime = 0.5f;
    frames(1);

    hitBarrel.OnBarrelHit(rl::RaycastHit{});
    EXPECT_TRUE(body.isKinematic);
    EXPECT_EQ(jeep.tag(), rl::Name("Untagged"));
    // 36 frames, just past the 0.5 s delay. The barrel is gone by then, so hitBarrel must not be
    // used any more.
    seconds(0.6f);
    EXPECT_FALSE(exists("Jeep/Barrel"));
    EXPECT_TRUE(exists("Jeep"));
}

// --- the bombardment ---

TEST_F(ExplosivesTest, TheBombardmentBurstsTwentyExplosionsInItsAreaEverySixSeconds) {
    load("bombardment.json");
    rl::AudioSource& source = *obj("Artillery").getComponent<rl::AudioSource>();
    seconds(0.45f);
    EXPECT_EQ(countNamed("Spark(Clone)"), 0);
    EXPECT_EQ(source.oneShotsPlaying(), 0);

    struct Window {
        float until;
        int explosions;
        int sounds;  // the blast sound lasts 30 s, so the count only rises
    };
    std::vector<rl::Vec3> seen;
    // Bursts fall between 0.45 and 0.55 s, then 6 s apart, and their sparks are gone by 4.6 s. At
    // 12.6 s the count is 20, not 40, because the burst before has been cleared away.
    for (const Window& w : {Window{0.55f, 20, 1}, {4.45f, 20, 1}, {4.6f, 0, 1}, {6.45f, 0, 1}, {6.6f, 20, 2}, {12.6f, 20, 3}}) {
        SCOPED_TRACE(::testing::Message() << "at " << w.until << " s");
        // Stepping by the distance from the clock, not by a fixed length, keeps the rounding to
        // whole frames from adding up over the windows.
        seconds(w.until - now());
        EXPECT_EQ(countNamed("Spark(Clone)"), w.explosions);
        EXPECT_EQ(source.oneShotsPlaying(), w.sounds);
        // The first burst is gathered twice, at 0.55 and 4.45 s, which does no harm as only the
        // ranges are checked.
        for (rl::Vec3 p : positionsOf("Spark(Clone)")) seen.push_back(p);
    }
    for (rl::Vec3 p : seen) {
        SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y << ", " << p.z);
        EXPECT_TRUE(whole(p.x) && whole(p.y) && whole(p.z));
        EXPECT_GE(p.x, -178);
        EXPECT_LE(p.x, -50);
        EXPECT_TRUE(p.y == 7 || p.y == 8);
        EXPECT_GE(p.z, -178);
        EXPECT_LE(p.z, -50);
    }
    // Looks at the sparks still in the scene, those of the burst before 12.6 s.
    forEachNamed("Spark(Clone)", [](rl::SceneObject& o) { EXPECT_EQ(o.rotation(), rl::kIdentity); });
}

// --- the title backdrop ---

TEST_F(ExplosivesTest, TheBackdropBurstsEveryTwoSecondsAndItsSoundSkipsABurstExactlyTwoSecondsOn) {
    load("backdrop.json");
    rl::AudioSource& source = *obj("Title").getComponent<rl::AudioSource>();
    // NOTE: a frame time that adds up exactly (1/64 s), so that the bursts fall exactly 2 s
    // apart on the game clock, which is the case this rule is about.
    auto stepUntil = [&](float t) {
        while (now() < t) engine().step(1.0f / 64);
    };
    // 1/64 has an exact binary form, so 128 steps make exactly 2 s. With 1/60 the rounding could
    // put a gap on either side of 2 s.
    stepUntil(1.9f);
    EXPECT_EQ(countNamed("Spark(Clone)") + countNamed("Smoke(Clone)"), 0);

    struct Burst {
        float after;
        bool sounded;
    };
    int sounds = 0;
    // The gap counts from the last burst that sounded: the one at 4 s comes exactly 2 s after it
    // and is silent, the one at 6 s comes 4 s after it and sounds. The running total goes 1, 1, 2,
    // 2, 3.
    for (const Burst& b : {Burst{2.1f, true}, {4.1f, false}, {6.1f, true}, {8.1f, false}, {10.1f, true}}) {
        SCOPED_TRACE(::testing::Message() << "burst before " << b.after << " s");
        stepUntil(b.after);
        // One of each, the previous pair removed as the next one comes.
        EXPECT_EQ(countNamed("Spark(Clone)"), 1);
        EXPECT_EQ(countNamed("Smoke(Clone)"), 1);
        sounds += b.sounded ? 1 : 0;
        EXPECT_EQ(source.oneShotsPlaying(), sounds);  // the sound lasts 30 s
        for (const char* effect : {"Spark(Clone)", "Smoke(Clone)"})
            for (rl::Vec3 p : positionsOf(effect)) {
                EXPECT_TRUE(whole(p.x) && whole(p.z));
                EXPECT_FLOAT_EQ(p.y, 2.5f);
                EXPECT_GE(p.x, -170);
                EXPECT_LE(p.x, -12);
                EXPECT_GE(p.z, -140);
                EXPECT_LE(p.z, -7);
            }
    }
}

TEST_F(ExplosivesTest, TheBackdropDrawsItsTitleAcrossTheTopOfTheScreen) {
    // The screen size is static and the fixture's TearDown leaves it alone, so the test keeps the
    // old values to put back.
    const int width = rl::Screen::width, height = rl::Screen::height;
    rl::Screen::width = 1000;
    rl::Screen::height = 500;
    load("backdrop.json");
    frames(1);
    ASSERT_EQ(rl::ImmediateGui::draws().size(), 1u);
    EXPECT_EQ(rl::ImmediateGui::draws()[0].texture, "title");
    const rl::Vec4 rect = rl::ImmediateGui::draws()[0].rect;
    EXPECT_FLOAT_EQ(rect.x, 0);
    EXPECT_FLOAT_EQ(rect.y, 0);
    EXPECT_FLOAT_EQ(rect.z, 800);
    EXPECT_FLOAT_EQ(rect.w, 82);
    rl::Screen::width = width;
    rl::Screen::height = height;
}

TEST_F(ExplosivesTest, TheBackdropSetsTheListenerVolumeFromTheMusicPreferences) {
    struct Case {
        const char* status;  // nullptr: no key
        float volume;
    };
    engine().preferences().setFloat("Music", 0.4f);
    // The case without a key has to come first, because preferences last from one pass to the next
    // and nothing here removes a key.
    for (const Case& c : {Case{nullptr, 1}, {"", 1}, {"On", 0.4f}}) {
        SCOPED_TRACE(c.status ? c.status : "(no key)");
        if (c.status) engine().preferences().setString("Music Status", c.status);
        // A volume that no case expects, so a backdrop that leaves the listener alone fails each
        // of them.
        rl::AudioListener::setVolume(0.1f);
        load("backdrop.json");
        frames(1);
        EXPECT_FLOAT_EQ(rl::AudioListener::volume(), c.volume);
    }
}

// --- the blast push ---

TEST_F(ExplosivesTest, ABlastThrowsTheBodiesInReachUpAndAwayAndThenGoes) {
    load("blast_field.json");
    frames(1);
    rl::Ref<rl::SceneObject> blast = &spawn("Blast");
    frames(3);
    auto velocity = [&](const char* name) { return obj(name).getComponent<rl::Rigidbody>()->velocity(); };
    const rl::Vec3 east = velocity("East");
    const rl::Vec3 north = velocity("North");
    EXPECT_GT(east.y, 0);
    EXPECT_GT(east.x, 0);
    EXPECT_GT(north.y, 0);
    EXPECT_GT(north.z, 0);
    // Nearer bodies are thrown harder; out of reach nothing moves.
    EXPECT_GT(glm::length(east), glm::length(north));
    EXPECT_EQ(velocity("Faraway"), rl::Vec3(0.0f));
    // A body with two colliders in reach is pushed once for each.
    EXPECT_GT(velocity("Twin").y, 1.5f * east.y);

    EXPECT_TRUE(blast);
    seconds(2.8f);
    EXPECT_TRUE(blast);
    seconds(0.3f);
    EXPECT_FALSE(blast);  // after its waitTime
}

TEST_F(ExplosivesTest, ABlastNeverPlaysTheFrontSoundAndMovesTheOneItPlayedToTheFront) {
    // The choice of sound is random, so one blast could avoid the front sound by luck; twelve
    // draws make that unlikely. Picking index 2, for example, must leave that clip at index 0 and
    // boom1 at index 2.
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        rl::SceneObject& blast = spawn("Blast", {0, 0, 100.0f + 10 * i});
        frames(1);
        auto& force = *blast.getComponent<explosionForce>();
        auto& source = *blast.getComponent<rl::AudioSource>();
        ASSERT_TRUE(source.clip);
        EXPECT_NE(source.clip->name, "boom1");
        EXPECT_EQ(force.explodeSounds[0], source.clip);
        int boom1 = 0;
        for (const auto& clip : force.explodeSounds) boom1 += clip->name == "boom1" ? 1 : 0;
        EXPECT_EQ(boom1, 1);  // swapped, not lost
        EXPECT_EQ(source.oneShotsPlaying(), 1);
        EXPECT_GE(source.pitch, 0.8f);
        EXPECT_LE(source.pitch, 1.0f);
    }
}

TEST_F(ExplosivesTest, ABlastWithFewerThanTwoSoundsPlaysWhatItHasAndStillPushesAndGoes) {
    struct Case {
        int sounds;
        int playing;
    };
    for (const Case& c : {Case{1, 1}, {0, 0}}) {
        SCOPED_TRACE(c.sounds);
        load("blast_field.json");
        frames(1);
        rl::SceneObject& copy = spawn("Blast");
        auto& force = *copy.getComponent<explosionForce>();
        // Has to happen before the first frame, while the blast has not yet picked its sound.
        // Cutting the list to one leaves boom1, which is then played although it is at the front.
        force.explodeSounds.resize(static_cast<std::size_t>(c.sounds));
        rl::Ref<rl::SceneObject> blast = &copy;
        frames(3);
        EXPECT_EQ(copy.getComponent<rl::AudioSource>()->oneShotsPlaying(), c.playing);
        // The clip's name is read only where a sound was played; with an empty list there may be
        // no clip to ask.
        if (c.sounds == 1) {
            EXPECT_EQ(copy.getComponent<rl::AudioSource>()->clip->name, "boom1");
        }
        EXPECT_GT(obj("East").getComponent<rl::Rigidbody>()->velocity().y, 0);
        seconds(3.1f);
        EXPECT_FALSE(blast);
    }
}

// --- short-lived effects ---

TEST_F(ExplosivesTest, AShortLivedEffectGoesItsTimeAfterItStarts) {
    struct Case {
        float time;
        int framesAlive;  // frames after which it is still there
    };
    // At 60 frames a second 1.5 s is 90 frames: alive after 89, gone after 91. A time of 0 is
    // checked before any frame has run, then two frames later.
    for (const Case& c : {Case{0, 0}, {1.5f, 89}}) {
        SCOPED_TRACE(c.time);
        rl::SceneObject& o = scene().createObject("Flash");
        o.addComponent<DestroyEffect>().time = c.time;
        rl::Ref<rl::SceneObject> flash = &o;
        frames(c.framesAlive);
        EXPECT_TRUE(flash);
        frames(2);
        EXPECT_FALSE(flash);
    }
}

// --- the grenade ---

TEST_F(ExplosivesTest, TheGrenadeStrikesTheLastSoldierThatEnteredItEvenAfterItLeft) {
    load("grenade.json");
    rl::LogCapture log;
    frames(1);  // the fuse starts
    // Position and rotation are copied now, because the grenade no longer exists when the blast is
    // compared with them.
    const rl::Vec3 at = obj("Grenade").position();
    const rl::Quat facing = obj("Grenade").rotation();
    Grenade& grenade = *obj("Grenade").getComponent<Grenade>();

    obj("Alpha").setPosition({1, 0, 0});
    frames(3);
    EXPECT_EQ(grenade.target(), &obj("Alpha"));
    // Alpha is still inside when Bravo enters, so the target must follow the latest entry, not the
    // first or the nearest.
    obj("Bravo").setPosition({-1, 0, 0});
    frames(3);
    obj("Bravo").setPosition({-20, 0, 0});  // leaves again
    obj("Crate").setPosition({0, 0.5f, 1});  // not a soldier
    frames(3);
    EXPECT_EQ(grenade.target(), &obj("Bravo"));

    seconds(1.7f);  // 1.8 s after the fuse started
    EXPECT_TRUE(exists("Grenade"));
    EXPECT_EQ(countNamed("Blast(Clone)"), 0);
    seconds(0.3f);
    EXPECT_FALSE(exists("Grenade"));
    ASSERT_EQ(countNamed("Blast(Clone)"), 1);
    forEachNamed("Blast(Clone)", [&](rl::SceneObject& blast) {
        EXPECT_EQ(blast.position(), at);
        EXPECT_NEAR(rl::angleBetween(blast.forward(), facing * rl::kForward), 0, 1e-3f);
    });
    EXPECT_EQ(log.count("Bullet Hit Method"), 1);
    EXPECT_FALSE(exists("Bravo"));  // 100 points: dead and removed
    // Alpha stood one unit from the grenade and keeps all his points, while Bravo, 20 units off,
    // died: the strike goes to the remembered soldier, not to whoever is near.
    EXPECT_FLOAT_EQ(obj("Alpha").getComponent<DamageEnemy>()->HP, 100);
}

TEST_F(ExplosivesTest, AGrenadeNoSoldierEnteredGoesOffByItsFuseAlone) {
    load("grenade.json");
    rl::LogCapture log;
    frames(1);
    obj("Grenade").sendMessage("Damage", 60.0f);  // a knife: points fall, nothing goes off
    // The grenade starts with 50 points, so 60 takes it below zero; the fuse must still run its
    // full time.
    EXPECT_FLOAT_EQ(obj("Grenade").getComponent<Grenade>()->hitpoints, -10);
    seconds(1.8f);
    EXPECT_TRUE(exists("Grenade"));
    seconds(0.3f);
    EXPECT_FALSE(exists("Grenade"));
    EXPECT_EQ(countNamed("Blast(Clone)"), 1);
    EXPECT_EQ(log.count("Bullet Hit Method"), 0);
}

TEST_F(ExplosivesTest, AGrenadeWhoseSoldierIsGoneStrikesNobody) {
    load("grenade.json");
    rl::LogCapture log;
    frames(1);
    obj("Alpha").setPosition({1, 0, 0});
    frames(3);
    // Alpha is the remembered target at this point. The grenade must notice that he is gone: the
    // blast still appears, but no hit is sent.
    scene().destroy(obj("Alpha"));
    seconds(2.1f);
    EXPECT_EQ(countNamed("Blast(Clone)"), 1);
    EXPECT_EQ(log.count("Bullet Hit Method"), 0);
    EXPECT_FALSE(log.contains("found no receiver"));
}

}  // namespace
