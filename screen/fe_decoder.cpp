/*
 * Rebuilds a picture from a bit stream, one operation at a time, into a single array of pixels.
 * Each round reads a rank, looks up the operation that holds it in an adaptive ranking, and writes
 * one or more entries from literal bits, earlier pixels or a gradient. Positions are checked
 * before the array is touched, and the first bad read or position ends the loop. An alpha plane,
 * if present, is read from the same stream after the pixels.
 */
#include "screen/fe_decoder.h"

#include <algorithm>
#include <array>

#include "screen/codec_tables.h"
#include "screen/picture_stream.h"

namespace kobu::screen {

DecodedPicture decode_fe(const std::uint8_t* data, std::size_t size, const GammaTables& tables, bool use_mmx) {
  DecodedPicture picture = begin_picture(data, size);
  if (!picture.pixels) return picture;
  std::uint32_t* a = picture.pixels.get();
  const std::int64_t width = picture.width;
  const std::int64_t total = width * picture.height;
  // Runs may spill past the last pixel into the spare entries, so bounds are tested against this,
  // not total.
  const std::int64_t limit = total + kSpareEntries;
  const auto off = neighbour_offsets(kFeNeighbours, width);
  BitReader in(tables, data + std::min(size, kHeaderBytes), data + size);

  GuardedRanking<kFeOperations> ranking;
  for (std::uint32_t r = 0; r < kFeOperations; ++r) ranking.list[2 + r] = static_cast<std::uint8_t>(r);

  const auto inside = [&](std::int64_t first, std::int64_t count) { return first >= 0 && first + count <= limit; };

  std::int64_t i = 0;
  bool good = true;
  while (good && i < total) {
    const std::uint32_t g = in.read_gamma();
    // Codes start at 2; 0 or 1 wraps to a huge unsigned value and fails the same test.
    if (in.failed() || g - 2 >= kFeOperations) break;
    const std::uint32_t r = g - 2;
    const std::uint32_t op = ranking[r];
    ranking.promote(r);

    if (op == kFeRaw) {
      const std::uint32_t v = in.read_bits(24);
      if ((good = !in.failed())) a[i++] = v;
    } else if (op == kFeRun) {
      const std::int64_t s = read_position(in, i, width);
      const std::int64_t len = in.read_gamma();
      good = !in.failed() && inside(s, len) && inside(i, len);
      if (good) {
        copy_entries(a, i, s, len, use_mmx);
        i += len;
      }
    } else if (op == kFeCopy1) {
      const std::int64_t s = read_position(in, i, width);
      if ((good = !in.failed() && inside(s, 1))) a[i++] = a[s];
    } else if (op < kFeGradient) {
      const std::int64_t from = i + off[op - kFeNeighbour];
      if (!(good = inside(from, 1))) break;
      const std::uint32_t v = apply_delta(in, a[from]);
      if ((good = !in.failed())) a[i++] = v;
    } else if (op < kFeShortGradientCopy) {
      // Operations come in pairs: a distance of 5 from kFeGradient gives neighbour 2 with the base
      // a row away.
      const std::int64_t o = off[(op - kFeGradient) / 2];
      // Left gradients lean on the pixel before, up gradients on the pixel a row down.
      const std::int64_t base = ((op - kFeGradient) & 1) ? i - width : i - 1;
      if (!(good = inside(base, 1) && inside(i + o, 1) && inside(base + o, 1))) break;
      const std::uint32_t v = apply_delta(in, a[base] + a[i + o] - a[base + o]);
      if ((good = !in.failed())) a[i++] = v;
    } else {
      const std::int64_t o = off[op - kFeShortGradientCopy];
      const std::int64_t s = read_position(in, i, width);
      const std::int64_t n = 1 + in.read_bit();
      good = !in.failed() && inside(s, n) && inside(i, n) && inside(s + o, n) && inside(i + o, n);
      if (good) {
        // Ascending order matters: with o = -1 the second pixel reads the first one just written.
        for (std::int64_t j = 0; j < n; ++j) a[i + j] = channel_gradient(a[i + j + o], a[s + j + o], a[s + j]);
        i += n;
      }
    }
  }
  picture.decoded = std::min(i, total);
  // A failed step never advances i, so stopping early always shows here.
  if (i < total) {
    picture.status = DecodeStatus::Corrupt;
    return picture;
  }
  if (picture.alpha_plane && !read_alpha_plane(in, picture)) picture.status = DecodeStatus::Corrupt;
  return picture;
}

}  // namespace kobu::screen
