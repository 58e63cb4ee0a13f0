#pragma once
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>

namespace kobu::platform::sdl {

// SDL's own message box (texts UTF-8), the last resort when ours cannot be drawn. Its X11
// box draws with the X core fonts, which have no Japanese, so its buttons carry the plain
// labels. Closing it counts as Escape, or as the cancelling button where Escape does
// nothing. nullopt when SDL cannot show one either.
std::optional<int> sdl_message_box(SDL_Window* owner, const std::string& text, const std::string& caption,
                                   std::uint32_t type);

}  // namespace kobu::platform::sdl
