// Clip animation: playing poses a rig's children at the keys, clips wrap or end, cross-fades
// blend and hand over, queued clips follow, stops, per-object wrap modes, the game clock,
// unknown names, and spawned copies.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "engine/animation/clip_animation.h"
#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

namespace rl::test {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float kDegrees = 0.05f;  // how far a pose may be from the expected one

using RotationKeys = std::vector<std::pair<float, Vec3>>;  // time, Euler degrees
using PositionKeys = std::vector<std::pair<float, Vec3>>;

struct TrackKeys {
    std::string path;
    RotationKeys rotation;
    PositionKeys position;
};

AnimationClipRef makeClip(std::string name, float length, WrapMode wrap, std::initializer_list<TrackKeys> tracks) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::move(name);
    clip->length = length;
    clip->wrapMode = wrap;
    for (const TrackKeys& t : tracks) {
        AnimationClip::Track track;
        track.path = t.path;
        for (const auto& [time, euler] : t.rotation) track.rotations.emplace_back(time, fromEuler(euler));
        track.positions = t.position;
        clip->tracks.push_back(std::move(track));
    }
    return clip;
}

Vec3 pitch(float degrees) { return {degrees, 0, 0}; }

// Clips made to measure: keys whose in-between values are easy to state.
// Swing (loop, 1 s): LegL pitches 0 -> 40 -> 0; Body rises from y 0 to y 2.
const AnimationClipRef kSwing = makeClip("Swing", 1, WrapMode::Loop,
                                         {{"LegL", {{0, pitch(0)}, {0.5f, pitch(40)}, {1, pitch(0)}}, {}},
                                          {"Body", {}, {{0, {0, 0, 0}}, {1, {0, 2, 0}}}}});
// Nod (once, 0.5 s): Head pitches 0 -> 30; Body slides from z 0 to z 1.
const AnimationClipRef kNod = makeClip("Nod", 0.5f, WrapMode::Once,
                                       {{"Head", {{0, pitch(0)}, {0.5f, pitch(30)}}, {}},
                                        {"Body", {}, {{0, {0, 0, 0}}, {0.5f, {0, 0, 1}}}}});
// Two held poses, for blends.
const AnimationClipRef kLow = makeClip("Low", 1, WrapMode::Loop,
                                       {{"LegL", {{0, pitch(0)}}, {}}, {"Body", {}, {{0, {0, 0, 0}}}}});
const AnimationClipRef kHigh = makeClip("High", 1, WrapMode::Loop,
                                        {{"LegL", {{0, pitch(60)}}, {}}, {"Body", {}, {{0, {0, 3, 0}}}}});

class ClipAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = std::make_unique<Engine>(EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR});
        soldier_ = &makeSoldier("Soldier");
        anim_ = soldier_->getComponent<ClipAnimation>();
    }

    // A rig of the game's soldier parts under `name`, with a ClipAnimation holding the
    // made-to-measure clips and playing nothing by itself.
    SceneObject& makeSoldier(const std::string& name) {
        SceneObject& root = scene().createObject(Name(name));
        for (const char* part : {"Body", "Head", "ArmL", "ArmR", "LegL", "LegR", "Rifle"}) scene().createObject(part, &root);
        auto& anim = root.addComponent<ClipAnimation>();
        anim.clips = {kSwing, kNod, kLow, kHigh};
        anim.playAutomatically = false;
        return root;
    }

    Scene& scene() { return engine_->scene(); }
    ClipAnimation& anim() { return *anim_; }
    SceneObject& part(const char* path, SceneObject* root = nullptr) {
        SceneObject* o = (root ? root : soldier_)->findChild(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->step(kFrame);
    }

    // How far (degrees) a part's local rotation is from the Euler angles given.
    float off(const char* path, Vec3 euler, SceneObject* root = nullptr) {
        return angle(part(path, root).localRotation(), fromEuler(euler));
    }
    Vec3 at(const char* path) { return part(path).localPosition(); }

    std::unique_ptr<Engine> engine_;
    SceneObject* soldier_ = nullptr;
    ClipAnimation* anim_ = nullptr;
};

