/*
 * Looks up the main camera by tag and registers three component types with their listed fields.
 */
#include "engine/render.h"

#include "engine/engine.h"
#include "engine/register.h"

namespace rl {

Camera* Camera::main() {
    if (!Engine::exists()) return nullptr;
    static const Name kMainCamera("MainCamera");
    Camera* found = nullptr;
    // Through the tag index: the game asks every frame.
    activeScene().forEachWithTag(kMainCamera, [&](SceneObject& o) {
        // The visitor can't stop the walk, so once a camera is found the remaining objects return
        // at once: the first usable one visited wins.
        if (found) return;
        for (const auto& c : o.components())
            if (auto* camera = dynamic_cast<Camera*>(c.get()); camera && camera->isActiveAndEnabled()) {
                found = camera;
                return;
            }
    });
    return found;
}

RL_COMPONENT(Camera, RL_FIELDS(fieldOfView, nearClip, farClip, depth))
RL_COMPONENT(Light, RL_FIELDS(color, intensity, range))
RL_COMPONENT(MeshRenderer, RL_FIELDS(mesh, material, color))

}  // namespace rl
