#pragma once
// What a finger can press on the retained interface now: the live, interactable buttons and
// sliders under the active canvases, bottom first, so the last one under a point is the one on
// top and takes the touch. The touch events use it, and so do reports and tools that need to
// know where to tap.
#include <vector>

#include "engine/base/math.h"

namespace rl {

class Graphic;
class Scene;

std::vector<Graphic*> pressableElements(const Scene& scene);

// The topmost of `elements` under `at` (reference layout), or nullptr.
Graphic* pressableAt(const std::vector<Graphic*>& elements, Vec2 at);

// Whether a button that does something can be pressed now: a menu or a panel is up, so the
// window frees the mouse to point at it.
bool menuShowing(const Scene& scene);

// Whether `at` (reference layout) lies inside the element's rectangle, edges included.
bool elementContains(const Graphic& element, Vec2 at);

}  // namespace rl
