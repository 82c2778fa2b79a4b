#include "game/player/hit_feedback.h"

#include <cmath>
#include <limits>

#include "engine/base/log.h"
#include "engine/content/sound_catalogue.h"
#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "game/core/tags.h"
#include "kits/damage/damage.h"

namespace {

constexpr rl::Vec3 kChest{0, 1.2f, 0};

// Enemies that shoot at the player, by tag.
const rl::Name* const kShooters[] = {&tags::Terrorist, &tags::TowerTerrorist, &tags::Vehicle};

// "Damage" says nothing of who sent it: the nearest enemy with a clear line to the player is
// taken for the shooter (shooters need one), else the nearest at all.
bool shooterNear(const rl::SceneObject& player, rl::Vec3& at) {
    const rl::Vec3 me = player.position();
    float bestClear = std::numeric_limits<float>::infinity(), bestAny = bestClear;
    rl::Vec3 clear{0.0f}, any{0.0f};
    for (const rl::Name* tag : kShooters)
        for (const rl::SceneObject* enemy : rl::findAllWithTag(*tag)) {
            const rl::Vec3 there = enemy->position();
            const float d = glm::length(there - me);
            if (d < bestAny) bestAny = d, any = there;
            if (d >= bestClear) continue;
            // At chest height: a line along the feet would graze the ground.
            rl::RaycastHit hit;
            const bool blocked = rl::Physics::linecast(there + kChest, me + kChest, &hit) && !hit.object().isChildOf(player) &&
                                 &hit.object() != &player && &hit.object() != enemy && !hit.object().isChildOf(*enemy);
            if (!blocked) bestClear = d, clear = there;
        }
    if (bestClear < std::numeric_limits<float>::infinity()) at = clear;
    else if (bestAny < std::numeric_limits<float>::infinity()) at = any;
    else return false;
    return true;
}

// Shown at once, then faded out over `seconds`.
void flash(rl::Graphic* g, float seconds) {
    if (!g) return;
    g->crossFadeAlpha(1, 0, false);
    g->crossFadeAlpha(0, seconds, false);
}

void hide(rl::Graphic* g) {
    if (g) g->crossFadeAlpha(0, 0, false);
}

}  // namespace

void HitFeedback::start() {
    current_ = this;
    hide(hitMarker.get());
    hide(killMarker.get());
    hide(damageArc.get());
}

void HitFeedback::onDestroy() {
    if (current_.get() == this) current_.reset();
}

HitFeedback::Strike::Strike(const rl::SceneObject& enemy) : enemy_(const_cast<rl::SceneObject&>(enemy)) {
    const auto* mortal = enemy.getComponent<damage::Mortal>();
    wasAlive_ = !mortal || !mortal->dead();
}

void HitFeedback::Strike::done() {
    if (!wasAlive_) return;
    const rl::SceneObject* enemy = enemy_.get();
    const auto* mortal = enemy ? enemy->getComponent<damage::Mortal>() : nullptr;
    // Gone altogether, or dead now: it fell to this strike.
    enemyHit(!enemy || (mortal && mortal->dead()));
}

void HitFeedback::enemyHit(bool kill) {
    if (HitFeedback* feedback = current_.get(); feedback && feedback->enabled()) feedback->show(kill);
}

void HitFeedback::show(bool kill) {
    if (kill) {
        ++kills_;
        // The kill's own tick replaces the hit's.
        hide(hitMarker.get());
        flash(killMarker.get(), killTime);
        play(killSound, killClip_, killLooked_);
    } else {
        ++hits_;
        flash(hitMarker.get(), hitTime);
        play(hitSound, hitClip_, hitLooked_);
    }
}

void HitFeedback::play(const std::string& name, rl::AudioClipRef& clip, bool& looked) {
    if (name.empty()) return;
    if (!looked) {
        looked = true;
        std::string why;
        clip = rl::findClip(rl::Engine::current().content(), name, why);
        if (!clip) rl::Log::warn("HitFeedback on \"{}\" plays no sound: {}", object().name(), why);
    }
    if (clip) rl::playClipAtPoint(clip, object().position(), volume);
}

void HitFeedback::Damage(float) {
    if (!shooterNear(object(), hurtFrom_)) return;
    ++hurts_;
    arcEnds_ = rl::gameClock().timePrecise() + damageTime;
    turnArc();
    flash(damageArc.get(), damageTime);
}

void HitFeedback::lateFrame() {
    if (arcEnds_ >= rl::gameClock().timePrecise()) turnArc();
}

void HitFeedback::turnArc() {
    const rl::SceneObject* eye = view ? view.get() : &object();
    const rl::Vec3 to = hurtFrom_ - eye->position();
    // On the ground plane of the view: ahead is up the screen, to the right is right.
    rl::Vec3 ahead = eye->forward(), right = eye->right();
    ahead.y = right.y = 0;
    const float up = glm::dot(to, rl::normalizeSafe(ahead)), across = glm::dot(to, rl::normalizeSafe(right));
    if (up == 0 && across == 0) return;
    // The arc is the left edge of its ring: turned by the direction's angle less a half turn.
    arcAngle_ = glm::degrees(std::atan2(up, across)) - 180.0f;
    if (rl::Graphic* arc = damageArc.get()) arc->object().setLocalEulerAngles({0, 0, arcAngle_});
}

RL_COMPONENT(HitFeedback, RL_FIELDS(hitMarker, killMarker, damageArc, view, hitTime, killTime, damageTime, hitSound,
                                    killSound, volume),
             RL_OPERATIONS(Damage))
