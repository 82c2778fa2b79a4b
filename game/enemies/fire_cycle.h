#pragma once
// The timetable of a shooter that rests and fires in turn on the game clock: a cycle starts
// once the clock has passed its start, holds fire at once, and comes round again a period
// later; the rest ends when the owner releases it (its "StartEffect", run by name). A plain
// value: it reads no clock and schedules nothing; soldier::startCycle does that for a component.

class FireCycle {
public:
    // What a cycle start found.
    struct Start {
        bool wasResting;  // fire was still held from before: a rest that outlasted its cycle
    };

    // The first cycle starts on the first frame that the clock is past 0.
    constexpr FireCycle(float period, float rest) : period_(period), rest_(rest) {}

    // Moves the first start to game time `time`.
    constexpr void firstStartAt(float time) { nextStart_ = time; }

    // Strictly past: a frame that lands exactly on the start waits for the next one.
    constexpr bool due(float now) const { return now > nextStart_; }

    // Starts a cycle at `now`: the next comes a period later, and fire is held from now on.
    constexpr Start begin(float now) {
        const Start start{.wasResting = held_};
        nextStart_ = now + period_;
        held_ = true;
        return start;
    }

    // The rest's two ends, run by name by the owner ("StopEffect", "StartEffect").
    constexpr void hold() { held_ = true; }
    constexpr void release() { held_ = false; }

    constexpr bool held() const { return held_; }
    constexpr float rest() const { return rest_; }
    constexpr float nextStart() const { return nextStart_; }

private:
    float period_;
    float rest_;
    float nextStart_ = 0;
    bool held_ = false;
};
