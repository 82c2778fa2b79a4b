#pragma once
// Placed on the root of a group of static scenery: once, before its first frame, the visible
// meshes of the whole group are merged into one mesh per material, so the group is drawn as
// one mesh per material instead of part by part. The parts' renderers are switched off;
// everything else about them (colliders, transforms) stays.
//
// A renderer's material is its material asset with its own colour (each renderer draws with
// its own copy), so parts tinted differently stay different.
#include "engine/scene/component.h"

class CombineChildren : public rl::Component {
public:
    bool generateTriangleStrips = true;  // the combine utility's option: reorder for the vertex cache

    void start() override;
};
