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

class SceneObject;
namespace detail {
// The trace's line for a message sent by name (`how`: "send", "broadcast", "upwards", "call").
void traceMessage(const SceneObject& receiver, Name message, const MessageArg& arg, int receivers, const char* how);
}  // namespace detail

}  // namespace rl
