#pragma once
// What the FD and FE targets check of a decoder: the promises of a DecodedPicture, that both
// block copies decode the same pixels, and that placing the result stays inside the frames.
#include <cstring>

#include "screen/fd_decoder.h"
#include "screen/fe_decoder.h"
#include "tests/fuzz/fuzz_entry.h"
#include "tests/fuzz/support/target_frames.h"

namespace kobu::fuzz {

using Decoder = screen::DecodedPicture (*)(const std::uint8_t*, std::size_t, const screen::GammaTables&, bool);

inline constexpr std::int64_t kLargestComparedPicture = std::int64_t{1} << 20;

inline void place(const screen::DecodedPicture& picture) {
  TargetFrames frames;
  for (const Landing& l : kLandings) {
    screen::place_decoded(*frames.indexed, picture, l.x, l.y, l.alpha, false, nullptr);
    screen::place_decoded(*frames.true_colour, picture, l.x, l.y, l.alpha, l.alpha.a == 0, nullptr);
  }
}

inline void check_decoder(Decoder decode, const std::uint8_t* data, std::size_t size) {
  static const screen::GammaTables tables;
  const screen::DecodedPicture plain = decode(data, size, tables, false);
  const std::int64_t area = std::int64_t{plain.width} * plain.height;
  if (plain.status == screen::DecodeStatus::Refused) {
    KOBU_FUZZ_EXPECT(!plain.pixels && plain.decoded == 0);
    return;
  }
  KOBU_FUZZ_EXPECT(plain.pixels && plain.width >= 0 && plain.height >= 0);
  KOBU_FUZZ_EXPECT(area <= screen::kMaxPicturePixels);
  KOBU_FUZZ_EXPECT(plain.decoded >= 0 && plain.decoded <= area);
  KOBU_FUZZ_EXPECT(plain.status != screen::DecodeStatus::Complete || plain.decoded == area);

  // The block copies differ in how they move entries, not in how many: a second decode of
  // a large picture would only halve the runs a fuzzer gets.
  if (area > kLargestComparedPicture) {
    place(plain);
    return;
  }
  const screen::DecodedPicture mmx = decode(data, size, tables, true);
  KOBU_FUZZ_EXPECT(mmx.status == plain.status && mmx.decoded == plain.decoded);
  KOBU_FUZZ_EXPECT(mmx.width == plain.width && mmx.height == plain.height && mmx.alpha_plane == plain.alpha_plane);
  KOBU_FUZZ_EXPECT(std::memcmp(mmx.pixels.get(), plain.pixels.get(),
                               static_cast<std::size_t>(plain.decoded) * sizeof(std::uint32_t)) == 0);

  place(plain);
}

}  // namespace kobu::fuzz
