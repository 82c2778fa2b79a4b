// Level1.1 heard through OpenAL Soft's loopback device while a fight runs: the player walks
// up, fires the rifle, throws a grenade and fires again. What comes out must read as a fight,
// not a buzz: voices start at the pace of events (not of frames), nothing clips, the wind is
// under it all, and the soldiers make their own sounds. Skips without the loopback extension.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/random.h"
#include "engine/engine.h"
#include "engine/openal/openal_backend.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "engine/sound/audio.h"
#include "engine/content/sound_catalogue.h"
#include "game/core/player_values.h"
#include "game/effects/DamageEnemy.h"
#include "game/effects/soldier_voice.h"
#include "game/level/LevelLogic.h"
#include "kits/advertising/advertising.h"

namespace {

constexpr int kRate = 44100;
constexpr float kFrame = 1.0f / 60;

// Counts the voices started, by clip, and passes everything on to the device.
class Counting final : public rl::AudioBackend {
public:
    explicit Counting(std::unique_ptr<rl::AudioBackend> inner) : inner_(std::move(inner)) {}
    Voice play(const rl::AudioClip& c, float o, const rl::VoiceSettings& s) override {
        ++started[c.name];
        return inner_->play(c, o, s);
    }
    void update(Voice v, const rl::VoiceSettings& s) override { inner_->update(v, s); }
    void pause(Voice v) override { inner_->pause(v); }
    void resume(Voice v) override { inner_->resume(v); }
    void stop(Voice v) override { inner_->stop(v); }
    void setListener(rl::Vec3 p, rl::Quat r, float v, bool h) override { inner_->setListener(p, r, v, h); }
    void advance(float s) override { inner_->advance(s); }
    rl::AudioBackend& device() { return *inner_; }
    int total() const {
        int n = 0;
        for (const auto& [name, count] : started) n += count;
        return n;
    }
    std::map<std::string, int> started;

private:
    std::unique_ptr<rl::AudioBackend> inner_;
};

TEST(LevelFight, Level1_1ReadsAsAFightThroughTheLoopbackDevice) {
    std::string why;
    std::unique_ptr<rl::AudioBackend> device = rl::makeOpenALLoopbackBackend(kRate, &why);
    if (!device) GTEST_SKIP() << why;
    LevelLogic::resetForNewRun();
    PlayerValues::resetForNewRun();
    LevelLogic::intance.reset();
    ads::Advertising::instance().reset();
    rl::Random::seed(1);
    rl::AudioListener::setVolume(1);
    rl::AudioListener::setPaused(false);
    rl::Engine engine(rl::EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR});
    auto counting = std::make_unique<Counting>(std::move(device));
    Counting& ear = *counting;
    engine.system<rl::AudioSystem>().setBackend(std::move(counting));
    engine.loadScene("Level1.1");

    std::vector<float> heard;
    auto run = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) {
            engine.step(kFrame);
            const std::vector<float> part = rl::renderOpenALLoopback(ear.device(), kRate / 60);
            heard.insert(heard.end(), part.begin(), part.end());
        }
    };
    auto hold = [&](const char* button, bool down) { engine.input().setButton(rl::Name(button), down); };
    run(1.5f);  // the rifle comes out
    const int before = ear.total();
    engine.input().setAxis(rl::Name("Vertical"), 1);
    run(2);
    hold("Fire1", true);
    run(1.5f);
    hold("Fire1", false);
    hold("ThrowGrenade", true);
    run(0.5f);  // once the bolt has cycled
    hold("ThrowGrenade", false);
    run(3);
    hold("Fire1", true);
    run(1.5f);
    hold("Fire1", false);
    engine.input().setAxis(rl::Name("Vertical"), 0);
    run(2);

    const double seconds = static_cast<double>(heard.size() / 2) / kRate;
    const double perSecond = (ear.total() - before) / seconds;
    float peak = 0;
    for (float v : heard) peak = std::max(peak, std::fabs(v));
    std::printf("Level1.1 fight: %.1f s, %.1f voices started per second, peak %.2f of full scale\n", seconds, perSecond, peak);
    for (const auto& [name, count] : ear.started) std::printf("  %-14s %d\n", name.c_str(), count);

    EXPECT_LT(perSecond, 30) << "voices start per event, not per frame";
    EXPECT_LT(peak, 1.0f) << "no clipping";
    EXPECT_EQ(ear.started["ambientwind"], 1) << "the wind bed starts once and loops";
    EXPECT_GT(ear.started["snipershot"], 0) << "the player's rifle fired";
    EXPECT_GT(ear.started["enemystep"], 0) << "soldiers are heard walking";
    EXPECT_EQ(ear.started["grenadethrow"], 1);
    EXPECT_EQ(ear.started["explosion1"] + ear.started["explosion2"] + ear.started["explosion3"], 1) << "the grenade's blast, once";
}

// A soldier cries out when a hit leaves him standing, and not when it fells him (his body
// cries instead, once, when it appears).
TEST(SoldierVoice, CriesOutOnceForAHitHeLivesThroughAndTheBodyOnceAtDeath) {
    LevelLogic::resetForNewRun();
    LevelLogic::enemyActive = true;  // no alert of the whole level
    rl::Engine engine(rl::EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR});
    auto counting = std::make_unique<Counting>(std::make_unique<rl::SilentAudioBackend>());
    Counting& ear = *counting;
    engine.system<rl::AudioSystem>().setBackend(std::move(counting));
    const rl::SoundCatalogue& sounds = rl::sounds(engine.content());
    struct Case {
        float hp, hit;
        int pains;
    };
    for (const Case& c : {Case{200, 25, 1}, Case{100, 100, 0}}) {
        SCOPED_TRACE(c.hp);
        ear.started.clear();
        rl::SceneObject& soldier = engine.scene().createObject(rl::Name("Soldier"));
        soldier.addComponent<DamageEnemy>().HP = c.hp;
        soldier.addComponent<SoldierVoice>().painSound = sounds.find("enemypain");
        engine.step(kFrame);
        soldier.sendMessage(rl::Name("BulletHit"), c.hit);
        for (int i = 0; i < 5; ++i) engine.step(kFrame);
        EXPECT_EQ(ear.started["enemypain"], c.pains);
    }
    ear.started.clear();
    rl::SceneObject& body = engine.scene().createObject(rl::Name("Body"));
    body.addComponent<SoldierVoice>().deathSound = sounds.find("enemydeath");
    for (int i = 0; i < 5; ++i) engine.step(kFrame);
    EXPECT_EQ(ear.started["enemydeath"], 1);
}

}  // namespace
