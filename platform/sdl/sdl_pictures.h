#pragma once
#include <SDL.h>

#include "platform/window_system.h"

namespace kobu::platform::sdl {

// A surface that shares the picture's pixels (SDL_PIXELFORMAT_ARGB8888), for SDL functions
// that copy what they are given (icons, colour cursors); the picture must outlive it.
// nullptr when the picture is empty or its pixel count does not match its size.
SDL_Surface* surface_of(const ProgramPicture& picture);

}  // namespace kobu::platform::sdl
