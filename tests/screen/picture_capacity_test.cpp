#include "screen/picture_capacity.h"

#include <gtest/gtest.h>

#include <vector>

#include "screen/fd_decoder.h"
#include "screen/fe_decoder.h"
#include "tests/screen/loader_fixture.h"
#include "tests/screen/stream_builder.h"

namespace kobu::screen {
namespace {

TEST(FewestStreamBits, TheCheapestCodesThatCoverThePixels) {
  struct Case {
    std::int64_t pixels;
    bool alpha;
    std::int64_t bits;
  };
  constexpr std::int64_t kRun = (std::int64_t{1} << 24) - 1;
  const Case kCases[] = {
      {0, false, 0},
      {1, false, 6},             // a one-pixel copy
      {2, false, 7},             // a two-pixel gradient copy
      {3, false, 8},             // a run, 2 + 4 + 2 bits
      {4, false, 10},
      {7, false, 10},
      {8, false, 12},
      {kRun, false, 52},         // the longest run
      {kRun + 1, false, 58},
      {2 * kRun, false, 104},
      {16384 * 16384, false, 16 * 52 + 14},  // 16 longest runs and one of 16 pixels
      {2, true, 7 + 10},         // and an alpha run of up to 2 pixels
      {kRun - 1, true, 52 + 54},
  };
  for (const Case& c : kCases) EXPECT_EQ(fewest_stream_bits(c.pixels, c.alpha), c.bits) << c.pixels << " " << c.alpha;
}

TEST(FewestFileBytes, ByFormat) {
  using testing::bitmap_file;
  using testing::picture_file;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> head;
    PictureSize size;
    std::int64_t bytes;
  };
  const Case kCases[] = {
      {"FE 16384 x 16384", picture_file('E', 24, 16384, 16384, testing::Bits()), {16384, 16384, 24}, 16 + 106},
      {"fd with an alpha plane", picture_file('d', 32, 2, 1, testing::Bits()), {2, 1, 32}, 16 + 3},
      {"24-bit bitmap, 2 x 2", bitmap_file(2, 2, 24, {0, 0, 0, 0}), {2, 2, 24}, 54 + 8 + 6},
      {"8-bit bitmap after its palette", bitmap_file(3, 1, 8, {0, 0, 0}), {3, 1, 8}, 1078 + 3},
      {"bitmap of no rows", bitmap_file(5, 0, 32, {}), {5, 0, 32}, 54},
      {"8P has no decoder", {'8', 'P', 0, 1, 0, 1}, {256, 256, 8}, 0},
      {"FC has no decoder", picture_file('C', 24, 900, 900, testing::Bits()), {900, 900, 24}, 0},
      {"a negative size", bitmap_file(2, -2, 24, {0, 0, 0, 0}), {2, -2, 24}, 0},
  };
  for (const Case& c : kCases) EXPECT_EQ(fewest_file_bytes(c.head.data(), c.head.size(), c.size), c.bytes) << c.what;
}

TEST(FewestFileBytes, AFileOfExactlyTheLongestRunsDecodes) {
  // One literal, then runs of the longest length from the pixel before: what the bound
  // counts for these pixels fits the file, and the decoders take it.
  const GammaTables gamma;
  for (const char letter : {'D', 'E'}) {
    // 256 x 65535 is 2^24 − 256 pixels: the literal and one run of all the others (FD codes
    // a run one longer than it is).
    constexpr std::uint32_t kOthers = 256 * 65535 - 1;
    testing::Bits b;
    b.gamma(letter == 'D' ? 4 : 2).rgb(0x123456);
    b.gamma(3).position(-1, 0).gamma(letter == 'D' ? kOthers + 1 : kOthers);
    const std::vector<std::uint8_t> file = testing::picture_file(letter, 24, 256, 65535, b);
    ASSERT_LE(fewest_file_bytes(file.data(), file.size(), {256, 65535, 24}), static_cast<std::int64_t>(file.size()));
    const DecodedPicture p = letter == 'D' ? decode_fd(file.data(), file.size(), gamma, true)
                                           : decode_fe(file.data(), file.size(), gamma, true);
    EXPECT_EQ(p.status, DecodeStatus::Complete) << letter;
    EXPECT_EQ(p.pixels[256 * 65535 - 1], 0x123456u) << letter;
  }
}

TEST(DecodeRefusal, AHeaderClaimingMoreThanItsStreamGetsNoArray) {
  // 21 bytes of header and stream claiming pictures the decoders would otherwise make an
  // array for: 256 MiB and 64 MiB of it from five bytes.
  const GammaTables gamma;
  for (const std::uint16_t side : {8192, 4096}) {
    const std::vector<std::uint8_t> crafted =
        testing::picture_file('E', 24, side, side, testing::Bits().bits(0, 8).bits(0, 8).bits(0, 8).bits(0, 8).bits(0, 8));
    ASSERT_EQ(crafted.size(), 21u);
    const DecodedPicture p = decode_fe(crafted.data(), crafted.size(), gamma, true);
    EXPECT_EQ(p.status, DecodeStatus::Refused) << side;
    EXPECT_FALSE(p.pixels) << side;
  }
}

}  // namespace
}  // namespace kobu::screen
