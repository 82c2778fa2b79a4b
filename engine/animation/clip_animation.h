#pragma once
// Clip animation: named clips of keyframe tracks on the object's child transforms, defined in
// the content folder's clip catalogue (content/clips.json, see engine/content/clip_catalogue.h),
// played, cross-faded, queued and stopped by name. Clips advance on the game clock.
//
// Guarantees:
// - Each object keeps one state per clip (every clip of `clips`, and `clip` if not among
//   them; one per name, the first wins), with its own time, weight and wrap mode. The wrap
//   mode starts as the clip's and setWrapMode changes it for this object only.
// - A stopped clip has time 0 and weight 0. A Once clip stops when it reaches its end, after
//   posing its last keys, so its transforms hold that pose; a Loop clip wraps and never ends.
// - Each frame step advances every playing clip by the game clock's frame time (so a time
//   scale of 0 freezes them), then advances the fades, then poses: every track of every
//   playing clip samples its keys at the clip's time (linear for positions, spherical for
//   rotations, held at the first and last key), and the clips touching a transform are
//   blended by weight, normalised (one clip playing alone at weight 0.3 still poses fully).
//   A transform touched by no playing clip keeps its pose. A track whose path names no
//   transform below the object is skipped: rigs vary. Transforms are looked up when a clip
//   (re)starts, not every frame.
// - Cross-fades bring the faded-in clip to weight 1 and every other playing clip to 0 at the
//   same moment, fadeLength later, so weights keep summing to 1 when they did before.
//   A clip that reaches weight 0 by fading stops.
// - Calls name a clip by its name. A name this object has no clip of does nothing; the first
//   such call per name logs one warning for the object. Queries answer false / 0 for it.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/name.h"
#include "engine/content/clip_catalogue.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace rl {

enum class WrapMode : std::uint8_t { Once, Loop };

// One clip: tracks of position and rotation keys on transforms below the animated object.
// Keys are in rising time order (the catalogue checks this; clips made in code must keep it).
class AnimationClip {
public:
    struct Track {
        std::string path;  // "Body/LegL", relative to the animated object
        std::vector<std::pair<float, Vec3>> positions;  // (time, local position)
        std::vector<std::pair<float, Quat>> rotations;  // (time, local rotation)
    };
    std::string name;
    float length = 1;
    WrapMode wrapMode = WrapMode::Once;
    std::vector<Track> tracks;
};
using AnimationClipRef = std::shared_ptr<const AnimationClip>;

class ClipAnimation : public Component {
public:
    std::vector<AnimationClipRef> clips;  // the clips this object can play
    AnimationClipRef clip;                // played at start when playAutomatically
    bool playAutomatically = true;

    ClipAnimation() = default;
    // A copy (spawning) takes the designer fields and the clip states (times, weights, wrap
    // modes); it finds its transforms below its own object.
    ClipAnimation(const ClipAnimation& other);

    void start() override;  // plays `clip` when playAutomatically and it is set
    void frame() override;  // advances the clips and poses the transforms

    // By name; a name this object has no clip of does nothing (and logs once).
    // play: the clip from time 0 at full weight; every other clip stops at once.
    void play(Name clip);
    // The clip fades in to weight 1 over fadeLength seconds (from time 0 if it was stopped,
    // from where it is if it was playing); every other playing clip fades out over the same
    // time and stops at 0. A fadeLength of 0 or less switches at once. Cross-fading to a clip
    // already fading in or at full weight changes nothing (its fade goes on as started):
    // callers may repeat it every frame, and it costs a lookup.
    void crossFade(Name clip, float fadeLength = 0.3f);
    // Plays `clip` when everything playing now has ended: at once when nothing plays, else
    // (queued behind any others) in the frame step in which the last playing clip stops.
    // A looping clip never ends, so a clip queued behind one waits until it is stopped.
    // play and crossFade leave the queue alone; stop() empties it.
    void playQueued(Name clip);
    // Stops the clip at once (weight 0) and takes it out of the queue.
    void stop(Name clip);
    // Stops every clip at once and empties the queue.
    void stop();
    bool isPlaying() const;
    bool isPlaying(Name clip) const;
    // This object's wrap mode and length of a clip (0 when it has none of that name).
    void setWrapMode(Name clip, WrapMode mode);
    float length(Name clip) const;
    // The weight (0..1) a clip is playing with; 0 when stopped.
    float weight(Name clip) const;
    // Seconds into the clip (0 when stopped).
    float time(Name clip) const;
    // Playback speed of a clip (1 by default; kept across plays): 2 plays it in half its length.
    void setSpeed(Name clip, float speed);
    float speed(Name clip) const;
    // The playing clip with the most weight (what the object is mostly doing); empty when
    // nothing plays.
    Name strongest() const;

private:
    struct State {
        AnimationClipRef clip;
        WrapMode wrap = WrapMode::Once;
        float time = 0;
        float speed = 1;
        float weight = 0;
        float targetWeight = 0;
        float fadeSpeed = 0;  // weight per second towards the target
        bool playing = false;
        Name name;                      // the clip's name, interned for cheap lookups
        bool finished = false;          // a Once clip reached its end this step
        bool bound = false;             // `targets` found since the clip (re)started
        std::vector<ObjectRef> targets;  // per track: the transform it moves, or none
    };
    // What the clips ask of one transform this step.
    struct Pose {
        SceneObject* target;
        Vec3 position{0.0f};
        Quat rotation{1, 0, 0, 0};
        float positionWeight = 0;
        float rotationWeight = 0;
    };
    // The state of that name. The non-const one first brings the states in line with the
    // fields; the const one answers from the states as they are.
    State* find(Name clip);
    const State* find(Name clip) const;
    // As find, warning once per name when there is none.
    State* lookup(Name clip);
    void sync();
    void restart(State& s);
    void playNow(State& s);
    static void halt(State& s);
    static void fadeTo(State& s, float target, float fadeLength);
    void pose();

    std::vector<State> states_;
    std::vector<Name> queue_;
    // The fields the states were made from: a change of either rebuilds them.
    std::vector<AnimationClipRef> madeFrom_;
    AnimationClipRef madeFromClip_;
    std::vector<Name> warned_;
    std::vector<Pose> poses_;  // scratch, kept for its capacity
};

}  // namespace rl
