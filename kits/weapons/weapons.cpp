/*
 * Keeps the player's drawn weapon and reserve counts, and times what the rigs, pickups and ladders
 * do around it. Requests to switch or hide a gun become sequences that send a message, wait, then
 * change which object is active; both hold `switching_` meanwhile, so that neither cuts into the
 * other. The grenade and knife rigs play their clip at once and act after a delay. Pickups and
 * grenade throws write to the same inventory, found through the player's tag. A ladder keeps one
 * climber from trigger entry to exit.
 */
#include <algorithm>
#include <string>

#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "kits/weapons/ladder_volume.h"
#include "kits/weapons/melee.h"
#include "kits/weapons/rigs.h"
#include "kits/weapons/weapon_inventory.h"
#include "kits/weapons/weapon_names.h"

// --- the inventory ---

void WeaponInventory::start() {
    ensureCounts();
    // Only the drawn weapon is out; it starts by itself as it is already switched on.
    for (int i = 0; i < static_cast<int>(weapons.size()); ++i)
        if (rl::SceneObject* w = weapons[i].get()) w->setActive(i == currentWeapon);
}

void WeaponInventory::frame() {
    if (switchedElsewhere) followActiveWeapon();
    // `hidden_` is set before the sequence starts so that later frames don't start it again. A
    // flag raised during a switch waits until the new gun is out; one cleared within the 0.15 s
    // waits until the gun is off, and only then brings it back.
    if (hideWeapons && !hidden_ && !switching_) {
        hidden_ = true;
        startSequence(hideSequence());
    } else if (!hideWeapons && hidden_ && !switching_) {
        hidden_ = false;
        bringOut(currentWeapon);
    }
    if (clipText) clipText->text = std::to_string(clipCount);
    if (ammoText) ammoText->text = std::to_string(ammoCount(currentWeapon));
}

void WeaponInventory::ensureCounts() {
    // At least one entry, so that the default weapon 0 can hold ammunition even when no weapons
    // are listed.
    if (ammoCounts_.empty()) ammoCounts_.assign(std::max<std::size_t>(weapons.size(), 1), 0);
}

void WeaponInventory::showCrosshair(bool shown) {
    if (rl::SceneObject* c = crosshair.get()) c->setActive(shown);
}

void WeaponInventory::addAmmo(int amount) {
    ensureCounts();
    if (currentWeapon >= 0 && currentWeapon < static_cast<int>(ammoCounts_.size())) ammoCounts_[currentWeapon] += amount;
}

void WeaponInventory::setAmmo(int amount) {
    ensureCounts();
    if (currentWeapon >= 0 && currentWeapon < static_cast<int>(ammoCounts_.size())) ammoCounts_[currentWeapon] = amount;
}

int WeaponInventory::ammoCount(int weapon) const {
    return weapon >= 0 && weapon < static_cast<int>(ammoCounts_.size()) ? ammoCounts_[weapon] : 0;
}

rl::SceneObject* WeaponInventory::drawnWeapon() const {
    return currentWeapon >= 0 && currentWeapon < static_cast<int>(weapons.size()) ? weapons[currentWeapon].get() : nullptr;
}

void WeaponInventory::switchTo(int index) {
    if (switchedElsewhere) return;
    if (switching_ || hidden_ || !canSwitch || index == currentWeapon || index < 0 || index >= static_cast<int>(weapons.size()))
        return;
    startSequence(switchSequence(index));
}

void WeaponInventory::followActiveWeapon() {
    // The first active weapon in list order wins; with none active the last one stays current, so
    // the counts still have an owner.
    for (int i = 0; i < static_cast<int>(weapons.size()); ++i)
        if (const rl::SceneObject* w = weapons[i].get(); w && w->activeSelf()) {
            currentWeapon = i;
            return;
        }
}

void WeaponInventory::SwitchWeapon() {
    if (switchedElsewhere) return;
    // The remainder wraps round: with three weapons, 2 goes to (2 + 1) % 3 = 0.
    if (weapons.size() > 1) switchTo((currentWeapon + 1) % static_cast<int>(weapons.size()));
}

