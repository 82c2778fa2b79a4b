#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/clip_animation.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/engine.h"
#include "engine/scene/register.h"
#include "engine/sound/audio.h"
#include "game/effects/ambient.h"
#include "game/enemies/StaticFireBehavior.h"
#include "game/enemies/TowerSoliderAI.h"
#include "game/level/LevelLogic.h"

namespace {

// Stands in for the player's controller: counts the "Damage" it is sent, frame by frame.
class EnemyTestsDamageProbe : public rl::Component {
public:
    void Damage(float amount) {
        total += amount;
        ++hits;
    }
    float total = 0;
    int hits = 0;
};

}  // namespace

RL_COMPONENT(EnemyTestsDamageProbe, RL_OPERATIONS(Damage))

namespace {

const std::filesystem::path kEnemyScenes = std::filesystem::path(RIDGELINE_TEST_SCENES) / "enemies";

// What one frame brought: its game time, the damage messages and shot sounds it added.
struct ShooterFrame {
    float time;
    int hits;
    int shots;
};

class ShooterTest : public ::testing::Test {
protected:
    void SetUp() override {
        LevelLogic::resetForNewRun();
        LevelLogic::intance.reset();
        rl::Random::seed(7);
        engine_ = std::make_unique<rl::Engine>(rl::EngineOptions{.contentDir = kEnemyScenes / "content"});
    }
    void TearDown() override {
        engine_.reset();
        LevelLogic::resetForNewRun();
    }

    void load(const char* file) { engine_->loadSceneFile(kEnemyScenes / file); }
    rl::SceneObject& obj(const char* path) {
        rl::SceneObject* o = engine_->scene().find(path);
        if (!o) throw std::runtime_error(std::string("no object ") + path);
        return *o;
    }
    EnemyTestsDamageProbe& probe() { return *obj("Player").getComponent<EnemyTestsDamageProbe>(); }
    rl::AudioSource& voice(const char* shooter) { return *obj(shooter).getComponent<rl::AudioSource>(); }

    // Steps frames until game time `until`, noting what each frame added. The shot sound is
    // ten minutes long, so every shot is still sounding and the count only rises.
    std::vector<ShooterFrame> runUntil(float until, const char* shooter, const std::function<void()>& eachFrame = {}) {
        std::vector<ShooterFrame> out;
        while (engine_->clock().time() < until - 1e-4f) {
            const int hitsBefore = probe().hits;
            const int shotsBefore = voice(shooter).oneShotsPlaying();
            engine_->step(1.0f / 60);
            out.push_back({engine_->clock().time(), probe().hits - hitsBefore, voice(shooter).oneShotsPlaying() - shotsBefore});
            if (eachFrame) eachFrame();
        }
        return out;
    }
    void seconds(float s) {
        const int n = static_cast<int>(s * 60 + 0.5f);
        for (int k = 0; k < n; ++k) engine_->step(1.0f / 60);
    }

