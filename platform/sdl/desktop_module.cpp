/*
 * Loads the desktop module through find_module_entry and has its entry point make the platform.
 */
#include "platform/sdl/desktop_module.h"

#include "platform/posix/program_module.h"

namespace kobu::platform {

std::unique_ptr<Platform> load_sdl_platform(const PlatformOptions& options, std::string& why_not) {
  std::string reasons;
  const auto make = reinterpret_cast<MakeSdlPlatform>(find_module_entry(
      {KOBU_DESKTOP_MODULE_FROM_BINDIR, KOBU_DESKTOP_MODULE_BUILT}, kDesktopModuleEntryName, reasons));
  if (make == nullptr) {
    why_not = "no desktop platform: " + reasons;
    return nullptr;
  }
  // The entry point gives up ownership, so the pointer is owned from here; a null one leaves
  // why_not untouched.
  return std::unique_ptr<Platform>(make(options));
}

}  // namespace kobu::platform
