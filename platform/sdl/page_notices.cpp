/*
 * Passes a notice to the page's script on the browser's main thread, without waiting for it.
 */
#include "platform/sdl/page_notices.h"

#include <emscripten.h>

namespace kobu::platform::sdl {

void tell_page(PageNotice notice) {
  switch (notice) {
    case PageNotice::NoMovies:
      MAIN_THREAD_ASYNC_EM_ASM({ if (Module.kobuNotice) Module.kobuNotice("movies"); });
      return;
  }
}

}  // namespace kobu::platform::sdl
