/*
 * Lists the buttons and sliders that can be pressed now and finds the one under a point. Each
 * active canvas is walked depth first, an object's own elements before its children's, so later
 * entries lie on top and pressableAt keeps the last hit. menuShowing searches the same list for a
 * button with an operation.
 */
#include "engine/interface/pressables.h"

#include "engine/interface/gui.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

namespace rl {

namespace {

void collect(const SceneObject& o, bool canvasRoot, std::vector<Graphic*>& out) {
    if (!o.activeInHierarchy()) return;
    // A canvas further down answers for what lies under it, in its own turn (as it is drawn).
    if (!canvasRoot && o.getComponent<Canvas>()) return;
    for (const auto& c : o.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled()) {
            if (auto* b = dynamic_cast<UIButton*>(g); b && b->interactable) out.push_back(g);
            if (auto* sl = dynamic_cast<Slider*>(g); sl && sl->interactable) out.push_back(g);
        }
    for (const SceneObject* child : o.children()) collect(*child, false, out);
}

}  // namespace

std::vector<Graphic*> pressableElements(const Scene& scene) {
    std::vector<Graphic*> out;
    scene.forEachObject([&](const SceneObject& o) {
        // A canvas that is switched off is no root here, and collect stops at it from above, so
        // its elements are left out unless a further canvas below it takes them.
        if (const auto* c = o.getComponent<Canvas>(); c && c->isActiveAndEnabled()) collect(o, true, out);
    });
    return out;
}

bool menuShowing(const Scene& scene) {
    for (const Graphic* g : pressableElements(scene))
        if (const auto* b = dynamic_cast<const UIButton*>(g); b && !b->operation.empty()) return true;
    return false;
}

bool elementContains(const Graphic& g, Vec2 at) {
    return at.x >= g.position.x && at.y >= g.position.y && at.x <= g.position.x + g.size.x && at.y <= g.position.y + g.size.y;
}

Graphic* pressableAt(const std::vector<Graphic*>& elements, Vec2 at) {
    Graphic* top = nullptr;
    for (Graphic* g : elements)
        if (elementContains(*g, at)) top = g;
    return top;
}

}  // namespace rl
