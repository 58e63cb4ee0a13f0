#pragma once
// An OpenGL 3.3 core context on an SDL window, with the entry points loaded from it. The
// device and each of its textures share it, so a texture released after its device still
// deletes its name in the context that made it.
#include <SDL.h>

#include <memory>

#include "platform/sdl/gl_functions.h"

namespace kobu::platform::sdl {

class GlContext {
 public:
  // Null (the reason on stderr) when the window cannot have such a context.
  static std::shared_ptr<GlContext> create(SDL_Window* window);
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  // False when the window is gone: nothing may be drawn or deleted then.
  bool make_current();
  const GlFunctions& gl() const { return gl_; }
  SDL_Window* window() const { return window_; }
  // Whether the context reported itself lost (a GPU reset).
  bool lost();

 private:
  GlContext(SDL_Window* window, SDL_GLContext context) : window_(window), window_id_(SDL_GetWindowID(window)), context_(context) {}

  SDL_Window* window_;
  Uint32 window_id_;
  SDL_GLContext context_;
  GlFunctions gl_;
};

}  // namespace kobu::platform::sdl
