#pragma once
// Sound through OpenAL Soft, behind the engine's AudioBackend.
#include <memory>
#include <string>

#include "engine/audio.h"

namespace rl {

// The default output device; null, with `why` filled, when there is none (the engine then
// keeps its silent back end).
std::unique_ptr<AudioBackend> makeOpenALBackend(std::string* why);

}  // namespace rl
