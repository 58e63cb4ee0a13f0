/*
 * Feeds hand-written bit streams to the FE picture decoder and compares the pixels that come out.
 * A test strings codes together in a Bits object, picture_file turns it into a file, and decode()
 * runs decode_fe and copies the result into a vector. A code names a place in a ranking list, and
 * using it moves that operation up, so the number that selects an operation depends on the codes
 * before it. The promote and channel_gradient tests check those helpers without a stream.
 */
#include "screen/fe_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "screen/codec_tables.h"
#include "tests/screen/stream_builder.h"

namespace kobu::screen {
namespace {

using testing::Bits;
using testing::picture_file;

struct Decoded {
  DecodeStatus status;
  std::int64_t decoded;
  std::vector<std::uint32_t> pixels;
};

Decoded decode(const std::vector<std::uint8_t>& file) {
  static const GammaTables tables;
  const DecodedPicture p = decode_fe(file.data(), file.size(), tables, false);
  Decoded d{p.status, p.decoded, {}};
  // Copies just width × height entries, so the spare ones a run may spill into stay out of the
  // comparison. The product is formed in 64 bits, and a result without an array gives an empty
  // vector.
  if (p.pixels) d.pixels.assign(p.pixels.get(), p.pixels.get() + std::int64_t{p.width} * p.height);
  return d;
}

// Codes of a fresh ranking list: the gamma value is the place plus 2.
constexpr std::uint32_t kRawFirst = 2;

TEST(DecodeFe, RunTaskClimbsAboveRawAndStaysFirst) {
  Bits b;
  b.gamma(2).rgb(0xA);                        // place 0: Raw
  b.gamma(3).position(-1, 0).gamma(2);        // place 1: run_task (length 2), swapped with Raw
  b.gamma(2).position(-1, 0).gamma(2);        // place 0 is now run_task
  b.gamma(3).rgb(0xB);                        // place 1 is Raw, which swaps back
  b.gamma(2).rgb(0xC);                        // Raw again
  // Seven pixels are done by now (1 + 2 + 2 + 1 + 1), so a run of length 2 ends one entry past the
  // eighth and last. The status must still be Complete.
  b.gamma(3).position(-1, 0).gamma(2);        // the last run ends in the spare entries
  const Decoded d = decode(picture_file('E', 24, 8, 1, b));
  EXPECT_EQ(d.status, DecodeStatus::Complete);
  EXPECT_EQ(d.pixels, (std::vector<std::uint32_t>{0xA, 0xA, 0xA, 0xA, 0xA, 0xB, 0xC, 0xC}));
}

TEST(DecodeFe, AnOperationClimbsTwoPlacesEachTimeItIsUsed) {
  Bits b;
  b.gamma(kRawFirst).rgb(0x100);
  // The difference adds 1 to the pixel on the left, 0x100 giving 0x101. Climbing from place 3 to
  // place 1 is why the next code for the same operation is 3 and not 5.
  b.gamma(5).deltas(0, 0, 1);  // place 3: Neighbour left, now at place 1
  b.gamma(3).deltas(0, 0, 1);  // place 1: the same, now at place 0
  b.gamma(2).deltas(0, 0, 1);
  const Decoded d = decode(picture_file('E', 24, 4, 1, b));
  EXPECT_EQ(d.pixels, (std::vector<std::uint32_t>{0x100, 0x101, 0x102, 0x103}));
}

TEST(Promote, MovesAnEntryTwoPlacesUp) {
  std::vector<int> r = {0, 1, 2, 3, 4, 5};
  promote(r, 0);
  EXPECT_EQ(r, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  promote(r, 1);
  EXPECT_EQ(r, (std::vector<int>{1, 0, 2, 3, 4, 5}));
  // The 4 goes to place 2, while the 2 and 3 that stood there slide one place down. With fewer
  // than two places above it, an entry stops at the front, as the promotion of place 1 shows.
  promote(r, 4);
  EXPECT_EQ(r, (std::vector<int>{1, 0, 4, 2, 3, 5}));
}

// The decoder's list with spare places in front promotes as the plain list does, for every
// place at the front and random places after, the spares never showing.
TEST(Promote, GuardedListKeepsThePlainOrder) {
  std::vector<std::uint8_t> plain(kFeOperations);
  GuardedRanking<kFeOperations> guarded;
  // The real list starts at index 2 of the guarded one, and guarded[k] counts from there.
  for (std::uint32_t r = 0; r < kFeOperations; ++r) plain[r] = guarded.list[2 + r] = static_cast<std::uint8_t>(r);
  // A fixed seed repeats the same steps on each run, so a reported step can be reached again.
  std::mt19937 rng(9);
  for (int step = 0; step < 5000; ++step) {
    const auto r = static_cast<std::uint32_t>(step < 6 ? step % 3 : static_cast<int>(rng() % kFeOperations));
    promote(plain, r);
    guarded.promote(r);
    for (std::uint32_t k = 0; k < kFeOperations; ++k)
      ASSERT_EQ(guarded[k], plain[k]) << "step " << step << " place " << k;
  }
}

// A 9-wide picture whose first 81 pixels are raw values.
Bits raw_grid() {
  Bits b;
  // Raw sits at place 0 and promoting place 0 changes nothing, so the list is still fresh after 81
  // codes and the tests can derive a code from its starting place. The values differ from pixel to
  // pixel and leave the top byte zero.
  for (int i = 0; i < 81; ++i) b.gamma(kRawFirst).rgb(static_cast<std::uint32_t>(i) * 0x10203 + 7);
  return b;
}
std::uint32_t raw_value(std::int64_t i) { return static_cast<std::uint32_t>(i) * 0x10203 + 7; }
// Added as one number, not channel by channel: the −2 in green borrows from red, so the sum is
// 0xFE03.
constexpr std::uint32_t kDelta = 0x010000 - 0x200 + 3;  // the differences (1, −2, 3)

struct Neighbourhood {
  std::int32_t k, dx, dy;
};
const Neighbourhood kSomeNeighbours[] = {
    {0, -1, 0},  {1, 0, -1},  {2, 1, -1},  {3, -1, -1}, {4, -2, 0},  {5, -2, -1}, {11, 2, -1},
    {12, -3, 0}, {15, -3, -3}, {21, 3, -3}, {23, 3, -1}, {24, -4, 0}, {28, -4, -4}, {36, 4, -4},
    {39, 4, -1},
};

TEST(DecodeFe, NeighbourCodes) {
  for (const Neighbourhood& n : kSomeNeighbours) {
    Bits b = raw_grid();
    // The neighbours start at place 3, hence 5 + k. Pixel 81 opens row 9, and offsets work on the
    // array index, so k 0 reads index 80, the end of the row before.
    b.gamma(5 + n.k).deltas(1, -2, 3);
    const Decoded d = decode(picture_file('E', 24, 9, 10, b));
    ASSERT_EQ(d.decoded, 82) << n.k;
    EXPECT_EQ(d.pixels[81], raw_value(81 + n.dy * 9 + n.dx) + kDelta) << "k " << n.k;
  }
}

TEST(DecodeFe, LeftAndUpGradients) {
  for (const Neighbourhood& n : kSomeNeighbours) {
    for (const bool up : {false, true}) {
      Bits b = raw_grid();
      // Left and up alternate from place 43 on: k 4 has code 53 for left and 54 for up.
      b.gamma(45 + 2 * n.k + (up ? 1 : 0)).deltas(1, -2, 3);
      const Decoded d = decode(picture_file('E', 24, 9, 10, b));
      ASSERT_EQ(d.decoded, 82) << n.k;
      const std::int64_t base = up ? 81 - 9 : 80;
      const std::int64_t off = n.dy * 9 + n.dx;
      // For k 1 and left this is raw(80) + raw(72) − raw(71) + kDelta: the base, plus the step
      // from the base's neighbour to the pixel's own.
      EXPECT_EQ(d.pixels[81], raw_value(base) + raw_value(81 + off) - raw_value(base + off) + kDelta)
          << (up ? "up " : "left ") << n.k;
    }
  }
}

TEST(ChannelGradient, MasksOfTheStoredPictures) {
  struct Case {
    std::uint32_t p, q, s, result;
  };
  // Each channel is p − q + s; red in the first row is 0x10 − 0x01 + 0x05 = 0x14. A borrow out of
  // blue reaches red, but one out of green is dropped, as the third row shows.
  const Case kCases[] = {
      {0x00102030, 0x00010203, 0x00050505, 0x00142332},
      // A negative blue sum lowers red by one; green stays exact modulo 256.
      {0x00100005, 0x00000010, 0x00200003, 0x002F00F8},
      {0x00000000, 0x00000100, 0x00000000, 0x0000FF00},
      // Top bytes do not survive.
      {0xFF102030, 0x00000000, 0xEE000000, 0x00102030},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(channel_gradient(c.p, c.q, c.s), c.result) << std::hex << c.p << " " << c.q << " " << c.s;
}

TEST(DecodeFe, ShortGradientCopiesOneOrTwoPixels) {
  for (const Neighbourhood& n : kSomeNeighbours) {
    for (const std::uint32_t two : {0u, 1u}) {
      Bits b = raw_grid();
      // These operations start at place 123. The source is index 81 − 9 + 2 = 74, and a final bit
      // of 1 asks for a second pixel, from 75.
      b.gamma(125 + n.k).position(2, 1).bits(two, 1);  // source: a row down, two to the right
      const Decoded d = decode(picture_file('E', 24, 9, 10, b));
      ASSERT_EQ(d.decoded, 82 + two) << n.k;
      const std::int64_t off = n.dy * 9 + n.dx;
      std::vector<std::uint32_t> a(d.pixels.begin(), d.pixels.begin() + 81);
      a.resize(83);
      for (std::int64_t j = 0; j <= two; ++j) {
        const std::int64_t i = 81 + j, s = 81 - 9 + 2 + j;
        // The first result must be stored before the second is worked out: with k 0 the offset is
        // −1, so pixel 82 reads pixel 81.
        a[i] = channel_gradient(a[i + off], a[s + off], a[s]);
      }
      EXPECT_EQ(d.pixels[81], a[81]) << n.k;
      if (two) {
        EXPECT_EQ(d.pixels[82], a[82]) << n.k;
      }
    }
  }
}

TEST(DecodeFe, CopyOneAndRunsOfTheGammaLength) {
  Bits b;
  b.gamma(2).rgb(0x1).gamma(2).rgb(0x2).gamma(2).rgb(0x3);
  b.gamma(4).position(-3, 0);              // place 2: Copy1 of pixel 0, which climbs to place 0
  // Fills pixels 4 to 6 from pixels 1 to 3, the last of which Copy1 has just written.
  b.gamma(4).position(-3, 0).gamma(3);     // run_task, pushed to place 2: length 3 (FD would copy 2)
  const Decoded d = decode(picture_file('E', 24, 7, 1, b));
  EXPECT_EQ(d.status, DecodeStatus::Complete);
  EXPECT_EQ(d.pixels, (std::vector<std::uint32_t>{1, 2, 3, 1, 2, 3, 1}));
}

TEST(DecodeFe, AlphaPlaneAfterThePixelCodes) {
  Bits b;
  // One eight-bit alpha value and one length, read after the last colour, serve both pixels.
  b.gamma(2).rgb(0x112233).gamma(2).rgb(0x445566).bits(0x7F, 8).gamma(3);
  const Decoded d = decode(picture_file('e', 32, 2, 1, b));
  EXPECT_EQ(d.pixels, (std::vector<std::uint32_t>{0x7F112233, 0x7F445566}));
}

TEST(DecodeFe, CorruptStreamsKeepThePixelsDecodedSoFar) {
  struct Case {
    const char* what;
    Bits stream;
    std::uint16_t w, h;
    std::int64_t decoded;
  };
  // The auto return type yields a Bits by value, so a case owns its stream even if the chained
  // calls return a reference to the temporary.
  const auto raw = [] { return Bits().gamma(2).rgb(0xA); };
  // Places end at 162, and gamma 165 asks for 163. The copy at −2 from pixel 1 would read index
  // −1, and the run of 19 from pixel 1 would end at entry 20.
  const Case kCases[] = {
      {"place above 162", Bits(raw()).gamma(165), 3, 1, 1},
      {"left gradient at the first pixel", Bits().gamma(45).deltas(0, 0, 0), 3, 1, 0},
      {"up gradient in the bottom row", Bits(raw()).gamma(46).deltas(0, 0, 0), 3, 2, 1},
      {"copy from before the picture", Bits(raw()).gamma(4).position(-2, 0), 3, 1, 1},
      {"short copy past the array", Bits(raw()).gamma(125).position(5, 0).bits(1, 1), 3, 1, 1},
      {"run past the spare entries", Bits(raw()).gamma(3).position(-1, 0).gamma(19), 3, 1, 1},
      {"stream ends inside a code", Bits(raw()).raw("1110"), 3, 1, 1},
  };
  for (const Case& c : kCases) {
    const Decoded d = decode(picture_file('E', 24, c.w, c.h, c.stream));
    EXPECT_EQ(d.status, DecodeStatus::Corrupt) << c.what;
    EXPECT_EQ(d.decoded, c.decoded) << c.what;
    if (c.decoded) {
      EXPECT_EQ(d.pixels[0], 0xAu) << c.what;
    }
  }
}

}  // namespace
}  // namespace kobu::screen
