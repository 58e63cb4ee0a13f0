#pragma once
// The result of decoding an FD or FE picture: its size, whether it carried an alpha plane,
// and the array of 32-bit pixels, row 0 being the bottom row.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace kobu::screen {

enum class DecodeStatus {
  Complete,
  // The stream broke off or referred outside the array: `decoded` pixels are good.
  Corrupt,
  // The header is cut short, or the picture is too large to decode: nothing is drawn.
  Refused,
};

// The largest picture the decoders accept: 8192 × 8192 pixels (256 MiB of array).
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 26;

// The pixel array comes from calloc: a large one is untouched zero pages until decoding
// writes them, so a header that claims 64 M pixels before a stream that breaks off at once
// costs the memory and time of what was decoded, not of clearing 256 MiB first.
struct FreePixels {
  void operator()(std::uint32_t* pixels) const noexcept { std::free(pixels); }
};
using PixelArray = std::unique_ptr<std::uint32_t[], FreePixels>;

struct DecodedPicture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool alpha_plane = false;
  // width × height + 16 entries; entries never decoded are 0.
  PixelArray pixels;
  // Pixels from index 0 that hold decoded values (at most width × height).
  std::int64_t decoded = 0;
  DecodeStatus status = DecodeStatus::Refused;
};

}  // namespace kobu::screen
