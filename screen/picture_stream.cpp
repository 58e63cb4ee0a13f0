#include "screen/picture_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/copy_block.h"
#include "screen/picture_capacity.h"

namespace kobu::screen {

std::optional<std::int64_t> picture_array_bytes(const std::uint8_t* data, std::size_t size) {
  if (!data || size < 8) return std::nullopt;
  const std::int64_t total = std::int64_t{data[4] | (data[5] << 8)} * (data[6] | (data[7] << 8));
  if (total > kMaxPicturePixels) return std::nullopt;
  // A header that claims more than the stream could hold is not worth an array.
  const bool alpha_plane = static_cast<std::int8_t>(data[2]) == kAlphaDepthCode;
  if (static_cast<std::int64_t>(kHeaderBytes) + (fewest_stream_bits(total, alpha_plane) + 7) / 8 >
      static_cast<std::int64_t>(size))
    return std::nullopt;
  return (total + kSpareEntries) * 4;
}

DecodedPicture begin_picture(const std::uint8_t* data, std::size_t size) {
  DecodedPicture picture;
  const std::optional<std::int64_t> bytes = picture_array_bytes(data, size);
  if (!bytes) return picture;
  picture.width = data[4] | (data[5] << 8);
  picture.height = data[6] | (data[7] << 8);
  picture.alpha_plane = static_cast<std::int8_t>(data[2]) == kAlphaDepthCode;
  // calloc'd: pages of the array that no pixel reaches stay untouched.
  picture.pixels.reset(static_cast<std::uint32_t*>(std::calloc(static_cast<std::size_t>(*bytes / 4), sizeof(std::uint32_t))));
  if (picture.pixels) picture.status = DecodeStatus::Complete;
  return picture;
}

bool read_alpha_plane(BitReader& in, DecodedPicture& picture) {
  std::uint32_t* a = picture.pixels.get();
  const std::int64_t limit = std::int64_t{picture.width} * picture.height + kSpareEntries;
  std::int64_t j = 0;
  std::int64_t remaining = limit - kSpareEntries;
  do {
    const std::uint32_t alpha = in.read_bits(8) << 24;
    const std::int64_t len = std::int64_t{in.read_gamma()} - 1;
    // Tested before writing: a run may pass the picture's end into the spare entries, but not the
    // array's end.
    if (in.failed() || j + len > limit) return false;
    for (std::int64_t e = j; e < j + len; ++e) a[e] = (a[e] & 0x00FFFFFF) | alpha;
    j += len;
    remaining -= len;
  } while (remaining > 0);
  return true;
}

void copy_entries(std::uint32_t* array, std::int64_t dest, std::int64_t source, std::int64_t count, bool use_mmx) {
  if (source + count <= dest || dest + count <= source) {
    base::copy_block(array + dest, array + source, static_cast<std::size_t>(count) * 4, use_mmx);
    return;
  }
  // A source d entries back repeats its first d entries: once they are in place, each
  // block copy doubles the part done, from what is already there.
  const std::int64_t d = dest - source;
  // The source lies at or after the destination, so going forward reads each entry before it is
  // overwritten.
  if (d <= 0) {
    for (std::int64_t j = 0; j < count; ++j) array[dest + j] = array[source + j];
    return;
  }
  std::memcpy(array + dest, array + source, static_cast<std::size_t>(d) * 4);
  for (std::int64_t done = d; done < count;) {
    // Whole multiples of d keep the pattern in step, and n never exceeds done, so the memcpy
    // ranges cannot overlap. For d = 3 and count = 20 the copies are 3, 3, 6 and 8 entries.
    const std::int64_t n = std::min(done - done % d, count - done);
    std::memcpy(array + dest + done, array + dest, static_cast<std::size_t>(n) * 4);
    done += n;
  }
}

}  // namespace kobu::screen
