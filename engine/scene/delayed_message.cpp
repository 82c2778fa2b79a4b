/*
 * Waits the set time in a sequence begun at start, then sends the named operation, so deactivating
 * this object before then cancels the message.
 */
#include "engine/scene/delayed_message.h"

#include "engine/base/log.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"

namespace rl {

void DelayedMessage::start() {
    if (operation.empty()) {
        Log::warn("{}: a delayed message without an operation sends nothing", object().name());
        return;
    }
    startSequence(send());
}

Sequence DelayedMessage::send() {
    co_await (unscaled ? waitUnscaled(seconds) : wait(seconds));
    // Only a target that was never set falls back to this object; one set and since gone gives
    // null.
    SceneObject* to = target.wasSet() ? target.get() : &object();
    if (!to) co_return;  // its target went first
    to->sendMessage(Name(operation), argument.empty() ? MessageArg{} : MessageArg{argument});
}

RL_COMPONENT(DelayedMessage, RL_FIELDS(seconds, target, operation, argument, unscaled), RL_RANGE(seconds, 0, 86400))

}  // namespace rl
