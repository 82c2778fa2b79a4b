#pragma once
// The engine's fault types. Step faults end the current step of a component: the engine
// catches them around every step it runs (start, frame step, invocation, sequence step,
// message), writes one log line naming the object and component, and carries on with the
// next step. A load error is a content fault instead, met before anything is made.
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

// A content fault: a file that cannot be read, parsed or checked. Its line names the file, the
// place within it and the reason ("file: /json/pointer: reason"); nothing of it is loaded.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Checked access into a designer list: `what` names the list in the log line.
template <class List>
auto& checkedAt(List& list, std::ptrdiff_t index, std::string_view what) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        throw ListTooShort(fmt::format("{} has {} entries; place {} was needed", what, list.size(), index));
    return list[static_cast<std::size_t>(index)];
}

}  // namespace rl
