#pragma once
// The screen the game draws to: the window's size in pixels, or a fixed size headless.
namespace rl {

struct Screen {
    static inline int width = 1280;
    static inline int height = 720;
};

}  // namespace rl
