#pragma once
// Messages and operations reached by name. A component class declares once which of its
// operations can be reached by name; messages and delayed invocations share that table.
#include <string>
#include <variant>

#include "engine/base/name.h"

namespace rl {

// The one optional argument of a message. A whole number arrives as a float where the
// operation takes a float.
using MessageArg = std::variant<std::monostate, int, float, bool, std::string>;

// Whether sending to an object without a receiver for the message is worth a log line.
enum class Receiver { Optional, Required };

std::string describeArg(const MessageArg& arg);

}  // namespace rl
