#pragma once
// The game in a window: real frame times, sound on the default device, the renderer and
// both GUIs, keyboard, mouse, gamepad and touch.
#include "app/headless.h"

// Runs until the window closes, the game quits or --frames / --seconds run out. Throws
// rl::WindowError when no window can be opened (the caller falls back to the headless demo).
int runWindowed(const RunOptions& options);
