#pragma once
// The loading screen the level select and the in-level menu share: the named scene loads in
// the background while the canvas of "LoadingCanvas" shows and the image of "LoadingImage"
// fills to the load's progress (full at 0.9, when only the switch-over is left) and turns 45
// degrees about its own z axis every frame. The new scene replaces the one that ran the
// sequence, which ends with it.
//
// A scene that cannot be loaded (not in the build order, or not built yet) leaves the player
// where they are, with one log line; a load that fails half-way hides the loading screen again.
#include <string>

#include "engine/scene/sequence.h"

rl::Sequence loadBehindLoadingScreen(std::string scene);
