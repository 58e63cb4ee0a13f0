#pragma once
// What the web page tells the player about the runtime itself (not the game): a part the
// browser's build does not have yet.

namespace kobu::platform::sdl {

enum class PageNotice { NoMovies };

// Shows the notice on the page (its function kobuNotice, which shows each one once).
void tell_page(PageNotice notice);

}  // namespace kobu::platform::sdl
