#pragma once
// Synthesised sounds: a clip's recipe (a small JSON object in the sound catalogue) made into
// mono samples, so the game ships no recorded audio.
//
//   {"kind": "shot", "thump": 70, "seed": 3}
//
// "kind" names the sound (default "tone"); every other key is a setting of that kind, with a
// default for each. Two keys apply to every kind: "seed" (a whole number; the same recipe and
// seed always give the same samples, bit for bit) and "gain" (the loudest sample, above 0 and
// at most 1). An unknown kind or key, or a setting of the wrong type or out of its range, is a
// RecipeError that names the place within the recipe.
//
// The kinds: "tone", "beep", "shot", "silenced", "click", "footstep", "loop", "jump", "land",
// "hurt", "reload", "explosion", "music", "whoosh", "impact", "wind", "confirm". The looping
// ones ("footstep", "loop", "music", "wind") are periodic over the clip's length, so they wrap
// without a click. An explosion's rumble always dies away to silence by the clip's end.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/recipe.h"

namespace rl {

// `seconds` × `frequency` samples (rounded, at least one), each within [-1, 1], the loudest
// at the recipe's gain. Throws RecipeError.
std::vector<float> synthesiseSound(const nlohmann::json& recipe, float seconds, int frequency);

// Every kind a recipe may name, in the order above.
const std::vector<std::string_view>& soundKinds();

}  // namespace rl
