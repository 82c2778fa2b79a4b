/*
 * Queues textures and texts for drawing and answers button presses in the same call that draws the
 * button. Each draw is scaled to screen pixels as it is queued, so a later setScale leaves it
 * alone, and a press is tested against the same scaled rectangle. Skins take their styles from
 * numbered sprite names.
 */
#include "engine/interface/immediate_gui.h"

#include <fmt/format.h>

#include "engine/content/sprites.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/interface/screen.h"

namespace rl {

namespace {

bool contains(Vec4 r, Vec2 p) { return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w; }

// Whether a press began over the screen rectangle this frame. The input layer counts from the
// bottom-left corner, the GUI from the top-left.
bool pressedOver(Vec4 screenRect) {
    if (!Engine::exists()) return false;
    const Input& input = Engine::current().input();
    const auto fromTop = [](Vec2 p) { return Vec2(p.x, static_cast<float>(Screen::height) - p.y); };
    // A locked cursor is the look, not a place on the screen.
    if (input.hasPointer() && input.cursorLock != CursorLock::Locked && input.primaryButtonDown() &&
        contains(screenRect, fromTop(input.pointer())))
        return true;
    for (const Touch& t : input.touches())
        if (t.phase == TouchPhase::Began && contains(screenRect, fromTop(t.position))) return true;
    return false;
}

}  // namespace

GuiSkin GuiSkin::named(std::string_view name) {
    GuiSkin skin{std::string(name), {}};
    if (name.empty() || !Engine::exists()) return skin;
    const SpriteCatalogue& sprites = SpriteCatalogue::forFolder(Engine::current().content().dir());
    // The first missing number ends the list: with custom0, custom1 and custom3 present, the skin
    // gets two styles.
    for (int k = 0;; ++k) {
        std::string sprite = fmt::format("{}.custom{}", name, k);
        if (!sprites.find(sprite)) break;
        skin.customStyles.push_back({std::move(sprite)});
    }
    return skin;
}

void ImmediateGui::drawTexture(Vec4 rect, std::string_view texture) {
    if (texture.empty()) return;
    draws_.push_back({toScreen(rect), std::string(texture)});
}

void ImmediateGui::drawText(Vec2 position, std::string_view text, float fontSize) {
    if (text.empty()) return;
    // Only the corner of the rectangle counts for text. The font follows the vertical scale: size
    // 18 at 1.5 becomes 27.
    draws_.push_back({toScreen({position.x, position.y, 0, 0}), {}, std::string(text), fontSize * scale_.y});
}

bool ImmediateGui::button(Vec4 rect, std::string_view texture, const GuiStyle* style) {
    // The background is queued before the picture. An empty texture queues nothing, yet the button
    // still answers presses.
    if (style) drawTexture(rect, style->background);
    drawTexture(rect, texture);
    return pressedOver(toScreen(rect));
}

}  // namespace rl
