/*
 * Claims a table slot for each Referable at construction and recycles it after destruction;
 * following an empty Ref ends in the throw here.
 */
#include "engine/scene/ref.h"

#include <string>

namespace rl {

Referable::Referable() {
    std::uint32_t slot;
    if (!detail::refFreeSlots.empty()) {
        slot = detail::refFreeSlots.back();
        detail::refFreeSlots.pop_back();
    } else {
        // The table starts with one entry, so the first new slot is 1.
        slot = static_cast<std::uint32_t>(detail::refSlots.size());
        detail::refSlots.push_back({});
    }
    detail::refSlots[slot].target = this;
    // A reused slot keeps its raised generation: old handle {5, 0} fails against new {5, 1}.
    handle_ = {slot, detail::refSlots[slot].generation};
}

Referable::~Referable() {
    detail::RefSlot& s = detail::refSlots[handle_.slot];
    s.target = nullptr;
    ++s.generation;  // every Ref to this slot now reads as gone
    detail::refFreeSlots.push_back(handle_.slot);
}

void throwMissing(const char* label, bool wasSet) {
    const char* what = wasSet ? "a reference whose target has been removed was followed" : "an unset reference was followed";
    throw MissingReference(label ? std::string(label) + ": " + what : std::string(what));
}

}  // namespace rl
