/*
 * Steps the given components once each, in span order.
 */
#include "bench/floor.h"

namespace rlbench {

void frameAll(std::span<rl::Component* const> components) {
    // Every pointer must be non-null and alive.
    for (rl::Component* c : components) c->frame();
}

}  // namespace rlbench
