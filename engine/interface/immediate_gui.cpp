#include "engine/interface/immediate_gui.h"

namespace rl {

void ImmediateGui::drawTexture(Vec4 rect, std::string_view texture) {
    if (texture.empty()) return;
    draws_.push_back({rect, std::string(texture)});
}

void ImmediateGui::drawText(Vec2 position, std::string_view text, float fontSize) {
    if (text.empty()) return;
    draws_.push_back({{position.x, position.y, 0, 0}, {}, std::string(text), fontSize});
}

}  // namespace rl
