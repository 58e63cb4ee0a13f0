#include "screen/screen_record.h"

namespace kobu::screen {

bool screen_size_allowed(std::int32_t width, std::int32_t height) {
  // No side longer, nor more pixels, than the display surfaces take: a screen they cannot
  // show is refused before the window is made for it (a width of 0 with a height of two
  // billion would otherwise have every row of its window blackened).
  if (width < 0 || height < 0 || width > kMaxScreenSide || height > kMaxScreenSide) return false;
  return std::int64_t{width} * height <= kMaxScreenPixels;
}

void free_screen_pixels(gfx::Frame& picture) {
  picture.storage.reset();
  picture.storage_size = 0;
  picture.pixels = nullptr;
  picture.row_origin = nullptr;
}

bool shape_screen_picture(gfx::Frame& picture, std::int32_t width, std::int32_t height, bool with_pixels) {
  if (!screen_size_allowed(width, height)) return false;
  const bool same_size = picture.width == width && picture.height == height;
  picture.bits_per_pixel = 32;
  picture.has_alpha = 0;
  if (!with_pixels) {
    free_screen_pixels(picture);
  } else if (!picture.pixels || !same_size) {
    // Storage as a frame has it: the frame library's allocation, taken over.
    std::unique_ptr<gfx::Frame> made = gfx::frame_create(width, height, 32, 0, false);
    if (!made) return false;
    picture.storage = std::move(made->storage);
    picture.storage_size = made->storage_size;
    picture.pixels = made->pixels;
  }
  picture.width = width;
  picture.height = height;
  if (picture.pixels) gfx::frame_prepare(picture);
  return true;
}

}  // namespace kobu::screen
