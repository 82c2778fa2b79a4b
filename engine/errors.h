#pragma once
// Faults that end the current step of a component. The engine catches them around every
// step it runs (start, frame step, invocation, sequence step, message), writes one log line
// naming the object and component, and carries on with the next step.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace rl {

class StepFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An unset reference, or one whose target has been removed, was followed.
class MissingReference : public StepFault {
public:
    using StepFault::StepFault;
};

// A designer list is too short for the place a step needs.
class ListTooShort : public StepFault {
public:
    using StepFault::StepFault;
};

// Checked access into a designer list: `what` names the list in the log line.
template <class List>
auto& checkedAt(List& list, std::ptrdiff_t index, std::string_view what) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        throw ListTooShort(fmt::format("{} has {} entries; place {} was needed", what, list.size(), index));
    return list[static_cast<std::size_t>(index)];
}

}  // namespace rl
