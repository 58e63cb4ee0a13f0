#pragma once
// One off-screen image: 8-bit indexed or 32-bit 0xAARRGGBB pixels, rows stored bottom-up.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "base/memory_budget.h"

namespace kobu::gfx {

// The display back end's texture for a frame. Only the back end knows what it is; frames
// keep it as an opaque handle and give it back through a TextureReleaser.
struct Texture;

class TextureReleaser {
 public:
  virtual ~TextureReleaser() = default;
  virtual void release_texture(Texture* texture) = 0;
};

inline constexpr std::uint32_t kRedMask = 0x00FF0000;
inline constexpr std::uint32_t kGreenMask = 0x0000FF00;
inline constexpr std::uint32_t kBlueMask = 0x000000FF;

// The largest pixel area a frame may have, in bytes: every byte offset inside it, and the
// row step, fit a signed 32-bit number.
inline constexpr std::int64_t kMaxPixelBytes = 0x7FFFFFFF - 64;

struct Frame {
  Frame() = default;
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  std::uint8_t* pixels = nullptr;               // `storage` rounded up to a multiple of 16
  std::unique_ptr<std::uint8_t[]> storage;      // the allocated block
  std::size_t storage_size = 0;                 // its size in bytes
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bits_per_pixel = 32;
  Texture* texture = nullptr;
  std::int32_t texture_width = 0;
  std::int32_t texture_height = 0;
  // 1 when the pixels changed since the back end last uploaded them. Loader threads set it
  // too, so it is atomic.
  std::atomic<std::int32_t> changed{1};
  std::int32_t texture_mode = 0;
  std::array<std::uint32_t, 256> palette{};
  std::uint32_t red_mask = kRedMask;
  std::uint32_t green_mask = kGreenMask;
  std::uint32_t blue_mask = kBlueMask;
  std::int32_t red_shift = 0;
  std::int32_t green_shift = 0;
  std::int32_t blue_shift = 0;
  std::int32_t has_alpha = 0;
  // Image loads still running on this frame in background threads.
  std::atomic<std::int32_t> pending_loads{0};
  std::uint8_t* row_origin = nullptr;  // pixel (0, 0)
  std::int32_t row_step = 0;           // bytes from a row to the row below it
  std::int32_t pixel_step = 0;         // bytes per pixel
  // The storage's share of the memory budget, given back with the frame.
  base::MemoryCharge charge;
};

// Bytes per pixel: bits / 8 (0 for depths below 8).
inline std::int32_t bytes_per_pixel(const Frame& frame) { return frame.bits_per_pixel / 8; }

// The bytes of storage a frame of that size and depth takes (bits 0 meaning 32):
// ((b × width + 3) rounded down to a multiple of 4) × height + 32. Nothing when the size
// or the depth is negative or the pixel area exceeds kMaxPixelBytes.
std::optional<std::int64_t> frame_storage_size(std::int32_t width, std::int32_t height, std::int32_t bits);

// A new frame of `width` × `height` pixels. Bits 0 means 32. Modes 0 and 1 give a frame
// without alpha, 2 and above one whose alpha is meaningful when it is 32-bit.
// `textures_3d` tells whether the display shows frames through 3D textures.
// Storage is ((b × width + 3) rounded down to a multiple of 4) × height + 32 bytes, all
// zero. Null when the size is negative, the pixel area exceeds kMaxPixelBytes, the depth is
// negative, or the memory cannot be had.
std::unique_ptr<Frame> frame_create(std::int32_t width, std::int32_t height, std::int32_t bits,
                                    std::int32_t mode, bool textures_3d);

// Gives the texture back (when there is one and a releaser), then frees pixels and record.
void frame_destroy(std::unique_ptr<Frame> frame, TextureReleaser* releaser);

// Sets row_origin, row_step and pixel_step from the size and depth. Returns 1.
int frame_prepare(Frame& frame);

// Whether (x, y) lies inside the frame.
inline bool inside(const Frame& frame, std::int64_t x, std::int64_t y) {
  return x >= 0 && y >= 0 && x < frame.width && y < frame.height;
}

// Address of pixel (x, y), y = 0 being the top row; null outside the frame. Inline: the
// per-pixel copies call it for every pixel.
inline const std::uint8_t* pixel_address(const Frame& frame, std::int64_t x, std::int64_t y) {
  if (!inside(frame, x, y)) return nullptr;
  return frame.pixels + (x + (frame.height - y - 1) * std::int64_t{frame.width}) * bytes_per_pixel(frame);
}
inline std::uint8_t* pixel_address(Frame& frame, std::int64_t x, std::int64_t y) {
  return const_cast<std::uint8_t*>(pixel_address(static_cast<const Frame&>(frame), x, y));
}

}  // namespace kobu::gfx
