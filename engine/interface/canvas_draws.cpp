#include "engine/interface/canvas_draws.h"

#include <algorithm>
#include <cmath>

#include "engine/interface/gui.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

namespace rl {

namespace {

constexpr float kDimmedBrightness = 0.5f, kDimmedOpacity = 0.6f;
constexpr float kPressedBrightness = 0.7f;
constexpr float kPressedInset = 0.04f;       // of the smaller side
constexpr float kHoveredLightening = 0.25f;  // of the way to white
constexpr float kHoveredOutline = 3;         // reference pixels

enum class Look : std::uint8_t { Plain, Dimmed, Pressed, Hovered };

template <class Pressable>
Look lookOf(const Pressable& p) {
    if (!p.interactable) return Look::Dimmed;
    if (p.pressed()) return Look::Pressed;
    return p.hovered() ? Look::Hovered : Look::Plain;
}

Vec4 colourFor(Vec4 c, Look look) {
    switch (look) {
        case Look::Plain: break;
        case Look::Dimmed: return {Vec3(c) * kDimmedBrightness, c.a * kDimmedOpacity};
        case Look::Pressed: return {Vec3(c) * kPressedBrightness, c.a};
        case Look::Hovered: return {glm::mix(Vec3(c), Vec3(1.0f), kHoveredLightening), c.a};
    }
    return c;
}

// The element object's turn about the screen's axis, within half a turn either way.
float turnOf(const Graphic& g) { return deltaAngle(0, g.object().eulerAngles().z) * kDegToRad; }

void addElement(const Graphic& g, const ReferenceLayout& layout, std::vector<CanvasDraw>& out) {
    CanvasDraw d;
    d.colour = g.color;
    d.colour.a = g.drawnAlpha();
    if (!(d.colour.a > 0)) return;
    const Vec2 at = layout.toScreen(g.position);
    Vec2 size = g.size * layout.scale;
    d.pivot = at + size * 0.5f;
    if (const auto* text = dynamic_cast<const Text*>(&g)) {
        if (text->text.empty() || text->fontSize <= 0) return;
        d.kind = CanvasDraw::Kind::Text;
        d.text = text->text;
        d.fontSize = static_cast<float>(text->fontSize) * layout.scale;
        d.centred = text->centred;
        d.rect = {at.x, at.y, size.x, size.y};
        out.push_back(d);
        return;
    }
    if (const auto* raw = dynamic_cast<const RawImage*>(&g); raw && raw->fullScreen) {
        d.kind = raw->texture.empty() ? CanvasDraw::Kind::Rect : CanvasDraw::Kind::Sprite;
        d.text = raw->texture.name;
        d.rect = {0, 0, layout.screen.x, layout.screen.y};
        d.pivot = layout.screen * 0.5f;
        out.push_back(d);
        return;
    }
    d.rotation = turnOf(g);
    if (const auto* image = dynamic_cast<const Image*>(&g)) {
        const float fill = image->drawnFillAmount();
        if (!(fill > 0)) return;
        // Gauges fill from the left.
        size.x *= fill;
        d.fill = fill;
        d.kind = image->sprite.empty() ? CanvasDraw::Kind::Rect : CanvasDraw::Kind::Sprite;
        d.text = image->sprite.name;
    } else if (const auto* raw = dynamic_cast<const RawImage*>(&g)) {
        d.kind = raw->texture.empty() ? CanvasDraw::Kind::Rect : CanvasDraw::Kind::Sprite;
        d.text = raw->texture.name;
    } else if (const auto* button = dynamic_cast<const UIButton*>(&g)) {
        d.kind = CanvasDraw::Kind::Rect;  // its label is a Text on a child
        const Look look = lookOf(*button);
        d.colour = colourFor(d.colour, look);
        if (look == Look::Pressed) {
            // Sunk into the screen under the finger.
            const float inset = kPressedInset * std::min(size.x, size.y);
            d.rect = {at.x + inset, at.y + inset, size.x - 2 * inset, size.y - 2 * inset};
            out.push_back(d);
            return;
        }
        if (look == Look::Hovered) d.outline = kHoveredOutline * layout.scale;
    } else if (const auto* slider = dynamic_cast<const Slider*>(&g)) {
        // Not shrunk when pressed, nor outlined: its value part would no longer meet the finger.
        d.colour = colourFor(d.colour, lookOf(*slider));
        // The track dimmed, then the part up to the value in full colour.
        CanvasDraw track = d;
        track.colour = Vec4(Vec3(d.colour) * 0.4f, d.colour.a);
        track.rect = {at.x, at.y, size.x, size.y};
        out.push_back(track);
        // A handle at the value, lighter than the rest, so it reads as something to drag.
        CanvasDraw handle = d;
        handle.colour = Vec4(glm::mix(Vec3(d.colour), Vec3(1.0f), 0.5f), d.colour.a);
        const float handleWidth = std::min(size.x, std::max(size.y * 0.3f, 8 * layout.scale));
        const float handleAt = std::clamp(at.x + size.x * slider->normalizedValue() - handleWidth * 0.5f, at.x, at.x + size.x - handleWidth);
        handle.rect = {handleAt, at.y, handleWidth, size.y};
        size.x *= slider->normalizedValue();
        d.kind = CanvasDraw::Kind::Rect;
        d.rect = {at.x, at.y, size.x, size.y};
        if (size.x > 0) out.push_back(d);
        out.push_back(handle);
        return;
    } else {
        return;
    }
    d.rect = {at.x, at.y, size.x, size.y};
    out.push_back(d);
}

void addTree(const SceneObject& o, bool canvasRoot, const ReferenceLayout& layout, std::vector<CanvasDraw>& out) {
    if (!o.activeInHierarchy()) return;
    // A canvas further down draws its own elements (or hides them, switched off).
    if (!canvasRoot && o.getComponent<Canvas>()) return;
    for (const auto& c : o.components()) {
        const auto* g = dynamic_cast<const Graphic*>(c.get());
        if (g && g->isActiveAndEnabled()) addElement(*g, layout, out);
    }
    for (const SceneObject* child : o.children()) addTree(*child, false, layout, out);
}

}  // namespace

std::vector<CanvasDraw> collectCanvasDraws(const Scene& scene, const ReferenceLayout& layout) {
    std::vector<CanvasDraw> out;
    scene.forEachObject([&](const SceneObject& o) {
        const Canvas* canvas = o.getComponent<Canvas>();
        if (canvas && canvas->isActiveAndEnabled()) addTree(o, true, layout, out);
    });
    return out;
}

std::array<Vec2, 4> drawnCorners(const CanvasDraw& draw, float inset) {
    const Vec4& r = draw.rect;
    const Vec2 from{r.x + inset, r.y + inset}, to{r.x + r.z - inset, r.y + r.w - inset};
    std::array<Vec2, 4> corners{from, Vec2(to.x, from.y), to, Vec2(from.x, to.y)};
    if (draw.rotation == 0) return corners;
    // The screen counts y downwards, so a counterclockwise turn takes +x towards -y.
    const float c = std::cos(draw.rotation), s = std::sin(draw.rotation);
    for (Vec2& p : corners) {
        const Vec2 d = p - draw.pivot;
        p = draw.pivot + Vec2(d.x * c + d.y * s, -d.x * s + d.y * c);
    }
    return corners;
}

}  // namespace rl
