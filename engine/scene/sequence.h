#pragma once
// Timed sequences: multi-frame operations written as C++20 coroutines and owned by a
// component. Start one with Component::startSequence; its first step runs inside that call.
//
//   Sequence CXshooter::setreload(float t) {
//       isreloading = true;
//       co_await wait(0.5f * t);   // game clock: stretches with the time scale, stops at 0
//       refillClip();
//       co_await nextFrame();
//   }
//
// A sequence ends when its body returns, or is cut off when its owner's object is
// deactivated or removed (or it is stopped): the remaining steps never run and its locals are
// destroyed at that point. A StepFault thrown by a step ends the sequence with one log line.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace rl {

class Scheduler;

class Sequence {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        std::uint32_t id = 0;
        std::exception_ptr error;

        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    // A sequence that was never started is simply dropped.
    ~Sequence() {
        if (handle_) handle_.destroy();
    }

    Handle release() { return std::exchange(handle_, {}); }

private:
    explicit Sequence(Handle h) : handle_(h) {}
    Handle handle_;
};

enum class WaitKind : std::uint8_t { GameTime, UnscaledTime, NextFrame, EndOfFrame };

// The awaitable behind wait(), waitUnscaled(), nextFrame() and endOfFrame().
struct SequenceWait {
    WaitKind kind;
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes in the first frame, after this one, whose game time has reached now + seconds.
inline SequenceWait wait(float seconds) { return {WaitKind::GameTime, seconds}; }
// The same on the unscaled clock (keeps going at time scale 0).
inline SequenceWait waitUnscaled(float seconds) { return {WaitKind::UnscaledTime, seconds}; }
// Resumes in the next frame, with the invocations, after the frame steps.
inline SequenceWait nextFrame() { return {WaitKind::NextFrame, 0}; }
// Resumes at the end of this frame, after rendering and the GUI.
inline SequenceWait endOfFrame() { return {WaitKind::EndOfFrame, 0}; }

}  // namespace rl