TEST_F(ClipAnimationTest, PlayPosesTheChildrenAtTheKeysAndBetweenThem) {
    struct Case {
        int frames;      // of 1/60 s after play
        float legPitch;  // LegL: 0 -> 40 at 0.5 s -> 0 at 1 s, linear in angle
        float bodyY;     // Body: 0 -> 2 over 1 s
    };
    const Case cases[] = {
        {0, 0, 0},          // t = 0: the first keys
        {6, 8, 0.2f},       // t = 0.1
        {15, 20, 0.5f},     // t = 0.25: halfway to the middle key
        {30, 40, 1},        // t = 0.5: on the middle key
        {45, 20, 1.5f},     // t = 0.75: on the way back
        {57, 4, 1.9f},      // t = 0.95
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        anim().play("Swing");
        engine_->step(0);  // a frame that takes no time poses the start
        frames(c.frames);
        EXPECT_NEAR(anim().time("Swing"), c.frames * kFrame, 1e-4f);
        EXPECT_LT(off("LegL", pitch(c.legPitch)), kDegrees) << toEuler(part("LegL").localRotation()).x;
        EXPECT_NEAR(at("Body").y, c.bodyY, 1e-3f);
        EXPECT_NEAR(at("Body").x, 0, 1e-6f);
    }
}

TEST_F(ClipAnimationTest, LoopWrapsAndOnceEndsHoldingItsLastPose) {
    // Swing after 1.25 s: a loop is a quarter into its second round; played once, it has
    // stopped on its last keys (LegL back at 0, Body at the top).
    struct Case {
        WrapMode wrap;
        bool playing;
        float time;
        float legPitch;
        float bodyY;
    };
    const Case cases[] = {{WrapMode::Loop, true, 0.25f, 20, 0.5f}, {WrapMode::Once, false, 0, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wrap == WrapMode::Loop ? "loop" : "once");
        anim().setWrapMode("Swing", c.wrap);
        anim().play("Swing");
        frames(75);
        EXPECT_EQ(anim().isPlaying("Swing"), c.playing);
        EXPECT_EQ(anim().isPlaying(), c.playing);
        EXPECT_NEAR(anim().time("Swing"), c.time, 1e-3f);
        EXPECT_LT(off("LegL", pitch(c.legPitch)), kDegrees);
        EXPECT_NEAR(at("Body").y, c.bodyY, 1e-3f);
    }
}

TEST_F(ClipAnimationTest, AOnceClipStopsInTheFrameItReachesItsEndAndLeavesTheTransformsAlone) {
    anim().play("Nod");  // 0.5 s
    frames(29);
    EXPECT_TRUE(anim().isPlaying("Nod"));
    EXPECT_NEAR(anim().weight("Nod"), 1, 1e-6f);
    frames(2);
    EXPECT_FALSE(anim().isPlaying("Nod"));
    EXPECT_FALSE(anim().isPlaying());
    EXPECT_EQ(anim().weight("Nod"), 0);
    EXPECT_LT(off("Head", pitch(30)), kDegrees) << "the last keys were posed";
    EXPECT_NEAR(at("Body").z, 1, 1e-5f);
    // Stopped: nothing poses the head any more, so what game code does to it stays.
    part("Head").setLocalRotation(fromEuler(0, 90, 0));
    frames(10);
    EXPECT_LT(off("Head", {0, 90, 0}), kDegrees);
}

TEST_F(ClipAnimationTest, PlayStopsEveryOtherClipAtOnce) {
    anim().play("Swing");
    frames(10);
    anim().play("Nod");
    EXPECT_FALSE(anim().isPlaying("Swing"));
    EXPECT_EQ(anim().weight("Swing"), 0);
    EXPECT_EQ(anim().time("Nod"), 0);
    frames(6);  // t = 0.1 of Nod
    EXPECT_LT(off("Head", pitch(6)), kDegrees);
    EXPECT_NEAR(at("Body").z, 0.2f, 1e-3f);
    EXPECT_NEAR(at("Body").y, 0, 1e-6f) << "Swing no longer moves the body";
}