    rl::Engine& engine() { return *engine_; }

private:
    std::unique_ptr<rl::Engine> engine_;
};

int sum(const std::vector<ShooterFrame>& frames, float from, float to, int ShooterFrame::*what) {
    int n = 0;
    for (const ShooterFrame& f : frames)
        if (f.time >= from && f.time < to) n += f.*what;
    return n;
}

float firstTime(const std::vector<ShooterFrame>& frames, float from, int ShooterFrame::*what) {
    for (const ShooterFrame& f : frames)
        if (f.time >= from && f.*what > 0) return f.time;
    return -1;
}

float angleTo(const rl::SceneObject& o, rl::Vec3 point) { return rl::angleBetween(o.forward(), point - o.position()); }

constexpr float kFrame = 1.0f / 60;

// --- the static shooter ---

using StaticFireTest = ShooterTest;

TEST_F(StaticFireTest, EachEightSecondCycleRestsThreeSecondsThenFiresFive) {
    load("static_post.json");
    const auto frames = runUntil(17, "Soldier");

    // Rest: nothing at all, also in the frames right after each cycle starts.
    // The first cycle starts on the first frame (1/60 s), the next 8 s later.
    for (auto [from, to] : {std::pair{0.0f, 3.0f}, {8.03f, 11.0f}, {16.05f, 17.0f}}) {
        SCOPED_TRACE(::testing::Message() << "rest " << from << ".." << to);
        EXPECT_EQ(sum(frames, from, to, &ShooterFrame::hits), 0);
        EXPECT_EQ(sum(frames, from, to, &ShooterFrame::shots), 0);
    }
    // Fire: from 3 s after each cycle start, damage on every frame and a shot every 2/15 s.
    for (float start : {0.0f, 8.0f}) {
        SCOPED_TRACE(::testing::Message() << "cycle from " << start);
        EXPECT_NEAR(firstTime(frames, start + 0.1f, &ShooterFrame::hits), start + 3, 3 * kFrame);
        const int hits = sum(frames, start + 3, start + 8.1f, &ShooterFrame::hits);
        EXPECT_GE(hits, 297);
        EXPECT_LE(hits, 301);
        const int shots = sum(frames, start + 3, start + 8.1f, &ShooterFrame::shots);
        EXPECT_GE(shots, 33);
        EXPECT_LE(shots, 38);
    }
    for (const ShooterFrame& f : frames) EXPECT_LE(f.hits, 1) << "at " << f.time;  // at most once per frame
    EXPECT_FLOAT_EQ(probe().total, 2.0f * probe().hits);
}

TEST_F(StaticFireTest, RestsFacingTheRestPointAndTurnsSlowlyToTheAimPointWhileFiring) {
    load("static_post.json");
    rl::SceneObject& soldier = obj("Soldier");
    const rl::Vec3 rest = obj("Rest").position();
    const rl::Vec3 aim = obj("Player/Aim").position();

    seconds(2.9f);
    EXPECT_LT(angleTo(soldier, rest), 1.0f);
    seconds(1.1f);  // about a second of fire at 0.5 x frame time: still well away
    EXPECT_GT(angleTo(soldier, aim), 40.0f);
    EXPECT_LT(angleTo(soldier, aim), 75.0f);
    seconds(3.9f);  // 7.9 s: nearly there at the end of the fire
    EXPECT_LT(angleTo(soldier, aim), 15.0f);
    seconds(3.0f);  // 10.9 s: back at rest, turned quickly
    EXPECT_LT(angleTo(soldier, rest), 1.0f);
}

TEST_F(StaticFireTest, StandsWhileRestingAndPlaysTheFireClipWhileFiring) {
    load("static_post.json");
    auto& clips = *obj("Soldier").getComponent<rl::ClipAnimation>();
    seconds(2);
    EXPECT_TRUE(clips.isPlaying(rl::Name("Stand")));
    EXPECT_FALSE(clips.isPlaying(rl::Name("Fire")));
    seconds(3);
    EXPECT_TRUE(clips.isPlaying(rl::Name("Fire")));
    EXPECT_FALSE(clips.isPlaying(rl::Name("Stand")));
    seconds(4);  // 9 s: the next cycle stands again
    EXPECT_TRUE(clips.isPlaying(rl::Name("Stand")));
}

TEST_F(StaticFireTest, AWallInTheLineStillFiresButHurtsNobody) {
    load("static_post.json");
    obj("Wall").setPosition({5, 1, 0});
    const auto frames = runUntil(8, "Soldier");
    EXPECT_EQ(probe().hits, 0);
    EXPECT_GE(sum(frames, 3, 8, &ShooterFrame::shots), 33);
    EXPECT_TRUE(obj("Soldier").getComponent<rl::ClipAnimation>()->isPlaying(rl::Name("Fire")));
}

TEST_F(StaticFireTest, APauseHoldsFireButNotTheClockOfTheCycle) {
    load("static_post.json");
    // Paused inside the fire: nothing while paused, fire again at once after, and the next
    // rest on time.
    auto frames = runUntil(4, "Soldier");
    LevelLogic::gamePaused = true;
    auto more = runUntil(6, "Soldier");
    LevelLogic::gamePaused = false;
    auto after = runUntil(12, "Soldier");
    EXPECT_EQ(sum(more, 0, 100, &ShooterFrame::hits), 0);
    EXPECT_EQ(sum(more, 0, 100, &ShooterFrame::shots), 0);
    EXPECT_NEAR(firstTime(after, 6, &ShooterFrame::hits), 6 + kFrame, 1e-3f);
    EXPECT_EQ(sum(after, 8.05f, 11.0f, &ShooterFrame::hits), 0);
    EXPECT_GT(sum(after, 11.1f, 12, &ShooterFrame::hits), 0);
}

TEST_F(StaticFireTest, APauseOverACycleStartBeginsTheNextCycleWhenItEnds) {
    load("static_post.json");
    runUntil(7, "Soldier");
    LevelLogic::gamePaused = true;
    runUntil(12, "Soldier");
    LevelLogic::gamePaused = false;
    const auto after = runUntil(16, "Soldier");
    EXPECT_EQ(sum(after, 12, 15, &ShooterFrame::hits), 0);
    EXPECT_NEAR(firstTime(after, 12, &ShooterFrame::hits), 15, 3 * kFrame);
}

TEST_F(StaticFireTest, AMissingPieceEndsOnlyTheStepThatNeedsIt) {
    struct Case {
        const char* what;
        std::function<void(rl::Scene&)> remove;
        bool hurts, shoots, restsFacingTheRestPoint;
    };
    const std::vector<Case> cases = {
        // The line test comes first in the fire step: nothing after it happens.
        {"no player", [](rl::Scene& s) { s.destroy(*s.find("Player")); }, false, false, true},
        // The turn comes before the shot sound: damage, but silence.
        {"no aim point", [](rl::Scene& s) { s.find("Player/Aim")->setActive(false); }, true, false, true},
        {"no rest point", [](rl::Scene& s) { s.destroy(*s.find("Rest")); }, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();  // a fresh engine and scene for each case
        SetUp();
        load("static_post.json");
        rl::SceneObject& soldier = obj("Soldier");
        const rl::Vec3 rest = obj("Rest").position();
        c.remove(engine().scene());
        rl::LogCapture log(rl::LogLevel::Error);
        const int shotsBefore = voice("Soldier").oneShotsPlaying();
        int hits = 0;
        for (int k = 0; k < 60 * 6; ++k) {
            engine().step(kFrame);
            if (rl::SceneObject* p = engine().scene().find("Player")) hits = p->getComponent<EnemyTestsDamageProbe>()->hits;
            if (k == 60 * 2 + 50) {
                EXPECT_EQ(angleTo(soldier, rest) < 1.0f, c.restsFacingTheRestPoint);
            }
        }
        EXPECT_EQ(hits > 0, c.hurts);
        EXPECT_EQ(voice("Soldier").oneShotsPlaying() > shotsBefore, c.shoots);
        EXPECT_FALSE(log.lines().empty());  // the fault was logged, and the game went on
    }
}

// --- the tower soldier ---

struct TowerFrame {
    PatrolTowerBehaviorState state;
    int index;
    int hits;
    rl::Vec3 position;
};

class TowerTest : public ShooterTest {
protected:
    void SetUp() override {
        ShooterTest::SetUp();
        load("tower_route.json");
    }
    TowerSoliderAI& tower() { return *obj("TowerSoldier").getComponent<TowerSoliderAI>(); }
    WaypointRoute& route() { return *obj("Route").getComponent<WaypointRoute>(); }
    std::vector<TowerFrame> walk(float seconds) {
        std::vector<TowerFrame> out;
        for (int k = 0; k < static_cast<int>(seconds * 60); ++k) {
            const int before = probe().hits;
            engine().step(kFrame);
            out.push_back({tower().state(), tower().pointIndex(), probe().hits - before, obj("TowerSoldier").position()});
        }
        return out;
    }
};

TEST_F(TowerTest, FiresOnlyWhileStandingAtRoutePointsZeroOneAndThree) {
    struct Case {
        std::size_t points;
        std::set<int> firesAt;
    };
    for (const Case& c : std::vector<Case>{{3, {0, 1}}, {4, {0, 1, 3}}, {5, {0, 1, 3}}}) {
        SCOPED_TRACE(::testing::Message() << c.points << " points");
        TearDown();  // a fresh engine and scene for each case
        SetUp();
        route().waypointList.items.resize(c.points);  // the soldier reads the list as it is
        const auto frames = walk(3 * 1.5f * static_cast<float>(c.points));
        std::set<int> firedWhileStanding, stood;
        for (const TowerFrame& f : frames) {
            if (f.state != PatrolTowerBehaviorState::WaitingForNextMove) continue;
            stood.insert(f.index);
            if (f.hits) firedWhileStanding.insert(f.index);
            // It stands where the point is.
            EXPECT_LT(rl::distance(f.position, route().Waypoints()[static_cast<std::size_t>(f.index)]->position()), 0.5f);
        }
        EXPECT_EQ(stood.size(), c.points);
        EXPECT_EQ(firedWhileStanding, c.firesAt);
    }
}

TEST_F(TowerTest, TheFrameAStayEndsFiresAtTheNextPointsIndex) {
    const auto frames = walk(16);  // two laps of the five points
    // Leaving point 2 the index becomes 3: one frame of fire before walking. Leaving point 3
    // for 4, none; leaving the last point the index wraps to 0: one frame of fire.
    std::vector<int> firedOnLeaving;
    for (std::size_t k = 1; k < frames.size(); ++k)
        if (frames[k - 1].state == PatrolTowerBehaviorState::WaitingForNextMove &&
            frames[k].state == PatrolTowerBehaviorState::MovingToNextPatrolPoint && frames[k].hits)
            firedOnLeaving.push_back(frames[k].index);
    ASSERT_GE(firedOnLeaving.size(), 6u);
    for (std::size_t k = 0; k < firedOnLeaving.size(); ++k) EXPECT_EQ(firedOnLeaving[k], (std::array{1, 3, 0}[k % 3])) << k;
    for (const TowerFrame& f : frames) {
        if (f.state == PatrolTowerBehaviorState::MovingToNextPatrolPoint && f.hits) {
            EXPECT_NE(f.index, 2);
        }
    }
}

TEST_F(TowerTest, HurtsOnEveryFrameOfTheStayAndSoundsAShotEveryHalfSecond) {
    tower().delayAtPatrolPointMin = tower().delayAtPatrolPointMax = 2;
    const int shotsBefore = voice("TowerSoldier").oneShotsPlaying();
    const auto frames = walk(1.95f);  // the first stay, at point 0
    int hits = 0;
    for (const TowerFrame& f : frames) hits += f.hits;
    EXPECT_GE(hits, 110);  // once per frame of the stay
    EXPECT_EQ(tower().state(), PatrolTowerBehaviorState::WaitingForNextMove);
    // A rifle a man can work: a shot, one sound, just after 0, 0.5, 1 and 1.5 s.
    const int shots = voice("TowerSoldier").oneShotsPlaying() - shotsBefore;
    EXPECT_EQ(shots, 4);
    EXPECT_NEAR(probe().total, 1.5f * probe().hits, 1e-3f);  // 1.5 a frame at 60 frames a second
}

TEST_F(TowerTest, WalksAlongTheFullDirectionAndTiltsTowardAHighPoint) {
    route().Waypoints()[1]->setPosition({1, 16, 0});  // far more above than aside
    walk(0.6f);  // the stay at point 0, then a few steps
    ASSERT_EQ(tower().state(), PatrolTowerBehaviorState::MovingToNextPatrolPoint);
    EXPECT_GT(obj("TowerSoldier").forward().y, 0.95f);
    const auto frames = walk(2.5f);
    bool arrived = false;
    for (const TowerFrame& f : frames) arrived |= f.state == PatrolTowerBehaviorState::WaitingForNextMove && f.index == 1;
    EXPECT_TRUE(arrived);
}

TEST_F(TowerTest, MovesOnlyWhileWalkingAndAtItsSpeed) {
    const auto frames = walk(1.0f);
    // 0.5 s at point 0, then 4 units a second toward point 1 at (4, 10, 0).
    EXPECT_NEAR(frames.back().position.x, 4 * (1.0f - 0.5f), 0.2f);
    EXPECT_NEAR(frames.back().position.y, 10, 1e-3f);
}

TEST_F(TowerTest, ARouteWithoutPointsLeavesItStandingAndTheGameGoingOn) {
    route().waypointList.items.clear();
    rl::LogCapture log(rl::LogLevel::Error);
    const rl::Vec3 start = obj("TowerSoldier").position();
    walk(2);
    EXPECT_LT(rl::distance(obj("TowerSoldier").position(), start), 1e-4f);
    EXPECT_FALSE(log.lines().empty());
    EXPECT_EQ(probe().hits, 0);
}

}  // namespace
