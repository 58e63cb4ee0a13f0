#include "gfx/frame.h"

#include <cstring>
#include <new>

namespace kobu::gfx {

std::optional<std::int64_t> frame_storage_size(std::int32_t width, std::int32_t height, std::int32_t bits) {
  const std::int32_t depth = bits == 0 ? 32 : bits;
  if (width < 0 || height < 0 || depth < 0) return std::nullopt;
  const std::int64_t b = depth / 8;
  // Rows are allocated padded to 4 bytes but addressed without padding; the padded size is
  // never smaller, so the 32 bytes of slack cover the 16-byte alignment of `pixels`.
  const std::int64_t padded_row = (b * width + 3) & ~std::int64_t{3};
  if (padded_row > kMaxPixelBytes || (padded_row > 0 && height > kMaxPixelBytes / padded_row)) return std::nullopt;
  return padded_row * height + 32;
}

std::unique_ptr<Frame> frame_create(std::int32_t width, std::int32_t height, std::int32_t bits,
                                    std::int32_t mode, bool textures_3d) {
  const std::int32_t depth = bits == 0 ? 32 : bits;
  const std::optional<std::int64_t> storage_size = frame_storage_size(width, height, bits);
  if (!storage_size) return nullptr;
  const auto size = static_cast<std::size_t>(*storage_size);

  auto frame = std::unique_ptr<Frame>(new (std::nothrow) Frame);
  if (!frame) return nullptr;
  frame->storage.reset(new (std::nothrow) std::uint8_t[size]);
  if (!frame->storage) return nullptr;
  // Mode 3 asks for storage left as it comes; it is zeroed all the same, so a frame never
  // shows what the memory held before.
  std::memset(frame->storage.get(), 0, size);
  frame->storage_size = size;
  const auto address = reinterpret_cast<std::uintptr_t>(frame->storage.get());
  frame->pixels = frame->storage.get() + ((16 - address % 16) % 16);
  frame->width = width;
  frame->height = height;
  frame->bits_per_pixel = depth;
  frame->has_alpha = (mode >= 2 && depth == 32) ? 1 : 0;
  frame->texture_mode = (textures_3d && (mode < 2 || depth >= 24)) ? 2 : 0;
  frame->changed = 1;
  frame->pending_loads = 0;
  frame_prepare(*frame);
  return frame;
}

void frame_destroy(std::unique_ptr<Frame> frame, TextureReleaser* releaser) {
  if (!frame) return;
  if (frame->texture && releaser) releaser->release_texture(frame->texture);
  frame->texture = nullptr;
  frame.reset();
}

int frame_prepare(Frame& frame) {
  const std::int32_t b = bytes_per_pixel(frame);
  const std::int64_t row = std::int64_t{frame.width} * b;
  std::uint8_t* const origin = frame.height > 0 ? frame.pixels + (frame.height - 1) * row : frame.pixels;
  const auto step = static_cast<std::int32_t>(-row);
  // A frame's geometry is set when it is made and never changes; later calls (loader
  // threads' among them) find it so and write nothing, so they never race with readers.
  if (frame.row_origin != origin || frame.row_step != step || frame.pixel_step != b) {
    frame.row_origin = origin;
    frame.row_step = step;
    frame.pixel_step = b;
  }
  return 1;
}

}  // namespace kobu::gfx
