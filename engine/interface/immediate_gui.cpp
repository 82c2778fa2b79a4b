#include "engine/interface/immediate_gui.h"

namespace rl {

void ImmediateGui::drawTexture(Vec4 rect, std::string_view texture) {
    if (texture.empty()) return;
    draws_.push_back({rect, std::string(texture)});
}

}  // namespace rl
