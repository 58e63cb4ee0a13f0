/*
 * Rebuilds an FD picture from one bit stream. Each gamma code selects an operation that appends
 * entries at position i, read from the stream or built from other entries of the array. Any failed
 * read or range check ends the loop with i short of total, which marks the picture corrupt.
 */
#include "screen/fd_decoder.h"

#include <algorithm>

#include "screen/codec_tables.h"
#include "screen/picture_stream.h"

namespace kobu::screen {

DecodedPicture decode_fd(const std::uint8_t* data, std::size_t size, const GammaTables& tables, bool use_mmx) {
  DecodedPicture picture = begin_picture(data, size);
  if (!picture.pixels) return picture;
  std::uint32_t* a = picture.pixels.get();
  const std::int64_t width = picture.width;
  const std::int64_t total = width * picture.height;
  // A run may end past the last pixel, in the spare entries, so ranges are checked against this
  // larger limit and the decoded count is cut back to total.
  const std::int64_t limit = total + kSpareEntries;
  const auto off = neighbour_offsets(kFdNeighbours, width);
  BitReader in(tables, data + std::min(size, kHeaderBytes), data + size);

  // Whether entries first .. first + count − 1 lie inside the array.
  const auto inside = [&](std::int64_t first, std::int64_t count) { return first >= 0 && first + count <= limit; };

  std::int64_t i = 0;
  bool good = true;
  while (good && i < total) {
    const std::uint32_t g = in.read_gamma();
    if (in.failed() || g > kFdLastCode) break;
    const FdOperation op = fd_operation(g);
    switch (op.kind) {
      case FdKind::Raw: {
        const std::uint32_t v = in.read_bits(24);
        if ((good = !in.failed())) a[i++] = v;
        break;
      }
      case FdKind::Neighbour: {
        const std::int64_t from = i + off[op.k];
        // An offset of −100 at i = 5 gives −95, outside the array, and ends decoding.
        if (!(good = inside(from, 1))) break;
        const std::uint32_t v = apply_delta(in, a[from]);
        if ((good = !in.failed())) a[i++] = v;
        break;
      }
      case FdKind::Run: {
        const std::int64_t s = read_position(in, i, width);
        const std::int64_t len = std::int64_t{in.read_gamma()} - 1;
        good = !in.failed() && inside(s, len) && inside(i, len);
        if (!good) break;
        copy_entries(a, i, s, len, use_mmx);
        i += len;
        break;
      }
      case FdKind::GradientRun: {
        const std::int64_t s = read_position(in, i, width);
        const std::int64_t len = std::int64_t{in.read_gamma()} - 1;
        const std::int64_t o = off[op.k];
        good = !in.failed() && inside(s, len) && inside(i, len) && inside(s + o, len) && inside(i + o, len);
        if (!good) break;
        // Plain 32-bit arithmetic on whole entries: 0x102030 + 0x202020 − 0x101010 gives 0x203040.
        // j must count upwards, because with a short negative offset a[i + j + o] is an entry this
        // same loop has just written.
        for (std::int64_t j = 0; j < len; ++j) a[i + j] = a[s + j] + a[i + j + o] - a[s + j + o];
        i += len;
        break;
      }
    }
  }
  picture.decoded = std::min(i, total);
  if (i < total) {
    picture.status = DecodeStatus::Corrupt;
    return picture;
  }
  // The alpha plane continues in the same reader, so it can be read only after all the colours.
  if (picture.alpha_plane && !read_alpha_plane(in, picture)) picture.status = DecodeStatus::Corrupt;
  return picture;
}

}  // namespace kobu::screen
