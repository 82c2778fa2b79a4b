/*
 * Plays clips through one State each in states_: calls such as play and crossFade set times,
 * weights and fade targets, and frame() then moves them on and poses the transforms. Calls that
 * change a clip by name, and frame(), first run sync(), which rebuilds the states when the public
 * clip fields have changed; the const queries read the states as they stand. Within frame() the
 * order is times and fades, then pose(), then halting ended clips, then the queue, so an ending
 * clip still shows its last pose.
 */
#include "engine/animation/clip_animation.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/scene/register.h"

namespace rl {
namespace {

// The keys' value at `t`: held before the first key and after the last, mixed between.
template <class V, class Mix> V sample(const std::vector<std::pair<float, V>>& keys, float t, Mix mix) {
    if (t <= keys.front().first) return keys.front().second;
    if (t >= keys.back().first) return keys.back().second;
    // The first key later than t, so with rising times lo <= t < hi and the division below is
    // never by zero. Keys at 0, 0.5 and 1 with t = 0.6 give lo = 0.5, hi = 1 and a mix of 0.1 /
    // 0.5 = 0.2.
    auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float time, const auto& key) { return time < key.first; });
    if (hi == keys.begin() || hi == keys.end()) return keys.back().second;  // keys out of order
    const auto& lo = *(hi - 1);
    return mix(lo.second, hi->second, (t - lo.first) / (hi->first - lo.first));
}

Vec3 mixPosition(Vec3 a, Vec3 b, float u) { return lerp(a, b, u); }
Quat mixRotation(Quat a, Quat b, float u) { return slerp(a, b, u); }

}  // namespace

// Members are listed by hand, so a new field that should survive spawning must be added here.
// warned_ and poses_ are left out: the copy logs its own warnings, and pose() refills poses_ each
// time.
ClipAnimation::ClipAnimation(const ClipAnimation& other)
    : Component(other),
      clips(other.clips),
      clip(other.clip),
      playAutomatically(other.playAutomatically),
      states_(other.states_),
      queue_(other.queue_),
      madeFrom_(other.madeFrom_),
      madeFromClip_(other.madeFromClip_) {
    // The original's transforms are not the copy's.
    for (State& s : states_) {
        s.bound = false;
        s.targets.clear();
    }
}

// The clip fields are public and can change without a call, so they are compared with those the
// states were made from. A rebuild replaces states_ and invalidates State pointers taken earlier:
// run this before taking one, not after.
void ClipAnimation::sync() {
    if (madeFromClip_ == clip && madeFrom_ == clips) return;
    std::vector<State> made;
    made.reserve(clips.size() + 1);
    auto add = [&](const AnimationClipRef& c) {
        if (!c) return;
        const Name name(c->name);
        for (const State& s : made)
            if (s.name == name) return;
        // A clip kept across the change keeps its state (time, weight, wrap mode).
        for (State& old : states_)
            if (old.clip == c) {
                // Moved with its targets and fade, so a playing clip goes on undisturbed. States
                // not taken over are dropped with the old vector, and their transforms stay as
                // last posed.
                made.push_back(std::move(old));
                return;
            }
        State s;
        s.clip = c;
        s.wrap = c->wrapMode;
        s.name = name;
        made.push_back(std::move(s));
    };
    for (const AnimationClipRef& c : clips) add(c);
    add(clip);
    states_ = std::move(made);
    madeFrom_ = clips;
    madeFromClip_ = clip;
}

