#pragma once
// SDL and the libraries under it (X11, OpenGL, ALSA, fontconfig, ImGui: about thirty) cost
// a headless run as much as the rest of its start, and only the desktop uses them: the
// desktop platform is a module of its own (kobu-desktop.so), which the program loads only
// when it chooses the desktop.
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/platform_options.h"

namespace kobu::platform {

// The desktop platform from the module (see make_sdl_platform); nullptr when SDL's video
// cannot start, as said on stderr, or when the module cannot be loaded (`why_not` then says
// why).
std::unique_ptr<Platform> load_sdl_platform(const PlatformOptions& options, std::string& why_not);

// The module's one entry point, by this name and type.
using MakeSdlPlatform = Platform* (*)(const PlatformOptions&);
inline constexpr const char* kDesktopModuleEntryName = "kobu_sdl_platform_create_v1";

}  // namespace kobu::platform