void WeaponInventory::pickAmmo(int index, int amount) {
    ensureCounts();
    if (index < 0 || index >= static_cast<int>(ammoCounts_.size())) return;
    ammoCounts_[index] += amount;
    if (index != currentWeapon) return;
    // A gun that is put away is not told, but its count has grown all the same. The message
    // carries the total: 12 in reserve plus 30 picked up sends 42.
    if (rl::SceneObject* gun = drawnWeapon(); gun && gun->activeInHierarchy())
        gun->broadcastMessage(weapons::pickAmmo, ammoCounts_[index], rl::Receiver::Optional);
}

void WeaponInventory::bringOut(int index) {
    rl::SceneObject* gun = index >= 0 && index < static_cast<int>(weapons.size()) ? weapons[index].get() : nullptr;
    if (!gun) return;
    gun->setActive(true);
    gun->broadcastMessage(weapons::doNormal, {}, rl::Receiver::Optional);
}

rl::Sequence WeaponInventory::switchSequence(int to) {
    switching_ = true;
    rl::SceneObject* from = drawnWeapon();
    if (from) from->broadcastMessage(weapons::doRetract, {}, rl::Receiver::Optional);
    co_await rl::wait(kSwitchDelay);
    // Looked up again, since the drawn weapon may have changed or gone during the wait.
    if (rl::SceneObject* still = drawnWeapon()) still->setActive(false);
    // Index and flag are settled before the gun is told, so a `doNormal` receiver that asks the
    // inventory finds the new weapon drawn and the switch over.
    currentWeapon = to;
    switching_ = false;
    bringOut(to);
}

rl::Sequence WeaponInventory::hideSequence() {
    switching_ = true;
    if (rl::SceneObject* gun = drawnWeapon()) gun->broadcastMessage(weapons::doRetract, {}, rl::Receiver::Optional);
    co_await rl::wait(kHideDelay);
    if (rl::SceneObject* gun = drawnWeapon()) gun->setActive(false);
    switching_ = false;
}

// --- the rigs ---

namespace {
WeaponInventory* playersInventory() {
    rl::SceneObject* player = rl::findWithTag(weapons::PlayerTag);
    return player ? player->getComponent<WeaponInventory>() : nullptr;
}
}  // namespace

void GrenadeRig::awake() {
    animation_ = object().getComponent<rl::ClipAnimation>();
    inventory_ = playersInventory();
}

void GrenadeRig::throwstuff() {
    // Tries again in case no tagged player with an inventory was there when the rig woke.
    if (!inventory_) inventory_ = playersInventory();
    if (inventory_) inventory_->grenades -= 1;
    if (animation_) animation_->play(weapons::throwAnim);
    if (audioSource && throwSound) {
        audioSource->clip = throwSound;
        audioSource->play();
    }
    startSequence(launch());
}

rl::Sequence GrenadeRig::launch() {
    co_await rl::wait(launchDelay);
    // Read after the delay, so the grenade leaves from where the launch point is by then; without
    // one, the rig's own object serves.
    rl::SceneObject& from = launchPoint ? *launchPoint : object();
    rl::SceneObject& thrown = rl::activeScene().instantiate(*grenade, from.position(), from.rotation());
    // The default (0, 4, 12) gives 4 along the launch point's y axis and 12 along its z, however
    // it is turned.
    if (auto* body = thrown.getComponent<rl::Rigidbody>())
        body->addForce(from.transformDirection(throwVelocity), rl::ForceMode::VelocityChange);
}

void KnifeRig::awake() { animation_ = object().getComponent<rl::ClipAnimation>(); }

void KnifeRig::melee() {
    if (animation_) animation_->play(weapons::knifeAttack);
    if (audioSource && swingSound) {
        audioSource->clip = swingSound;
        audioSource->play();
    }
    startSequence(strike());
}

