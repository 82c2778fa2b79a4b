#pragma once
// What the heads-up display tells the player of his shots and of the shots at him: a short
// tick round the crosshair on each hit of an enemy, a bigger red one when the enemy falls to
// it, and an arc at the edge of the screen turned towards whoever hurt him. It sits on the
// player's body, beside the controller, and takes the enemies' "Damage" there too; the
// player's weapons report their hits through strike (rays, knife, sniper bullet, grenade).
//
// The confirm sounds are looked up by name when first needed: a content folder without them
// leaves the ticks silent and says so once in the log.
#include <string>

#include "engine/base/math.h"
#include "engine/interface/gui.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/sound/audio.h"

namespace rl {
class SceneObject;
}

class HitFeedback : public rl::Component {
public:
    rl::Ref<rl::Graphic> hitMarker;   // the tick of a hit
    rl::Ref<rl::Graphic> killMarker;  // the tick of a kill
    rl::Ref<rl::Graphic> damageArc;   // a ring's edge, turned about the screen's middle
    rl::ObjectRef view;               // whose facing turns the arc (the player's camera)
    float hitTime = 0.25f;            // seconds of game time each picture takes to fade
    float killTime = 0.5f;
    float damageTime = 1;
    std::string hitSound = "hitconfirm";
    std::string killSound = "killconfirm";
    float volume = 0.7f;

    void start() override;
    void onDestroy() override;
    void lateFrame() override;  // after the look has turned the view: the arc follows it
    // Reached by the message "Damage" (enemy shooters), beside the player's controller.
    void Damage(float damage);

    // What a strike of the player's did to one enemy (its hit points on `enemy`, the object a
    // strike addresses). Tells the feedback of the level, if there is one, of a hit, or a kill
    // when the hit points ran out with it; an enemy already dead tells nothing.
    class Strike {
    public:
        explicit Strike(const rl::SceneObject& enemy);
        void done();

    private:
        rl::ObjectRef enemy_;
        bool wasAlive_ = false;
    };
    // A hit (or a kill) of an enemy, told without its hit points (a hit-zone target, a barrel).
    static void enemyHit(bool kill);

    // What the pictures show now, for tests: the counts since the level started.
    int hitsShown() const { return hits_; }
    int killsShown() const { return kills_; }
    int hurtsShown() const { return hurts_; }
    // The world point the arc points at (the last shooter found).
    rl::Vec3 hurtFrom() const { return hurtFrom_; }
    // The arc's turn on the screen in degrees, counterclockwise; 0: it sits on the left edge.
    float arcAngle() const { return arcAngle_; }

private:
    void show(bool kill);
    void play(const std::string& name, rl::AudioClipRef& clip, bool& looked);
    void turnArc();

    static inline rl::Ref<HitFeedback> current_;
    rl::AudioClipRef hitClip_, killClip_;
    bool hitLooked_ = false, killLooked_ = false;
    int hits_ = 0, kills_ = 0, hurts_ = 0;
    rl::Vec3 hurtFrom_{0.0f};
    float arcAngle_ = 0;
    double arcEnds_ = -1;
};
