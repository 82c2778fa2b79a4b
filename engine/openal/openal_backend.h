#pragma once
// Sound through OpenAL Soft, behind the engine's AudioBackend.
#include <memory>
#include <string>
#include <vector>

#include "engine/sound/audio.h"

namespace rl {

// The default output device; null, with `why` filled, when there is none (the engine then
// keeps its silent back end).
std::unique_ptr<AudioBackend> makeOpenALBackend(std::string* why);

// A device that mixes into memory instead of a sound card, at `frequency` frames per second,
// so what a listener would hear can be measured. Null, with `why` filled, when the OpenAL
// library cannot render that way.
std::unique_ptr<AudioBackend> makeOpenALLoopbackBackend(int frequency, std::string* why);
// The next `frames` stereo frames of a loopback back end (left, right, left, ...); empty for
// any other back end.
std::vector<float> renderOpenALLoopback(AudioBackend& backend, int frames);

}  // namespace rl
