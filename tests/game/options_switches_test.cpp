// The options panel's switches on the real menu: the aim assist and the bullet camera, each a
// button that flips its preference and says what it is now, laid out clear of the other controls.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/interface/gui.h"
#include "engine/interface/pressables.h"
#include "engine/scene/object.h"
#include "game/core/preference_keys.h"
#include "game/level/settings.h"

namespace {

class OptionsSwitchesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = std::make_unique<rl::Engine>(rl::EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR});
        engine_->loadScene("Menu");
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->step(1.0f / 60);
    }
    rl::SceneObject& button(const std::string& name) { return *engine_->scene().find("Canvas/OptionPanel/" + name); }
    std::string label(const std::string& name) {
        return engine_->scene().find("Canvas/OptionPanel/" + name + "/Label")->getComponent<rl::Text>()->text;
    }
    // A tap on the switch: its button's operation.
    void tap(const std::string& name) {
        const rl::UIButton& b = *button(name).getComponent<rl::UIButton>();
        EXPECT_EQ(b.operation, "Flip");
        button(name).sendMessage("Flip");
        frames(1);
    }
    rl::Preferences& prefs() { return engine_->preferences(); }

    std::unique_ptr<rl::Engine> engine_;
};

TEST_F(OptionsSwitchesTest, EachSwitchShowsItsSettingAndATapFlipsAndStoresIt) {
    // Never set: the aim assist follows the player's look device, the bullet camera is on.
    EXPECT_EQ(label("AimAssist"), "Aim assist: off");
    engine_->input().setLookSource(rl::LookSource::Touch);
    frames(1);
    EXPECT_EQ(label("AimAssist"), "Aim assist: on");
    EXPECT_EQ(label("BulletCamera"), "Bullet camera: on");
    EXPECT_FALSE(prefs().hasKey(prefkeys::AimAssist));
    EXPECT_FALSE(prefs().hasKey(prefkeys::BulletCamera));

    struct Case {
        const char* name;
        const char* key;
        const char* caption;
        int first;  // what the first tap stores
    };
    for (const Case c : {Case{"AimAssist", prefkeys::AimAssist, "Aim assist", 0}, Case{"BulletCamera", prefkeys::BulletCamera, "Bullet camera", 0}}) {
        SCOPED_TRACE(c.name);
        tap(c.name);
        EXPECT_EQ(prefs().getInt(c.key, -1), c.first);
        EXPECT_EQ(label(c.name), std::string(c.caption) + ": off");
        tap(c.name);
        EXPECT_EQ(prefs().getInt(c.key, -1), 1 - c.first);
        EXPECT_EQ(label(c.name), std::string(c.caption) + ": on");
    }
    // Once stored, the look device no longer decides.
    engine_->input().setLookSource(rl::LookSource::Mouse);
    frames(1);
    EXPECT_EQ(label("AimAssist"), "Aim assist: on");
}

TEST_F(OptionsSwitchesTest, TheSwitchesAreFullSizeButtonsThatOverlapNoOtherControlOfThePanel) {
    auto rectOf = [](const rl::Graphic& g) { return rl::Vec4(g.position, g.position + g.size); };
    auto overlap = [](rl::Vec4 a, rl::Vec4 b) { return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w; };
    const rl::SceneObject& panel = *engine_->scene().find("Canvas/OptionPanel");
    for (const char* name : {"AimAssist", "BulletCamera"}) {
        SCOPED_TRACE(name);
        const rl::UIButton& own = *button(name).getComponent<rl::UIButton>();
        EXPECT_GE(own.size.y, 110);
        for (const rl::SceneObject* other : panel.children()) {
            if (other == &button(name)) continue;
            for (const auto& c : other->components())
                if (const auto* g = dynamic_cast<const rl::Graphic*>(c.get())) {
                    SCOPED_TRACE(other->name());
                    EXPECT_FALSE(overlap(rectOf(own), rectOf(*g)));
                }
            for (const rl::SceneObject* part : other->children())  // the sliders' captions
                if (const auto* t = part->getComponent<rl::Text>()) {
                    SCOPED_TRACE(other->name() + "/" + part->name());
                    EXPECT_FALSE(overlap(rectOf(own), rectOf(*t)));
                }
        }
        // Its caption sits inside it, within the layout's 720 rows.
        const rl::Text& caption = *button(name).children().front()->getComponent<rl::Text>();
        EXPECT_EQ(rectOf(caption), rectOf(own));
        EXPECT_LE(own.position.y + own.size.y, 720);
    }
}

}  // namespace
