#pragma once
// Runs one step of a component and keeps a fault inside it: a StepFault (a missing reference,
// a list too short) or any other exception ends that step with one error line naming the
// object and component. The same fault repeating every frame is logged at debug level after
// its first time, so a broken reference does not flood the log.
#include <exception>
#include <string_view>

namespace rl {

class Component;

void reportFault(const Component* component, std::string_view step, const std::exception& fault);
void reportFault(const Component* component, std::string_view step, std::exception_ptr fault);

namespace detail {
// How many guarded steps are running now, nested. A scene switch asked for between frames
// waits while any runs: the step's own object must outlive it.
inline int stepsRunning = 0;
// The component whose step runs now (innermost), or null between steps: the trace names it
// as the sender of the messages it sends.
inline const Component* runningStep = nullptr;
struct StepScope {
    explicit StepScope(const Component* component) : outer(runningStep) {
        ++stepsRunning;
        runningStep = component;
    }
    ~StepScope() {
        --stepsRunning;
        runningStep = outer;
    }
    const Component* outer;
};
}  // namespace detail

template <class F> bool guarded(const Component* component, std::string_view step, F&& f) {
    try {
        const detail::StepScope running(component);
        f();
        return true;
    } catch (const std::exception& e) {
        reportFault(component, step, e);
        return false;
    }
}

}  // namespace rl
