/*
 * Fills the function table from the context that is current, going through the whole list even
 * after a failure so that one run reports each missing name.
 */
#include "platform/sdl/gl_functions.h"

#include <SDL.h>

#include <cstdio>
#include <initializer_list>

namespace kobu::platform::sdl {

bool GlFunctions::load() {
  bool complete = true;
#define KOBU_GL_LOAD(type, name)                                             \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));               \
  if (name == nullptr) {                                                     \
    std::fprintf(stderr, "OpenGL entry point %s is missing\n", #name);       \
    complete = false;                                                        \
  }
  KOBU_GL_FUNCTIONS(KOBU_GL_LOAD)
#undef KOBU_GL_LOAD
  for (const char* name : {"glGetGraphicsResetStatus", "glGetGraphicsResetStatusARB", "glGetGraphicsResetStatusKHR"}) {
    // Core and extension spellings of one function; the first found is kept, and finding none does
    // not make load() fail.
    glGetGraphicsResetStatus = reinterpret_cast<PFNGLGETGRAPHICSRESETSTATUSPROC>(SDL_GL_GetProcAddress(name));
    if (glGetGraphicsResetStatus != nullptr) break;
  }
  return complete;
}

}  // namespace kobu::platform::sdl
