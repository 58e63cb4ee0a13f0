#pragma once
// What a window shows before the program has drawn into it, and wherever it has not: black,
// filled in by the window system itself, so that a window that is busy, or waiting behind a
// message box, never shows what was on the screen under it. Where the window system keeps
// no background (drivers without a desktop), nothing changes.
#include <SDL.h>

namespace kobu::platform::sdl {

void give_black_background(SDL_Window* window);

}  // namespace kobu::platform::sdl
