#pragma once
// Delayed invocations and timed sequences, run by the frame loop. Everything here is on the
// main thread. Items that fall due in the same frame run in order of due time, then in the
// order they were scheduled; nothing scheduled during a frame runs before the next frame,
// except end-of-frame waits.
#include <cstdint>
#include <vector>

#include "engine/base/name.h"
#include "engine/scene/ref.h"
#include "engine/scene/sequence.h"

namespace rl {

class Component;
class GameClock;

class Scheduler {
public:
    explicit Scheduler(const GameClock& clock) : clock_(clock) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // rate < 0: once.
    void invoke(Component& owner, Name operation, float delay, float rate);
    void cancelInvokes(Component& owner);
    void cancelInvokes(Component& owner, Name operation);
    bool isInvoking(const Component& owner, Name operation) const;

    std::uint32_t start(Component& owner, Sequence sequence);
    void stop(Component& owner, std::uint32_t id);
    // Cuts off every sequence of the component.
    void stopAll(Component& owner);

    // Frame phases.
    void runDue();        // invocations and timed / next-frame sequence steps
    void runEndOfFrame(); // end-of-frame sequence steps

    // Called by SequenceWait.
    void suspend(std::uint32_t id, WaitKind kind, float seconds);

    std::size_t pendingInvocations() const { return invocations_.size(); }
    std::size_t runningSequences() const;

private:
    struct Invocation {
        Handle owner;
        Name operation;
        double due;
        float rate;
        std::uint64_t order;
        std::int64_t scheduledFrame;
        bool cancelled = false;
    };
    struct Record {
        Sequence::Handle handle;
        Handle owner;
        std::uint32_t generation = 0;
        WaitKind kind = WaitKind::NextFrame;
        double due = 0;
        std::uint64_t order = 0;
        std::int64_t scheduledFrame = 0;
        bool active = false;   // slot in use
        bool waiting = false;  // suspended on a wait
        bool running = false;  // inside resume()
        bool cutOff = false;   // cut off while running: destroyed when it next suspends
    };
    struct Due {
        double due;
        std::uint64_t order;
        bool isSequence;
        std::uint32_t index;
    };

    void step(std::uint32_t index);
    void finish(std::uint32_t index);
    void release(std::uint32_t index);
    void runInvocation(std::size_t index);
    bool isDue(WaitKind kind, double due, std::int64_t scheduledFrame) const;

    const GameClock& clock_;
    std::vector<Invocation> invocations_;
    std::vector<Record> records_;
    std::vector<std::uint32_t> freeRecords_;
    std::vector<Due> dueScratch_;
    std::uint64_t order_ = 0;
    bool endOfFrameWaits_ = false;  // some sequence may wait for the end of a frame
};

}  // namespace rl
