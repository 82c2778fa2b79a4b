#pragma once
// A designer's template that a step cannot go on without: an unset one ends the step with one
// log line naming the object and the field.
#include <fmt/format.h>

#include "engine/component.h"
#include "engine/errors.h"
#include "engine/object.h"
#include "engine/scene_file.h"

inline const rl::Prefab& required(const rl::PrefabRef& prefab, const rl::Component& owner, const char* field) {
    if (!prefab) throw rl::MissingReference(fmt::format("\"{}\": {} is not set", owner.object().name(), field));
    return *prefab;
}
