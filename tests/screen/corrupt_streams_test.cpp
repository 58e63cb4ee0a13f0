// Corrupt FD and FE files: random streams, cut streams and hostile headers. Run under the
// address sanitizer these show that decoding reads nothing outside the file and writes
// nothing outside the pixel array.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "screen/fd_decoder.h"
#include "screen/fe_decoder.h"
#include "screen/picture_capacity.h"
#include "tests/screen/stream_builder.h"

namespace kobu::screen {
namespace {

using testing::Bits;
using testing::picture_file;

using Decoder = DecodedPicture (*)(const std::uint8_t*, std::size_t, const GammaTables&, bool);
struct Format {
  char letter;
  Decoder decode;
};
const Format kFormats[] = {{'D', decode_fd}, {'E', decode_fe}};

TEST(CorruptStreams, RandomStreamsStopInsideTheirBuffers) {
  const GammaTables tables;
  std::mt19937 random(1234);
  for (const Format& f : kFormats) {
    for (int n = 0; n < 3000; ++n) {
      const auto w = static_cast<std::uint16_t>(random() % 40);
      const auto h = static_cast<std::uint16_t>(random() % 40);
      Bits stream;
      const std::size_t bytes = random() % 300;
      for (std::size_t b = 0; b < bytes; ++b) stream.bits(random() & 255, 8);
      const std::vector<std::uint8_t> file = picture_file(f.letter, random() % 2 ? 32 : 24, w, h, stream);
      // A copy of exactly the file's size, so reading past its end is caught.
      const std::vector<std::uint8_t> exact(file.begin(), file.end());
      const DecodedPicture p = f.decode(exact.data(), exact.size(), tables, n % 2 == 0);
      // Only a stream too short for its picture even at the best ratio is refused whole.
      const bool alpha = file[2] == 32;
      if (bytes * 8 < static_cast<std::size_t>(fewest_stream_bits(std::int64_t{w} * h, alpha))) {
        ASSERT_EQ(p.status, DecodeStatus::Refused);
        continue;
      }
      ASSERT_TRUE(p.pixels);
      ASSERT_LE(p.decoded, std::int64_t{w} * h);
      ASSERT_NE(p.status, DecodeStatus::Refused);
    }
  }
}

TEST(CorruptStreams, ACutStreamKeepsThePixelsDecodedBeforeTheCut) {
  // Literals, runs, neighbours: every pixel depends on earlier ones.
  const GammaTables tables;
  for (const Format& f : kFormats) {
    Bits b;
    const std::uint32_t raw = f.letter == 'D' ? 4 : 2;
    for (int i = 0; i < 6; ++i) b.gamma(raw).rgb(0x010101u * (i + 1) * 17);
    // Left neighbours: FD's code 2; in FE the operation climbs from place 3 to place 0.
    const std::uint32_t left_codes[] = {5, 3, 2};
    for (int i = 0; i < 10; ++i) b.gamma(f.letter == 'D' ? 2 : left_codes[std::min(i, 2)]).deltas(i % 3 - 1, 1, -1);
    // A run of 4 from the row below (FE's run_task has been pushed to place 2).
    if (f.letter == 'D') b.gamma(3).position(0, 1).gamma(5);
    else b.gamma(4).position(0, 1).gamma(4);
    const std::vector<std::uint8_t> file = picture_file(f.letter, 24, 4, 5, b);
    const DecodedPicture whole = f.decode(file.data(), file.size(), tables, false);
    ASSERT_EQ(whole.status, DecodeStatus::Complete);
    std::int64_t last = 0;
    for (std::size_t size = 0; size < file.size(); ++size) {
      const std::vector<std::uint8_t> cut(file.begin(), file.begin() + size);
      const DecodedPicture p = f.decode(cut.data(), cut.size(), tables, false);
      // A header alone, or with too few stream bits for 20 pixels even in one run (14),
      // is refused whole.
      if (size < 8 || size < 16 + 2) {
        EXPECT_FALSE(p.pixels) << size;
        EXPECT_EQ(p.status, DecodeStatus::Refused) << size;
        continue;
      }
      EXPECT_EQ(p.status, DecodeStatus::Corrupt) << size;
      EXPECT_GE(p.decoded, last) << size;
      last = p.decoded;
      for (std::int64_t i = 0; i < p.decoded; ++i) ASSERT_EQ(p.pixels[i], whole.pixels[i]) << size << " " << i;
      for (std::int64_t i = p.decoded; i < 20; ++i) ASSERT_EQ(p.pixels[i], 0u) << size << " " << i;
    }
    EXPECT_EQ(last, 16);
  }
}

TEST(CorruptStreams, HugeSizesAreRefusedBeforeAnythingIsAllocated) {
  const GammaTables tables;
  for (const Format& f : kFormats) {
    for (const auto& [w, h] : {std::pair<std::uint16_t, std::uint16_t>{65535, 65535}, {65535, 1025}, {8193, 8193}}) {
      const std::vector<std::uint8_t> file = picture_file(f.letter, 32, w, h, Bits().gamma(2));
      const DecodedPicture p = f.decode(file.data(), file.size(), tables, true);
      EXPECT_EQ(p.status, DecodeStatus::Refused) << w << "x" << h;
      EXPECT_FALSE(p.pixels);
    }
    // Wide but allowed: one literal and a run of the largest length stops at the spare entries.
    const std::vector<std::uint8_t> file = picture_file(
        f.letter, 24, 65535, 1, Bits().gamma(f.letter == 'D' ? 4 : 2).rgb(5).gamma(3).position(-1, 0).gamma((1u << 24) - 1));
    const DecodedPicture p = f.decode(file.data(), file.size(), tables, true);
    EXPECT_EQ(p.status, DecodeStatus::Corrupt);
    EXPECT_EQ(p.decoded, 1);
  }
}

}  // namespace
}  // namespace kobu::screen
