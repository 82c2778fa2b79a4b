#pragma once
// What a step cannot go on without: an unset designer template, or a component the object
// must carry. A missing one ends the step with one log line naming the object and what lacks.
#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/content/scene_file.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

inline const rl::Prefab& required(const rl::PrefabRef& prefab, const rl::Component& owner, const char* field) {
    if (!prefab) throw rl::MissingReference(fmt::format("\"{}\": {} is not set", owner.object().name(), field));
    return *prefab;
}

// The component of type T on `on`; `what` names it in the log line.
template <class T> T& requiredComponent(rl::SceneObject& on, const char* what) {
    T* c = on.getComponent<T>();
    if (!c) throw rl::MissingReference(fmt::format("\"{}\" has no {}", on.name(), what));
    return *c;
}
