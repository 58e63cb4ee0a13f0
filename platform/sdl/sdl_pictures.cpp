#include "platform/sdl/sdl_pictures.h"

#include <limits>

namespace kobu::platform::sdl {

SDL_Surface* surface_of(const ProgramPicture& picture) {
  const long long width = picture.width, height = picture.height;
  if (width <= 0 || height <= 0 || width > std::numeric_limits<int>::max() / 4) return nullptr;
  if (picture.pixels.size() != static_cast<unsigned long long>(width * height)) return nullptr;
  // SDL only reads the pixels: every caller copies them into an icon or a cursor.
  void* pixels = const_cast<std::uint32_t*>(picture.pixels.data());
  return SDL_CreateRGBSurfaceWithFormatFrom(pixels, picture.width, picture.height, 32, picture.width * 4,
                                            SDL_PIXELFORMAT_ARGB8888);
}

}  // namespace kobu::platform::sdl