rl::Sequence KnifeRig::strike() {
    co_await rl::wait(strikeDelay);
    for (MeleeStriker* s : firer->getComponents<MeleeStriker>()) s->meleeStrike();
}

void AmmoPickup::triggerEnter(rl::Collider& other) {
    if (!other.object().compareTag(weapons::PlayerTag)) return;
    auto* inventory = other.object().getComponent<WeaponInventory>();
    if (!inventory) return;
    inventory->pickAmmo(weapon, amount);
    // Played at a point in the level, as a source on the pickup would go when it is destroyed
    // below.
    if (pickupSound) rl::playClipAtPoint(pickupSound, object().position());
    rl::activeScene().destroy(object());
}

// --- the ladder ---

rl::Vec3 LadderVolume::pointAtHeight(rl::Vec3 at) const {
    // With the foot at height 1 and the top at 5, a height of 3.5 gives f = 2.5 / 4 = 0.625 of the
    // way along, lean included. Ends at equal height would divide by zero, so they give the foot.
    const rl::Vec3 b = bottom->position(), t = top->position();
    const float span = t.y - b.y;
    const float f = span != 0 ? rl::clamp01((at.y - b.y) / span) : 0.0f;
    return b + (t - b) * f;
}

void LadderVolume::tell(bool inside) {
    rl::SceneObject* o = climber_.get();
    if (!o) return;
    const rl::Vec3 b = bottom->position(), t = top->position();
    // Climbers are told to face against the volume's forward axis, so that axis must point from
    // the ladder towards them.
    for (auto* climber : o->getComponents<LadderClimber>())
        climber->ladderChanged(inside, pointAtHeight(o->position()), -object().forward(), rl::normalizeSafe(t - b));
}

void LadderVolume::frame() {
    if (climber_.get()) tell(true);
}

void LadderVolume::triggerEnter(rl::Collider& other) {
    if (!other.object().compareTag(weapons::PlayerTag) || other.object().getComponents<LadderClimber>().empty()) return;
    climber_ = &other.object();
    tell(true);
}

void LadderVolume::triggerExit(rl::Collider& other) {
    // Another object leaving must not release the climber. The reset comes last because tell goes
    // through `climber_`.
    if (climber_.get() != &other.object()) return;
    tell(false);
    climber_.reset();
}

void LadderVolume::onDisable() {
    // A ladder switched off in mid-climb must let its climber go, or it would go on believing it
    // is inside.
    tell(false);
    climber_.reset();
}

void WeaponInventory::describeState(nlohmann::json& out) const {
    const rl::SceneObject* drawn = drawnWeapon();
    out["drawnWeapon"] = currentWeapon;
    out["drawnWeaponPath"] = drawn ? nlohmann::json(rl::objectPath(*drawn)) : nlohmann::json(nullptr);
    out["grenades"] = grenades;
    out["reserves"] = ammoCounts_;
    out["clipCount"] = clipCount;
    out["canSwitch"] = canSwitch;
    out["switching"] = switching_;
    out["hidden"] = hidden_;
}

RL_COMPONENT(WeaponInventory,
             RL_FIELDS(weapons, currentWeapon, crosshair, clipText, ammoText, grenades, hideWeapons, switchedElsewhere),
             RL_RANGE(grenades, 0, 1000), RL_OPERATIONS(SwitchWeapon))
RL_COMPONENT(GrenadeRig, RL_FIELDS(grenade, launchPoint, throwVelocity, launchDelay, throwSound, audioSource),
             RL_RANGE(launchDelay, 0, 60), RL_OPERATIONS(throwstuff))
RL_COMPONENT(KnifeRig, RL_FIELDS(firer, strikeDelay, swingSound, audioSource), RL_RANGE(strikeDelay, 0, 60), RL_OPERATIONS(melee))
RL_COMPONENT(AmmoPickup, RL_FIELDS(weapon, amount, pickupSound), RL_RANGE(amount, 0, 100000))
RL_COMPONENT(LadderVolume, RL_FIELDS(bottom, top))