TEST_F(ClipAnimationTest, CrossFadeBlendsByWeightAndStopsTheOldClipAtTheEnd) {
    anim().play("Low");
    frames(1);
    anim().crossFade("High", 0.5f);
    struct Case {
        int frames;   // since the cross-fade began
        float high;   // High's weight
    };
    // Each row steps on from the one before.
    const Case cases[] = {{6, 0.2f}, {15, 0.5f}, {24, 0.8f}};
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        frames(c.frames - done);
        done = c.frames;
        EXPECT_NEAR(anim().weight("High"), c.high, 1e-4f);
        EXPECT_NEAR(anim().weight("Low") + anim().weight("High"), 1, 1e-5f);
        EXPECT_TRUE(anim().isPlaying("Low"));
        // Normalised blend: Body between 0 and 3, LegL between 0 and 60 degrees.
        EXPECT_NEAR(at("Body").y, 3 * c.high, 1e-3f);
        EXPECT_LT(off("LegL", pitch(60 * c.high)), kDegrees);
    }
    frames(16);  // past 0.5 s
    EXPECT_FALSE(anim().isPlaying("Low"));
    EXPECT_EQ(anim().weight("Low"), 0);
    EXPECT_EQ(anim().weight("High"), 1);
    EXPECT_NEAR(at("Body").y, 3, 1e-5f);
}

TEST_F(ClipAnimationTest, CrossFadeToTheClipAlreadyPlayingKeepsItsTimeAndWeight) {
    anim().play("Swing");
    frames(20);
    for (int i = 0; i < 10; ++i) {
        anim().crossFade("Swing", 0.2f);
        frames(1);
    }
    EXPECT_NEAR(anim().time("Swing"), 30 * kFrame, 1e-4f) << "not restarted";
    EXPECT_EQ(anim().weight("Swing"), 1);
    EXPECT_LT(off("LegL", pitch(40)), kDegrees);
}

TEST_F(ClipAnimationTest, ACrossFadeRepeatedEveryFrameEndsOnTimeAsStarted) {
    // Soldiers call crossFade with the same clip every frame: the fade must not start over.
    anim().play("Low");
    frames(1);
    for (int i = 0; i < 31; ++i) {
        anim().crossFade("High", 0.5f);
        frames(1);
        if (i == 14) {
            EXPECT_NEAR(anim().weight("High"), 0.5f, 1e-4f);
        }
    }
    EXPECT_FALSE(anim().isPlaying("Low"));
    EXPECT_EQ(anim().weight("High"), 1);
    EXPECT_NEAR(anim().time("High"), 31 * kFrame, 1e-4f) << "started once, from 0";
}

TEST_F(ClipAnimationTest, CrossFadeBackToAFadingClipKeepsItsTimeAndTheWeightsStillSumToOne) {
    anim().play("Swing");
    frames(12);
    anim().crossFade("Low", 0.4f);
    frames(12);  // 0.2 s: half way
    const float swingTime = anim().time("Swing");
    EXPECT_NEAR(swingTime, 24 * kFrame, 1e-4f);
    anim().crossFade("Swing", 0.4f);  // from weight 0.5 back up
    EXPECT_EQ(anim().time("Swing"), swingTime) << "it was still playing: not restarted";
    frames(12);
    EXPECT_NEAR(anim().weight("Swing"), 0.75f, 1e-4f);
    EXPECT_NEAR(anim().weight("Swing") + anim().weight("Low"), 1, 1e-5f);
    frames(13);
    EXPECT_EQ(anim().weight("Swing"), 1);
    EXPECT_FALSE(anim().isPlaying("Low"));
}

TEST_F(ClipAnimationTest, CrossFadeFromNothingOrWithNoLengthPosesTheClipAlone) {
    // Fading in with nothing else playing: the normalised blend poses it fully at once.
    anim().crossFade("High", 0.5f);
    frames(3);
    EXPECT_NEAR(anim().weight("High"), 0.1f, 1e-4f);
    EXPECT_NEAR(at("Body").y, 3, 1e-5f);
    // A fade of no length is a switch.
    anim().crossFade("Low", 0);
    EXPECT_FALSE(anim().isPlaying("High"));
    EXPECT_EQ(anim().weight("Low"), 1);
    frames(1);
    EXPECT_NEAR(at("Body").y, 0, 1e-5f);
}

TEST_F(ClipAnimationTest, AQueuedClipStartsWhenTheOnceClipEnds) {
    anim().play("Nod");  // 0.5 s
    anim().playQueued("Swing");
    frames(29);
    EXPECT_FALSE(anim().isPlaying("Swing"));
    EXPECT_TRUE(anim().isPlaying("Nod"));
    frames(2);  // Nod ends in the 30th
    EXPECT_FALSE(anim().isPlaying("Nod"));
    EXPECT_TRUE(anim().isPlaying("Swing"));
    EXPECT_EQ(anim().weight("Swing"), 1);
    EXPECT_NEAR(anim().time("Swing"), kFrame, 1e-4f) << "from its start, in the frame after Nod's last";
}

