#include "screen/picture_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/copy_block.h"

namespace kobu::screen {

DecodedPicture begin_picture(const std::uint8_t* data, std::size_t size) {
  DecodedPicture picture;
  if (!data || size < 8) return picture;
  picture.width = data[4] | (data[5] << 8);
  picture.height = data[6] | (data[7] << 8);
  picture.alpha_plane = static_cast<std::int8_t>(data[2]) == kAlphaDepthCode;
  const std::int64_t total = std::int64_t{picture.width} * picture.height;
  if (total > kMaxPicturePixels) return picture;
  const auto entries = static_cast<std::size_t>(total + kSpareEntries);
  picture.pixels.reset(static_cast<std::uint32_t*>(std::calloc(entries, sizeof(std::uint32_t))));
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
  if (d <= 0) {
    for (std::int64_t j = 0; j < count; ++j) array[dest + j] = array[source + j];
    return;
  }
  std::memcpy(array + dest, array + source, static_cast<std::size_t>(d) * 4);
  for (std::int64_t done = d; done < count;) {
    const std::int64_t n = std::min(done - done % d, count - done);
    std::memcpy(array + dest + done, array + dest, static_cast<std::size_t>(n) * 4);
    done += n;
  }
}

}  // namespace kobu::screen
