/*
 * Checks the header of a BMP held in memory and draws its pixels, clipped, onto a frame. The
 * BitmapView from parse_bitmap points into the caller's bytes, which must outlive it; place_bitmap
 * asks it for rows and colours. Where the data ends early, the missing pixels leave the frame as
 * it was.
 */
#include "screen/bmp_loader.h"

#include <algorithm>

#include "gfx/pixel_stores.h"

namespace kobu::screen {
namespace {

std::int32_t read_i32(const std::uint8_t* p) {
  // The top byte is widened to unsigned first, so shifting it into the sign bit is well defined.
  return static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24));
}
std::uint32_t read_u16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

constexpr std::uint32_t kBlueKey = 0x000000FF;
bool is_blue_key(std::uint32_t colour) { return (colour & 0x00FFFFFF) == kBlueKey; }

// X1R5G5B5 with each channel moved to the top of its byte.
std::uint32_t from_x1r5g5b5(std::uint32_t w) {
  // The low three bits stay zero, so a full channel of 31 becomes 248.
  return gfx::rgb(((w >> 10) & 31) << 3, ((w >> 5) & 31) << 3, (w & 31) << 3);
}

}  // namespace

const std::uint8_t* BitmapView::row(std::int64_t r, std::int64_t* pixels_in_file) const {
  // Hostile headers give rows far beyond any file: find them without forming the product.
  if (r < 0 || r > static_cast<std::int64_t>(size) / stride) {
    *pixels_in_file = 0;
    return nullptr;
  }
  const std::int64_t start = static_cast<std::int64_t>(rows_offset) + r * stride;
  const std::int64_t left = static_cast<std::int64_t>(size) - start;
  // Only whole pixels count: 10 bytes left at 24 bits hold 3 pixels.
  const std::int64_t bytes_per_pixel = bits / 8;
  *pixels_in_file = left <= 0 ? 0 : std::min<std::int64_t>(width, left / bytes_per_pixel);
  return *pixels_in_file > 0 ? file + start : nullptr;
}

std::uint32_t BitmapView::palette(std::uint8_t i) const {
  // Entries are four bytes in the order blue, green, red; the fourth is not read.
  const std::uint8_t* e = file + kBitmapPaletteOffset + 4 * std::size_t{i};
  return gfx::rgb(e[2], e[1], e[0]);
}

std::uint32_t BitmapView::colour(const std::uint8_t* r, std::int64_t c) const {
  switch (bits) {
    case 8: return 0xFF000000 | palette(r[c]);
    case 16: return 0xFF000000 | from_x1r5g5b5(read_u16(r + 2 * c));
    case 24: return 0xFF000000 | gfx::rgb(r[3 * c + 2], r[3 * c + 1], r[3 * c]);
    // 32-bit pixels keep their own top byte, while the other depths get 0xFF there.
    default: return gfx::load32(r + 4 * c);
  }
}

std::optional<BitmapView> parse_bitmap(const std::uint8_t* data, std::size_t size) {
  if (!data || size < 0x1E || data[0] != 'B' || data[1] != 'M') return std::nullopt;
  BitmapView v;
  v.file = data;
  v.size = size;
  v.width = read_i32(data + 0x12);
  v.height = read_i32(data + 0x16);
  v.bits = static_cast<std::int32_t>(read_u16(data + 0x1C));
  if (v.bits != 8 && v.bits != 16 && v.bits != 24 && v.bits != 32) return std::nullopt;
  // A positive width also keeps the stride above zero, which row() divides by.
  if (v.width <= 0 || v.height <= 0) return std::nullopt;
  v.rows_offset = v.bits == 8 ? kBitmap8RowsOffset : kBitmapRowsOffset;
  if (v.rows_offset > size) return std::nullopt;
  // Rows are padded to four bytes: 5 pixels at 24 bits take 15 bytes and a stride of 16.
  v.stride = ((std::int64_t{v.width} * v.bits + 7) / 8 + 3) & ~std::int64_t{3};
  return v;
}

void place_bitmap(gfx::Frame& frame, const BitmapView& bitmap, std::int32_t x, std::int32_t y, AlphaModes alpha,
                  gfx::FrameChangeListener* listener) {
  if (!gfx::drawable(frame)) return;
  gfx::frame_prepare(frame);
  const Placement p = place(frame, bitmap.width, bitmap.height, x, y);
  if (p.empty()) return;
  const bool into_8 = frame.bits_per_pixel == 8;
  const bool blend_32 = alpha.a != alpha.b;
  for (std::int64_t r = p.y0; r < p.y1; ++r) {
    std::int64_t in_file = 0;
    // The file stores the bottom row first, so picture row 0 is the last one in the file.
    const std::uint8_t* row = bitmap.row(bitmap.height - 1 - r, &in_file);
    const std::int64_t end = std::min(p.x1, in_file);
    // Skips the row rather than stopping: a short file lacks the upper rows, and the lower ones
    // still follow.
    if (!row || end <= p.x0) continue;
    std::uint8_t* d = gfx::pixel_address(frame, x + p.x0, y + r);
    for (std::int64_t c = p.x0; c < end; ++c, d += frame.pixel_step) {
      const std::uint32_t v = bitmap.colour(row, c);
      switch (bitmap.bits) {
        case 8:
          if (into_8) *d = row[c];  // indices as they are, even the key colour's
          else if (!is_blue_key(v)) gfx::store32(d, v);
          break;
        case 16:
          // No key test is needed, as a 5-bit blue reaches only 0xF8.
          gfx::plain_store(frame, d, v);
          break;
        case 24:
          if (!is_blue_key(v)) gfx::plain_store(frame, d, v);
          break;
        default:
          // Blending needs two different alpha modes and a target that is not 8-bit.
          if (!into_8 && blend_32) gfx::put_pixel(frame, d, v);
          else gfx::plain_store(frame, d, v);
          break;
      }
    }
  }
  mark_placement(frame, p, x, y, listener);
}

}  // namespace kobu::screen