TEST_F(ClipAnimationTest, QueuedClipsFollowOneAnotherAndWaitBehindALoopUntilItStops) {
    anim().playQueued("Nod");  // nothing plays: at once
    EXPECT_TRUE(anim().isPlaying("Nod"));
    anim().playQueued("Swing");
    anim().playQueued("Nod");
    frames(31);
    EXPECT_TRUE(anim().isPlaying("Swing"));
    frames(120);
    EXPECT_TRUE(anim().isPlaying("Swing")) << "a loop never ends";
    EXPECT_FALSE(anim().isPlaying("Nod"));
    anim().stop("Swing");
    frames(1);
    EXPECT_TRUE(anim().isPlaying("Nod")) << "next in the queue once nothing plays";
}

TEST_F(ClipAnimationTest, StopByNameStopsThatClipOnlyAndStopAllEmptiesTheQueue) {
    anim().play("Low");
    frames(1);
    anim().crossFade("Swing", 1);
    frames(10);
    anim().stop("Low");
    EXPECT_FALSE(anim().isPlaying("Low"));
    EXPECT_EQ(anim().weight("Low"), 0);
    EXPECT_EQ(anim().time("Low"), 0);
    EXPECT_TRUE(anim().isPlaying("Swing"));
    frames(1);
    EXPECT_NEAR(at("Body").y, 2 * 11 * kFrame, 1e-3f) << "Swing alone poses the body";

    anim().play("Nod");
    anim().playQueued("Swing");
    anim().stop();
    EXPECT_FALSE(anim().isPlaying());
    frames(60);
    EXPECT_FALSE(anim().isPlaying()) << "the queue went with the stop";
}

TEST_F(ClipAnimationTest, StoppingTheClipAheadStartsTheQueuedOne) {
    anim().play("Swing");
    anim().playQueued("Nod");
    anim().stop("Nod");  // taken out of the queue again
    anim().stop("Swing");
    frames(1);
    EXPECT_FALSE(anim().isPlaying());
    anim().play("Swing");
    anim().playQueued("Nod");
    anim().stop("Swing");
    frames(1);
    EXPECT_TRUE(anim().isPlaying("Nod"));
}

TEST_F(ClipAnimationTest, SetWrapModeChangesThisObjectsClipOnly) {
    SceneObject& other = makeSoldier("Other");
    auto& otherAnim = *other.getComponent<ClipAnimation>();
    anim().setWrapMode("Nod", WrapMode::Loop);  // the clip itself is Once
    anim().play("Nod");
    otherAnim.play("Nod");
    frames(45);  // 0.75 s
    EXPECT_TRUE(anim().isPlaying("Nod"));
    EXPECT_NEAR(anim().time("Nod"), 0.25f, 1e-3f);
    EXPECT_LT(off("Head", pitch(15)), kDegrees);
    EXPECT_FALSE(otherAnim.isPlaying("Nod")) << "the shared clip is still Once elsewhere";
    EXPECT_LT(off("Head", pitch(30), &other), kDegrees);
    EXPECT_EQ(kNod->wrapMode, WrapMode::Once);
}

TEST_F(ClipAnimationTest, ClipsRunOnTheGameClock) {
    anim().play("Swing");
    anim().crossFade("Nod", 0.5f);
    engine_->clock().setTimeScale(0);
    frames(30);
    EXPECT_EQ(anim().time("Swing"), 0) << "frozen";
    EXPECT_EQ(anim().weight("Nod"), 0) << "fades freeze too";
    engine_->clock().setTimeScale(0.5f);
    frames(30);  // 0.25 s of game time
    EXPECT_NEAR(anim().time("Swing"), 0.25f, 1e-4f);
    EXPECT_NEAR(anim().weight("Nod"), 0.5f, 1e-4f);
}

