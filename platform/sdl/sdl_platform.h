#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/platform_options.h"
#include "platform/sdl/dialog_driver.h"

namespace kobu::platform {

// The platform on a desktop through SDL2 ("sdl"). nullptr, with the reason on stderr, when
// SDL's video cannot start (no display). SDL's offscreen and dummy drivers are taken only
// when SDL_VIDEODRIVER asks for them.
std::unique_ptr<Platform> make_sdl_platform(const PlatformOptions& options);

// Lets `driver` work the launcher and the font selection of an SDL platform in place of
// a user (an empty driver stops that); false when `platform` is not the SDL one.
bool set_sdl_dialog_driver(Platform& platform, sdl::DialogDriver driver);

// The title SDL shows for a window (UTF-8); empty when `platform` is not the SDL one or
// the window does not exist. For checking what reaches the desktop.
std::string sdl_window_title_utf8(Platform& platform, WindowHandle window);

// SDL's id of the window behind a handle; 0 when `platform` is not the SDL one or the
// window does not exist. For giving the window SDL events of a test's own.
std::uint32_t sdl_window_id(Platform& platform, WindowHandle window);

// The cursor SDL shows: the resource number of a picture of the program's, -1 the system
// arrow, -2 the system wait cursor, 0 anything else (SDL's default, or `platform` is not
// the SDL one). For checking what reaches the desktop.
int sdl_shown_cursor(Platform& platform);

}  // namespace kobu::platform