ClipAnimation::State* ClipAnimation::find(Name name) {
    sync();
    for (State& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

const ClipAnimation::State* ClipAnimation::find(Name name) const {
    for (const State& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

ClipAnimation::State* ClipAnimation::lookup(Name name) {
    State* s = find(name);
    if (!s && std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
        warned_.push_back(name);
        Log::warn("\"{}\": ClipAnimation has no clip \"{}\"", object().name(), name.str());
    }
    return s;
}

void ClipAnimation::restart(State& s) {
    s.time = 0;
    s.playing = true;
    s.finished = false;
    s.bound = false;  // the rig may have changed since it last played
}

// Wrap mode, speed and the transforms are left alone, so a stopped clip keeps its settings and the
// rig its last pose.
void ClipAnimation::halt(State& s) {
    s.playing = false;
    s.finished = false;
    s.time = 0;
    s.weight = s.targetWeight = s.fadeSpeed = 0;
}

void ClipAnimation::playNow(State& s) {
    for (State& other : states_)
        if (&other != &s) halt(other);
    restart(s);
    s.weight = s.targetWeight = 1;
    s.fadeSpeed = 0;
}

void ClipAnimation::fadeTo(State& s, float target, float fadeLength) {
    s.targetWeight = target;
    if (!(fadeLength > 0) || s.weight == target) {
        s.weight = target;
        s.fadeSpeed = 0;
        if (target == 0) halt(s);
        return;
    }
    // Every fade of one cross-fade ends at the same moment, whatever weight it starts from.
    s.fadeSpeed = std::abs(target - s.weight) / fadeLength;
}

void ClipAnimation::start() {
    if (playAutomatically && clip) play(Name(clip->name));
}

void ClipAnimation::play(Name name) {
    if (State* s = lookup(name)) playNow(*s);
}

void ClipAnimation::crossFade(Name name, float fadeLength) {
    State* s = lookup(name);
    if (!s) return;
    // Already on its way to full weight (or there): the common per-frame repeat.
    if (s->playing && s->targetWeight == 1) return;
    if (!s->playing) {
        restart(*s);
        s->weight = 0;
    }
    fadeTo(*s, 1, fadeLength);
    for (State& other : states_)
        if (&other != s && other.playing) fadeTo(other, 0, fadeLength);
}

void ClipAnimation::playQueued(Name name) {
    State* s = lookup(name);
    if (!s) return;
    // The name is queued rather than a State pointer, since sync() may rebuild states_ before its
    // turn comes. The same name may be queued more than once.
    if (isPlaying()) queue_.push_back(name);
    else playNow(*s);
}

void ClipAnimation::stop(Name name) {
    State* s = lookup(name);
    if (!s) return;
    halt(*s);
    std::erase(queue_, name);
}

void ClipAnimation::stop() {
    for (State& s : states_) halt(s);
    queue_.clear();
}

bool ClipAnimation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const State& s) { return s.playing; });
}

bool ClipAnimation::isPlaying(Name name) const {
    const State* s = find(name);
    return s && s->playing;
}

void ClipAnimation::setWrapMode(Name name, WrapMode mode) {
    if (State* s = lookup(name)) s->wrap = mode;
}

float ClipAnimation::length(Name name) const {
    if (const State* s = find(name)) return s->clip->length;
    // Not played yet, or the fields changed since: the fields answer.
    for (const AnimationClipRef& c : clips)
        if (c && c->name == name.str()) return c->length;
    return clip && clip->name == name.str() ? clip->length : 0;
}

float ClipAnimation::weight(Name name) const {
    const State* s = find(name);
    return s && s->playing ? s->weight : 0;
}

Name ClipAnimation::strongest() const {
    const State* best = nullptr;
    for (const State& s : states_)
        if (s.playing && (!best || s.weight > best->weight)) best = &s;
    return best ? best->name : Name();
}

float ClipAnimation::time(Name name) const {
    const State* s = find(name);
    return s && s->playing ? s->time : 0;
}

void ClipAnimation::setSpeed(Name name, float speed) {
    if (State* s = lookup(name)) s->speed = std::max(speed, 0.0f);  // clips do not run backwards
}

float ClipAnimation::speed(Name name) const {
    const State* s = find(name);
    return s ? s->speed : 1.0f;
}

void ClipAnimation::frame() {
    sync();
    const float dt = gameClock().deltaTime();
    bool any = false;
    for (State& s : states_) {
        if (!s.playing) continue;
        any = true;
        const float length = s.clip->length;
        s.time += dt * s.speed;
        if (s.time >= length) {
            if (s.wrap == WrapMode::Loop) {
                // fmod keeps the overshoot, so the loop does not drift: 2.3 s into a 2 s clip
                // becomes 0.3. A length of 0 would give NaN, hence the test.
                s.time = length > 0 ? std::fmod(s.time, length) : 0;
            } else {
                s.time = std::max(length, 0.0f);
                s.finished = true;
            }
        }
        // min and max stop exactly on the target, which makes the equality test below reliable.
        // From 0.4 to 1 over 0.3 s the speed is 2 per second, so a 0.1 s frame reaches 0.6.
        if (s.fadeSpeed > 0) {
            const float step = s.fadeSpeed * dt;
            s.weight = s.weight < s.targetWeight ? std::min(s.targetWeight, s.weight + step)
                                                 : std::max(s.targetWeight, s.weight - step);
            if (s.weight == s.targetWeight) s.fadeSpeed = 0;
        }
    }
    if (any) {
        pose();
        // After posing: a Once clip shows its last keys, then stops and its transforms hold them.
        for (State& s : states_)
            if (s.playing && (s.finished || (s.weight <= 0 && s.targetWeight <= 0))) halt(s);
    }
    // Comes after the halts above, or a queued clip would start a step late. It is first posed in
    // the next frame(). One name is taken per step, and a name whose clip has since been removed
    // is dropped.
    if (!queue_.empty() && !isPlaying()) {
        const Name next = queue_.front();
        queue_.erase(queue_.begin());
        if (State* s = find(next)) playNow(*s);
    }
}

void ClipAnimation::pose() {
    poses_.clear();
    for (State& s : states_) {
        // Leaving weight 0 out keeps positionWeight == 0 meaning that no clip has set the position
        // yet; rotationWeight works the same way.
        if (!s.playing || !(s.weight > 0)) continue;
        const auto& tracks = s.clip->tracks;
        if (!s.bound) {
            s.targets.assign(tracks.size(), ObjectRef());
            for (std::size_t i = 0; i < tracks.size(); ++i) s.targets[i] = object().findChild(tracks[i].path);
            s.bound = true;
        }
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            SceneObject* target = s.targets[i].get();
            if (!target) continue;  // no such transform on this rig, or it has been removed
            const AnimationClip::Track& track = tracks[i];
            auto at = std::find_if(poses_.begin(), poses_.end(), [&](const Pose& p) { return p.target == target; });
            if (at == poses_.end()) at = poses_.insert(poses_.end(), Pose{target});
            // Running weighted averages: each clip pulls the pose by its share of the weight so far.
            if (!track.positions.empty()) {
                const Vec3 p = sample(track.positions, s.time, mixPosition);
                const bool first = at->positionWeight == 0;
                at->positionWeight += s.weight;
                // With weights 0.2 and then 0.6, the first clip sets the pose to a and the second
                // mixes by 0.6 / 0.8 = 0.75, giving 0.25 a + 0.75 b, the normalised average.
                at->position = first ? p : lerp(at->position, p, s.weight / at->positionWeight);
            }
            if (!track.rotations.empty()) {
                const Quat q = sample(track.rotations, s.time, mixRotation);
                const bool first = at->rotationWeight == 0;
                at->rotationWeight += s.weight;
                at->rotation = first ? q : slerp(at->rotation, q, s.weight / at->rotationWeight);
            }
        }
    }
    // Written once all clips are blended. Position and rotation carry separate weights, so a
    // transform with only rotation keys keeps its position.
    for (const Pose& p : poses_) {
        if (p.positionWeight > 0) p.target->setLocalPosition(p.position);
        if (p.rotationWeight > 0) p.target->setLocalRotation(p.rotation);
    }
}

RL_COMPONENT(ClipAnimation, RL_FIELDS(clips, clip, playAutomatically))

}  // namespace rl
