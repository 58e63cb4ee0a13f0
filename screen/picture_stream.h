#pragma once
// The steps FD and FE decoding share: the header and the pixel array, the coded positions
// and colour differences, and the alpha plane after the pixel codes.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "screen/bit_reader.h"
#include "screen/codec_tables.h"
#include "screen/decoded_picture.h"

namespace kobu::screen {

// Reads the header and allocates the zeroed array; status Refused (no array) when the
// header is cut short, the picture is too large, its size claims more pixels than the
// stream could hold at the codec's best ratio, or the memory cannot be had.
DecodedPicture begin_picture(const std::uint8_t* data, std::size_t size);

// The bytes of the array begin_picture would allocate for the file; nothing when it would
// refuse the picture.
std::optional<std::int64_t> picture_array_bytes(const std::uint8_t* data, std::size_t size);

// A source index: two gamma values give the row distance dy and the column offset dx.
[[gnu::always_inline]] inline std::int64_t read_position(BitReader& in, std::int64_t i, std::int64_t width) {
  const std::uint32_t g1 = in.read_gamma();
  const std::uint32_t g2 = in.read_gamma();
  std::int64_t dy, dx;
  if (g1 & 1) {
    dy = (g1 - 1) / 2;
    dx = std::int64_t{g2} - 2;
  } else {
    dy = g1 / 2 - 1;
    dx = 1 - std::int64_t{g2};
  }
  return i + dx - dy * width;
}

// p plus three coded channel differences, as one 32-bit sum: borrows and carries cross
// the channels, into the top byte too.
[[gnu::always_inline]] inline std::uint32_t apply_delta(BitReader& in, std::uint32_t p) {
  // Short differences, the usual ones, in one look-up; the rest code by code.
  const GammaTables& t = in.tables();
  const std::uint32_t code = in.peek(GammaTables::kDeltaPeekBits);
  if (const std::uint32_t bits = t.delta_bits[code]; bits != 0 && bits <= in.available()) {
    in.skip(bits);
    return p + t.delta_sums[code];
  }
  const auto dr = static_cast<std::uint32_t>(zigzag(in.read_gamma()));
  const auto dg = static_cast<std::uint32_t>(zigzag(in.read_gamma()));
  const auto db = static_cast<std::uint32_t>(zigzag(in.read_gamma()));
  return p + dr * 65536u + dg * 256u + db;
}

// Runs of one alpha value over the top bytes, until they cover the picture. False when the
// stream breaks off or a run passes the spare entries (the runs before it stay).
bool read_alpha_plane(BitReader& in, DecodedPicture& picture);

// Copies `count` entries from `source` to `dest` of the same array one after another, so
// that an overlapping source repeats a pattern; a block copy where they do not overlap.
void copy_entries(std::uint32_t* array, std::int64_t dest, std::int64_t source, std::int64_t count, bool use_mmx);

}  // namespace kobu::screen
