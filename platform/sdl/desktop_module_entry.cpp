// The desktop module's entry point (see desktop_module.h): the only symbol the program
// looks up.
#include <type_traits>

#include "platform/sdl/desktop_module.h"
#include "platform/sdl/sdl_platform.h"

extern "C" __attribute__((visibility("default"))) kobu::platform::Platform* kobu_sdl_platform_create_v1(
    const kobu::platform::PlatformOptions& options) {
  return kobu::platform::make_sdl_platform(options).release();
}

static_assert(std::is_same_v<decltype(&kobu_sdl_platform_create_v1), kobu::platform::MakeSdlPlatform>);
