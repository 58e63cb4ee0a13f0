#pragma once
// Encoding and decoding pictures for the kobu-img tests.
#include <cstdint>
#include <random>
#include <vector>

#include "screen/fd_decoder.h"
#include "screen/fe_decoder.h"
#include "tools/img/picture.h"

namespace kobu::tools::testing {

// The picture a file decodes to, top row first, and how decoding ended.
struct Decoded {
  Picture picture;
  screen::DecodeStatus status = screen::DecodeStatus::Refused;
};

inline Decoded decode_file(const std::vector<std::uint8_t>& file) {
  static const screen::GammaTables gamma;
  const bool fd = (file[1] & 0x5F) == 'D';
  const screen::DecodedPicture d = fd ? screen::decode_fd(file.data(), file.size(), gamma, true)
                                      : screen::decode_fe(file.data(), file.size(), gamma, false);
  Decoded out;
  out.status = d.status;
  out.picture.width = d.width;
  out.picture.height = d.height;
  out.picture.has_alpha = d.alpha_plane;
  for (std::int32_t y = 0; y < d.height; ++y)
    for (std::int32_t x = 0; x < d.width; ++x)
      out.picture.pixels.push_back(d.pixels[std::size_t(d.height - 1 - y) * d.width + x]);
  return out;
}

// What the decoder must give back: the colours with top byte 0, or with the alpha plane
// the whole values.
inline Picture expected_decoding(Picture p, bool alpha_plane) {
  if (!alpha_plane)
    for (std::uint32_t& v : p.pixels) v &= 0x00FFFFFF;
  p.has_alpha = alpha_plane;
  return p;
}

inline Picture make_picture(std::int32_t w, std::int32_t h, auto colour) {
  Picture p;
  p.width = w;
  p.height = h;
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) p.pixels.push_back(colour(x, y));
  return p;
}

}  // namespace kobu::tools::testing
