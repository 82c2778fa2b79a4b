#pragma once
// A fresh engine on the sniper test content (tests/scenes/sniper/content: bullet templates,
// an impact mark, a body) and small range scenes from tests/scenes/sniper. The strike
// handlers here stand in for the game's: they note every strike, hand hit zones to the
// bullet's impact (and count the targets it fells), and go on through anything but "Concrete"; a "Terrorist" ends the level
// while it is the last one counted.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/random.h"
#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/scene/object.h"
#include "kits/sniper/bullet_camera.h"
#include "kits/sniper/bullet_strike.h"
#include "kits/sniper/hit_zone.h"
#include "kits/sniper/sniper_bullet.h"

struct StrikeNote {
    std::string bullet;
    std::string struck;
    std::int64_t frame;
    rl::Vec3 bulletAt;  // where the bullet was when it struck
};

// What the handlers share: the notes, the level's count of soldiers and how many hit-zone
// targets the bullets' impacts told them they felled.
struct StrikeLog {
    static inline std::vector<StrikeNote> notes;
    static inline int soldiersLeft = 1;
    static inline int felled = 0;
    static bool goesOn(const rl::RaycastHit& hit) { return !hit.object().compareTag("Concrete"); }
    static bool endsLevel(const rl::RaycastHit& hit) { return hit.object().compareTag("Terrorist") && soldiersLeft == 1; }
    static bool strike(const rl::RaycastHit& hit, SniperBullet& bullet);
    static std::vector<std::string> struckBy(const std::string& bullet);
};

class SniperTestsHandler : public rl::Component, public BulletStrikeHandler {
public:
    bool strike(const rl::RaycastHit& hit, SniperBullet& bullet) override { return StrikeLog::strike(hit, bullet); }
    bool endsLevel(const rl::RaycastHit& hit) const override { return StrikeLog::endsLevel(hit); }
    bool goesOn(const rl::RaycastHit& hit) const override { return StrikeLog::goesOn(hit); }
};

// The same handler without the look-ahead's "goes on" answer.
class SniperTestsBareHandler : public rl::Component, public BulletStrikeHandler {
public:
    bool strike(const rl::RaycastHit& hit, SniperBullet& bullet) override { return StrikeLog::strike(hit, bullet); }
    bool endsLevel(const rl::RaycastHit& hit) const override { return StrikeLog::endsLevel(hit); }
};

// Counts the "Fall" message a hit-zone target sends at its death.
class SniperTestsFallProbe : public rl::Component {
public:
    void Fall() { ++falls; }
    int falls = 0;
};

class SniperFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override { begin(); }
    void TearDown() override { end(); }
    // A fresh engine and level values, for each case of a table.
    void restart() {
        end();
        begin();
    }

    void load(const char* file) {
        engine_->loadSceneFile(kScenes / file);
        engine_->step(kFrame);  // the scene's first frame: starts run, the physics world fills
    }
    rl::SceneObject& obj(const std::string& path) {
        rl::SceneObject* o = engine_->scene().find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    // A hidden object, which lookups skip.
    rl::SceneObject& hidden(const std::string& name) {
        rl::SceneObject* found = nullptr;
        engine_->scene().forEachObject([&](rl::SceneObject& o) {
            if (o.name() == name) found = &o;
        });
        if (!found) throw std::runtime_error("no object " + name);
        return *found;
    }

    // A copy of a bullet template at `at`, flying along `along`, as the rifle spawns and turns
    // it; `speed` replaces the template's. It launches in the next frame.
    SniperBullet& fire(const char* prefab, rl::Vec3 at = rl::kZero3, rl::Vec3 along = rl::kForward, float speed = 100) {
        rl::SceneObject& copy = engine_->scene().instantiate(*engine_->content().prefab(prefab), at, rl::kIdentity);
        copy.setForward(along);
        SniperBullet& bullet = *copy.getComponent<SniperBullet>();
        bullet.speed = speed;
        return bullet;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->step(kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }
    rl::Engine& engine() { return *engine_; }
    std::int64_t frameNow() const { return engine_->clock().frameCount(); }

    static inline const std::filesystem::path kScenes = std::filesystem::path(RIDGELINE_TEST_SCENES) / "sniper";

private:
    void begin() {
        rl::Random::seed(1);
        StrikeLog::notes.clear();
        StrikeLog::soldiersLeft = 1;
        StrikeLog::felled = 0;
        engine_ = std::make_unique<rl::Engine>(rl::EngineOptions{.contentDir = kScenes / "content"});
    }
    void end() { engine_.reset(); }

    std::unique_ptr<rl::Engine> engine_;
};
