#pragma once
// Windows bitmaps of 8, 16, 24 and 32 bits per pixel, stored bottom row first.
//
// Only the size and depth fields of the header are read: the pixel rows always start at
// offset 54 (offset 1078 for 8 bits, after a full 256-entry palette), whatever the header
// says, and 16-bit pixels are always X1R5G5B5. Games rely on those fixed offsets. A bitmap
// stored top row first (negative height), of another depth, or without room for its
// palette draws nothing; rows that lie past the end of a short file are not drawn.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "gfx/frame.h"
#include "gfx/frame_changes.h"
#include "screen/picture_placement.h"

namespace kobu::screen {

inline constexpr std::size_t kBitmapRowsOffset = 54;
inline constexpr std::size_t kBitmapPaletteOffset = 0x36;
inline constexpr std::size_t kBitmap8RowsOffset = 1078;

struct BitmapView {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bits = 0;
  std::int64_t stride = 0;                 // bytes per row, padded to 4
  const std::uint8_t* file = nullptr;
  std::size_t size = 0;
  std::size_t rows_offset = 0;

  // Row r counted from the bottom; null when the file ends before the row does. A row
  // that is only partly in the file reports how many pixels it holds.
  const std::uint8_t* row(std::int64_t r, std::int64_t* pixels_in_file) const;
  // Palette entry i as 0x00RRGGBB (8-bit bitmaps).
  std::uint32_t palette(std::uint8_t i) const;
  // The picture's colour at column c of a row: palette, X1R5G5B5 or BGR with alpha 255,
  // the file's word for 32 bits.
  std::uint32_t colour(const std::uint8_t* row, std::int64_t c) const;
};

// The bitmap the runtime draws from a file that starts with "BM"; nothing for a bitmap it
// does not draw.
std::optional<BitmapView> parse_bitmap(const std::uint8_t* data, std::size_t size);

// Draws a bitmap into an 8-bit or 32-bit frame with its top-left corner at (x, y); the
// pure blue key (0x0000FF) is skipped where the depth rules say so.
void place_bitmap(gfx::Frame& frame, const BitmapView& bitmap, std::int32_t x, std::int32_t y, AlphaModes alpha,
                  gfx::FrameChangeListener* listener);

}  // namespace kobu::screen
