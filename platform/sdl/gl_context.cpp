#include "platform/sdl/gl_context.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace kobu::platform::sdl {
namespace {

// SDL gives GL contexts only to windows made for OpenGL. The window system makes its windows
// so; for one that is not (no OpenGL when it was made), creating an SDL renderer of the
// "opengl" kind turns the window into one (SDL re-creates it in place, same identity); the
// renderer itself is not kept.
bool make_opengl_window(SDL_Window* window) {
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) != 0) return true;
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) != 0 || std::strcmp(info.name, "opengl") != 0) continue;
    if (SDL_Renderer* renderer = SDL_CreateRenderer(window, i, 0)) SDL_DestroyRenderer(renderer);
    break;
  }
  return (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) != 0;
}

// The context attributes asked for, put back afterwards so that other users of SDL's GL
// (its own renderers) get what they expect.
class ContextAttributes {
 public:
  ContextAttributes() {
    for (std::size_t i = 0; i < kCount; ++i) SDL_GL_GetAttribute(kNames[i], &saved_[i]);
  }
  ~ContextAttributes() {
    for (std::size_t i = 0; i < kCount; ++i) SDL_GL_SetAttribute(kNames[i], saved_[i]);
  }
  void ask(bool robust) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, robust ? SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG : 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION,
                        robust ? SDL_GL_CONTEXT_RESET_LOSE_CONTEXT : SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
  }

 private:
  static constexpr std::size_t kCount = 5;
  static constexpr SDL_GLattr kNames[kCount] = {SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_MAJOR_VERSION,
                                                SDL_GL_CONTEXT_MINOR_VERSION, SDL_GL_CONTEXT_FLAGS,
                                                SDL_GL_CONTEXT_RESET_NOTIFICATION};
  int saved_[kCount] = {};
};

}  // namespace

std::shared_ptr<GlContext> GlContext::create(SDL_Window* window) {
  if (window == nullptr) return nullptr;
  if (!make_opengl_window(window)) {
    std::fprintf(stderr, "no OpenGL window: %s\n", SDL_GetError());
    return nullptr;
  }
  SDL_GLContext context = nullptr;
  {
    ContextAttributes attributes;
    // A robust context tells of GPU resets (the lost device); without one, none is noticed.
    for (const bool robust : {true, false}) {
      attributes.ask(robust);
      context = SDL_GL_CreateContext(window);
      if (context != nullptr) break;
    }
  }
  if (context == nullptr) {
    std::fprintf(stderr, "no OpenGL 3.3 core context: %s\n", SDL_GetError());
    return nullptr;
  }
  std::shared_ptr<GlContext> made(new GlContext(window, context));
  if (!made->make_current() || !made->gl_.load()) return nullptr;
  return made;
}

GlContext::~GlContext() { SDL_GL_DeleteContext(context_); }

bool GlContext::make_current() {
  if (SDL_GetWindowFromID(window_id_) != window_) return false;
  if (SDL_GL_GetCurrentContext() == context_ && SDL_GL_GetCurrentWindow() == window_) return true;
  return SDL_GL_MakeCurrent(window_, context_) == 0;
}

bool GlContext::lost() {
  return gl_.glGetGraphicsResetStatus != nullptr && make_current() && gl_.glGetGraphicsResetStatus() != GL_NO_ERROR;
}

}  // namespace kobu::platform::sdl