TEST_F(ClipAnimationTest, AnUnknownNameDoesNothingAndWarnsOncePerNamePerObject) {
    anim().play("Swing");
    frames(6);
    LogCapture log(LogLevel::Warn);
    anim().play("Moonwalk");
    anim().crossFade("Moonwalk", 0.2f);
    anim().playQueued("Moonwalk");
    anim().stop("Moonwalk");
    anim().setWrapMode("Moonwalk", WrapMode::Loop);
    anim().crossFade("Moonwalk", 0.2f);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("\"Soldier\": ClipAnimation has no clip \"Moonwalk\""));
    anim().play("Hop");
    makeSoldier("Other").getComponent<ClipAnimation>()->play("Moonwalk");
    EXPECT_EQ(log.lines().size(), 3u) << "another name, another object";
    EXPECT_EQ(anim().length("Moonwalk"), 0);
    EXPECT_FALSE(anim().isPlaying("Moonwalk"));
    // Nothing changed for the clip that plays.
    EXPECT_TRUE(anim().isPlaying("Swing"));
    EXPECT_EQ(anim().weight("Swing"), 1);
    frames(6);
    EXPECT_NEAR(anim().time("Swing"), 12 * kFrame, 1e-4f);
}

TEST_F(ClipAnimationTest, TracksOnMissingTransformsAreSkippedAndUntouchedOnesKeepTheirPose) {
    const AnimationClipRef odd = makeClip("Odd", 1, WrapMode::Loop,
                                          {{"Tail", {{0, pitch(10)}}, {}},
                                           {"LegL/Foot", {{0, pitch(10)}}, {}},
                                           {"LegL", {{0, pitch(25)}}, {}}});
    anim().clips.push_back(odd);
    part("Head").setLocalPosition({0, 1.6f, 0});
    part("Head").setLocalRotation(fromEuler(0, 45, 0));
    anim().play("Odd");
    frames(3);
    EXPECT_LT(off("LegL", pitch(25)), kDegrees);
    EXPECT_LT(off("Head", {0, 45, 0}), kDegrees);
    EXPECT_NEAR(part("Head").localPosition().y, 1.6f, 1e-6f);
    // A part added after the clip started is found when the clip starts again.
    scene().createObject("Foot", &part("LegL"));
    anim().play("Odd");
    frames(1);
    EXPECT_LT(off("LegL/Foot", pitch(10)), kDegrees);
}

TEST_F(ClipAnimationTest, StartPlaysTheClipWhenPlayingAutomatically) {
    struct Case {
        bool automatically;
        bool clipSet;
        bool playing;
    };
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        SceneObject& o = makeSoldier("Auto" + std::to_string(n++));
        auto& a = *o.getComponent<ClipAnimation>();
        a.playAutomatically = c.automatically;
        a.clip = c.clipSet ? kNod : nullptr;
        a.clips.clear();  // `clip` alone is enough to play it
        frames(1);
        EXPECT_EQ(a.isPlaying("Nod"), c.playing);
        EXPECT_EQ(a.length("Nod"), c.clipSet ? 0.5f : 0);
    }
}

TEST_F(ClipAnimationTest, ASpawnedCopyPosesItsOwnRig) {
    anim().play("Swing");
    frames(15);
    SceneObject& copy = scene().instantiate(*soldier_);
    auto& copyAnim = *copy.getComponent<ClipAnimation>();
    EXPECT_NEAR(copyAnim.time("Swing"), 0.25f, 1e-4f) << "the copy takes the state";
    anim().stop();
    part("LegL").setLocalRotation(fromEuler(0, 0, 0));
    frames(15);
    EXPECT_NEAR(copyAnim.time("Swing"), 0.5f, 1e-4f);
    EXPECT_LT(off("LegL", pitch(40), &copy), kDegrees);
    EXPECT_LT(off("LegL", pitch(0)), kDegrees) << "the original's rig is left alone";
}

TEST_F(ClipAnimationTest, TheGamesWalkSwingsTheLegs) {
    std::string why;
    AnimationClipRef walk = findAnimationClip(engine_->content(), "Walk", why);
    ASSERT_NE(walk, nullptr) << why;
    anim().clips = {walk};
    anim().setWrapMode("Walk", WrapMode::Loop);
    anim().play("Walk");
    engine_->step(0);
    EXPECT_LT(off("LegL", pitch(20)), kDegrees);
    EXPECT_LT(off("LegR", pitch(-20)), kDegrees);
    frames(30);
    EXPECT_LT(off("LegL", pitch(-20)), kDegrees);
    EXPECT_LT(off("LegR", pitch(20)), kDegrees);
    frames(15);
    EXPECT_LT(off("LegL", pitch(0)), kDegrees);
    frames(75);  // 2 s in: round again
    EXPECT_TRUE(anim().isPlaying("Walk"));
    EXPECT_LT(off("LegL", pitch(20)), 0.5f);
}

}  // namespace
}  // namespace rl::test
