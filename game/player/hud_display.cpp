#include "game/player/hud_display.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/engine.h"
#include "engine/input/offered_actions.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "game/level/GamePlayGUI.h"
#include "game/level/LevelLogic.h"
#include "game/player/CXshooter.h"
#include "game/player/SniperShooter.h"
#include "game/player/car_entry.h"
#include "kits/weapons/weapon_inventory.h"

namespace {

// Full health green, half yellow, low red: the bar's colour says it before its length does.
rl::Vec4 healthColour(float fraction) {
    const float f = rl::clamp01(fraction);
    const rl::Vec3 red(0.9f, 0.15f, 0.1f), yellow(0.95f, 0.8f, 0.15f), green(0.3f, 0.85f, 0.3f);
    const rl::Vec3 c = f < 0.5f ? glm::mix(red, yellow, f * 2) : glm::mix(yellow, green, (f - 0.5f) * 2);
    return {c, 1};
}

}  // namespace

namespace {

bool displayLive() {
    const GamePlayGUI* display = GamePlayGUI::live.get();
    return display && display->isActiveAndEnabled();
}

}  // namespace

void HudDisplay::lateFrame() {
    const float health = LevelLogic::playerHealth;
    const bool display = displayLive();
    showHealthGroup(!display);
    makeRoomForDisplay(display);
    if (rl::Image* bar = healthBar.get()) {
        bar->fillAmount = rl::clamp01(health / 100.0f);
        bar->color = healthColour(health / 100.0f);
    }
    showWeapon();
    pointMarker();
    offerActions();
    stepAsidePanels();
}

void HudDisplay::stepAsidePanels() {
    const LevelLogic* level = LevelLogic::intance.get();
    const bool displayPaused = GamePlayGUI::live && GamePlayGUI::live->_GamePaused;  // a later level's own pause
    const bool panelUp = LevelLogic::gamePaused || displayPaused || (level && (level->levelComplete || level->gameOver));
    auto* canvas = object().getComponent<rl::Canvas>();
    if (!canvas) return;
    // Held off every frame the panel shows (something else may switch canvases back on, as the
    // bullet camera does when it ends), and given back once when the panel goes.
    if (panelUp) {
        canvas->setEnabled(false);
        hiddenForPanel_ = true;
    } else if (hiddenForPanel_) {
        canvas->setEnabled(true);
        hiddenForPanel_ = false;
    }
}

// The bar with its back and icon: the siblings named "Health...". A level's display draws its
// own gauge in that corner.
void HudDisplay::showHealthGroup(bool shown) {
    rl::Image* bar = healthBar.get();
    if (!bar || shown == healthShown_) return;
    healthShown_ = shown;
    rl::SceneObject& barObject = bar->object();
    rl::SceneObject* group = barObject.parent();
    if (!group) {
        barObject.setActive(shown);
        return;
    }
    for (rl::SceneObject* o : group->children())
        if (o->name().starts_with("Health")) o->setActive(shown);
}

// The weapon's readouts in the top-right corner (icon, counts, name, grenades) move down,
// between the display's pause button and its weapon button, while a display draws there.
void HudDisplay::makeRoomForDisplay(bool room) {
    if (room == roomMade_) return;
    roomMade_ = room;
    for (rl::SceneObject* o : object().children())
        if (auto* g = o->getComponent<rl::Graphic>()) {
            const rl::Vec2 at = g->position - (room ? rl::Vec2(0.0f) : rl::Vec2(0, kRoomForDisplay));
            if (at.x >= kTopRightFrom.x && at.y < kTopRightFrom.y) g->position.y += room ? kRoomForDisplay : -kRoomForDisplay;
        }
}

void HudDisplay::onDestroy() { rl::OfferedActions::offerAll(); }

void HudDisplay::showWeapon() {
    WeaponInventory* inv = inventory.get();
    if (!inv) return;
    const auto index = static_cast<std::size_t>(inv->currentWeapon);
    if (rl::Text* name = weaponName.get(); name && index < weaponNames.size()) name->text = weaponNames[index];
    if (rl::Image* icon = weaponIcon.get(); icon && index < weaponIcons.size()) icon->sprite = weaponIcons[index];
    if (rl::Text* count = grenadeCount.get()) count->text = std::to_string(std::max(inv->grenades, 0));
}

void HudDisplay::pointMarker() {
    rl::SceneObject* arrow = marker.get();
    rl::SceneObject* from = eye.get();
    if (!arrow || !from) return;
    // The nearest standing enemy of a kind this level still counts.
    const LevelLogic* level = LevelLogic::intance.get();
    const rl::SceneObject* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    if (level) {
        for (const std::string& kind : level->levelObjective) {
            const LevelLogic::Objective* objective = LevelLogic::objective(kind);
            if (!objective || *objective->left <= 0) continue;
            for (const rl::SceneObject* o : rl::findAllWithTag(*objective->tag)) {
                const float d = glm::length(o->position() - from->position());
                if (d < best) best = d, nearest = o;
            }
        }
    }
    arrow->setActive(nearest != nullptr);
    if (rl::Text* text = markerDistance.get()) text->text = nearest ? fmt::format("{:.0f} m", best) : "";
    if (!nearest) return;
    // Up on the screen is straight ahead; the arrow turns the way the player must turn.
    const rl::Vec3 to = nearest->position() - from->position();
    const rl::Vec3 ahead = from->forward();
    const float bearing = std::atan2(to.x, to.z) - std::atan2(ahead.x, ahead.z);
    arrow->setLocalEulerAngles({0, 0, -glm::degrees(bearing)});
}

void HudDisplay::offerActions() {
    using rl::Action;
    WeaponInventory* inv = inventory.get();
    // At the wheel only the car's actions are offered (the car entry offers those): the stick
    // steers and pulls, and the guns are put away.
    const CarEntry* entry = inv ? inv->object().getComponent<CarEntry>() : nullptr;
    const bool alive = LevelLogic::playerHealth > 0 && !LevelLogic::gamePaused && !(entry && entry->driving());
    rl::SceneObject* drawn = inv ? inv->drawnWeapon() : nullptr;
    const bool ready = alive && drawn && !inv->switching() && !inv->weaponHidden();
    const auto* gun = drawn ? drawn->getComponent<GunShooter>() : nullptr;
    const bool sniper = drawn && drawn->getComponent<SniperShooter>();
    const bool rifle = drawn && drawn->getComponent<CXshooter>();
    for (Action a : {Action::Fire, Action::Aim, Action::Jump, Action::Crouch}) rl::OfferedActions::offer(a, alive);
    rl::OfferedActions::offer(Action::Reload, ready && gun && gun->ammo > 0 && gun->currentammo < gun->clipSize);
    rl::OfferedActions::offer(Action::Grenade, ready && inv->grenades > 0);
    rl::OfferedActions::offer(Action::Knife, ready && sniper);
    rl::OfferedActions::offer(Action::Silencer, ready && rifle);
    // A level's display offers its own switch button.
    rl::OfferedActions::offer(Action::SwitchWeapon, ready && inv->weapons.size() > 1 && inv->canSwitch && !displayLive());
}

RL_COMPONENT(HudDisplay, RL_FIELDS(inventory, healthBar, weaponIcon, weaponName, grenadeCount, weaponNames, weaponIcons, marker,
                                   markerDistance, eye))
