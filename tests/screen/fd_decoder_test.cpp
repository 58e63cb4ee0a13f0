/*
 * Feeds small hand-built bit streams to decode_fd and checks the status, the count of decoded
 * pixels and the pixel values. A test appends codes to a Bits builder, picture_file wraps them
 * with a depth and a size, and decode runs the decoder and copies the result into a vector. Pixels
 * are numbered row by row from the bottom, so a neighbour at (dx, dy) lies at index i + dy × width
 * + dx. Run lengths, for alpha as well, are written as a gamma value one above the length.
 */
#include "screen/fd_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/screen/stream_builder.h"

namespace kobu::screen {
namespace {

using testing::Bits;
using testing::picture_file;

struct Decoded {
  DecodeStatus status;
  // Counts picture pixels only: a run that ends in the spare entries does not raise it above W ×
  // H.
  std::int64_t decoded;
  std::vector<std::uint32_t> pixels;  // the picture's W × H entries
};

Decoded decode(const std::vector<std::uint8_t>& file) {
  // Built on the first call and shared by the later ones, since the tables are only read.
  static const GammaTables tables;
  const DecodedPicture p = decode_fd(file.data(), file.size(), tables, true);
  Decoded d{p.status, p.decoded, {}};
  // With no pixel buffer the vector stays empty, so a test must not index it before knowing that
  // something was decoded. The product is taken in 64 bits, and spare entries after the picture
  // are not copied.
  if (p.pixels) d.pixels.assign(p.pixels.get(), p.pixels.get() + std::int64_t{p.width} * p.height);
  return d;
}

// Gamma values that open a code: kRaw is followed by a 24-bit colour, kRun by a source position
// and a length, kLeft by three differences.
constexpr std::uint32_t kRaw = 4, kRun = 3, kLeft = 2;

TEST(DecodeFd, RawThenLeftNeighbourWithZeroDifferencesGivesTwoEqualPixels) {
  Bits b;
  b.gamma(kRaw).rgb(0x123456).gamma(kLeft).raw("00 00 00");
  const Decoded d = decode(picture_file('D', 24, 2, 1, b));
  EXPECT_EQ(d.status, DecodeStatus::Complete);
  EXPECT_EQ(d.pixels, (std::vector<std::uint32_t>{0x123456, 0x123456}));
}

TEST(DecodeFd, DifferencesAreOneThirtyTwoBitSumWithBorrowsAcrossChannels) {
  Bits b;
  // The third pixel wraps modulo 2^32: 0xFFFFFFFF + 0x010000 − 0x200 + 3 = 0x0000FE02. Adding
  // channel by channel would give another value.
  b.gamma(kRaw).rgb(0x000000).gamma(kLeft).deltas(0, 0, -1).gamma(kLeft).deltas(1, -2, 3);
  const Decoded d = decode(picture_file('D', 24, 3, 1, b));
  // 0 − 1 borrows through every byte, into the top one.
  EXPECT_EQ(d.pixels, (std::vector<std::uint32_t>{0x00000000, 0xFFFFFFFF, 0xFFFFFFFF + 0x010000 - 0x200 + 3}));
}

TEST(DecodeFd, OverlappingRunRepeatsAPattern) {
  Bits b;
  // The last pixel copies index 2, which this same run has just written, so the copy must go
  // forward one pixel at a time.
  b.gamma(kRaw).rgb(0xA).gamma(kRaw).rgb(0xB).gamma(kRun).position(-2, 0).gamma(4);  // length 4 − 1
  const Decoded d = decode(picture_file('D', 24, 5, 1, b));
  EXPECT_EQ(d.pixels, (std::vector<std::uint32_t>{0xA, 0xB, 0xA, 0xB, 0xA}));
}

// A 9-wide picture whose first `count` pixels are raw values i × 0x10203 + 7.
Bits raw_pixels(int count) {
  Bits b;
  // With at most 81 pixels the largest value is 80 × 0x10203 + 7, which still fits the 24 bits of
  // a raw code.
  for (int i = 0; i < count; ++i) b.gamma(kRaw).rgb(static_cast<std::uint32_t>(i) * 0x10203 + 7);
  return b;
}
// Must stay the same formula as in raw_pixels, because expected values are computed from it.
std::uint32_t raw_value(std::int64_t i) { return static_cast<std::uint32_t>(i) * 0x10203 + 7; }

TEST(DecodeFd, NeighbourCodesAndTheirPositions) {
  struct Case {
    std::uint32_t g;
    std::int32_t dx, dy;
  };
  const Case kCases[] = {
      {2, -1, 0},  {5, 0, -1},  {6, 1, -1},  {7, -1, -1}, {12, 0, -2}, {13, -2, 0}, {14, 0, -3},
      {15, -3, 0}, {16, 0, -4}, {17, -4, 0}, {24, 0, -5}, {25, -5, 0}, {26, 0, -6}, {27, -6, 0},
      {28, 0, -7}, {29, -7, 0}, {30, 0, -8}, {31, -8, 0},
  };
  for (const Case& c : kCases) {
    // 81 pixels fill nine rows, so the next one starts row 9 and even (0, -8) stays inside, at
    // index 9. Left neighbours there wrap into the row before: (-1, 0) is index 80.
    Bits b = raw_pixels(81);
    b.gamma(c.g).deltas(1, -2, 3);
    const Decoded d = decode(picture_file('D', 24, 9, 10, b));
    const std::int64_t from = 81 + c.dy * 9 + c.dx;
    EXPECT_EQ(d.decoded, 82) << c.g;
    EXPECT_EQ(d.pixels[81], raw_value(from) + 0x010000 - 0x200 + 3) << "g " << c.g;
  }
}

TEST(DecodeFd, GradientRunCodesInTheirOrder) {
  struct Case {
    std::uint32_t g;
    std::int32_t dx, dy;  // the neighbour the gradient is taken along
  };
  const Case kCases[] = {
      {8, -1, 0},  {9, 1, -1},  {10, 0, -1}, {11, -1, -1}, {18, 0, -2}, {19, -2, 0}, {20, 0, -3},
      {23, -4, 0}, {32, 0, -5}, {33, -5, 0}, {38, 0, -8}, {39, -8, 0},
  };
  for (const Case& c : kCases) {
    // Source: the pixel a row down and one to the right, two pixels long.
    Bits b = raw_pixels(81);
    // position(1, 1) means one right and one row back, so the source starts at 81 − 9 + 1 = 73.
    b.gamma(c.g).position(1, 1).gamma(3);
    const Decoded d = decode(picture_file('D', 24, 9, 10, b));
    // Fatal on failure, because the copy below needs at least 81 entries in d.pixels.
    ASSERT_EQ(d.decoded, 83) << c.g;
    const std::int64_t off = c.dy * 9 + c.dx;
    std::vector<std::uint32_t> a(d.pixels.begin(), d.pixels.begin() + 81);
    a.resize(83);
    for (std::int64_t j = 0; j < 2; ++j) {
      const std::int64_t i = 81 + j, s = 81 - 9 + 1 + j;
      // Order matters: along (-1, 0) the second pixel is a[74] + a[81] − a[73], and a[81] was set
      // one step earlier.
      a[i] = a[s] + a[i + off] - a[s + off];
    }
    EXPECT_EQ(d.pixels[81], a[81]) << "g " << c.g;
    EXPECT_EQ(d.pixels[82], a[82]) << "g " << c.g;
  }
}

TEST(DecodeFd, GradientRunAlongTheLeftNeighbour) {
  // Rows from the bottom: 10 20 35 / 100 then up + left − up-left for two pixels.
  Bits b;
  b.gamma(kRaw).rgb(10).gamma(kRaw).rgb(20).gamma(kRaw).rgb(35).gamma(kRaw).rgb(100);
  // The source starts at index 1: 20 + 100 − 10 = 110, then 35 + 110 − 20 = 125, which uses the
  // pixel just made.
  b.gamma(8).position(0, 1).gamma(3);
  const Decoded d = decode(picture_file('D', 24, 3, 2, b));
  EXPECT_EQ(d.status, DecodeStatus::Complete);
  EXPECT_EQ(d.pixels, (std::vector<std::uint32_t>{10, 20, 35, 100, 110, 125}));
}

TEST(DecodeFd, OnePixelWidePicturesTakeTheLeftNeighbourFromTheRowBelow) {
  Bits b;
  // At width 1 both kLeft and code 5 reach index i − 1.
  b.gamma(kRaw).rgb(0x405060).gamma(kLeft).deltas(0, 0, 1).gamma(5).deltas(0, 2, 0);
  const Decoded d = decode(picture_file('D', 24, 1, 3, b));
  EXPECT_EQ(d.pixels, (std::vector<std::uint32_t>{0x405060, 0x405061, 0x405261}));
}

TEST(DecodeFd, AlphaPlaneRunsFollowThePixelCodes) {
  struct Case {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;  // alpha, gamma value of the length
    DecodeStatus status;
    std::vector<std::uint32_t> tops;
  };
  // Four pixels plus 16 spare entries make 20. Gamma 20 is a length of 19 and ends at 1 + 19 = 20,
  // which is allowed; gamma 22 is 21 from index 0, and is refused before anything is written.
  const Case kCases[] = {
      {{{0x80, 3}, {0xFF, 3}}, DecodeStatus::Complete, {0x80, 0x80, 0xFF, 0xFF}},
      {{{0x40, 5}}, DecodeStatus::Complete, {0x40, 0x40, 0x40, 0x40}},
      // A run may end in the 16 spare entries, not past them.
      {{{0x11, 2}, {0x22, 20}}, DecodeStatus::Complete, {0x11, 0x22, 0x22, 0x22}},
      {{{0x33, 22}}, DecodeStatus::Corrupt, {0, 0, 0, 0}},
      {{{0x33, 2}}, DecodeStatus::Corrupt, {0x33, 0, 0, 0}},  // the stream ends inside the plane
  };
  for (const Case& c : kCases) {
    Bits b;
    // Raw colours leave the top byte 0, so a 0 in tops marks a pixel that no alpha run reached.
    for (std::uint32_t v : {0x010203u, 0x040506u, 0x070809u, 0x0A0B0Cu}) b.gamma(kRaw).rgb(v);
    for (const auto& [alpha, len] : c.runs) b.bits(alpha, 8).gamma(len);
    const Decoded d = decode(picture_file('D', 32, 2, 2, b));
    EXPECT_EQ(d.status, c.status);
    std::vector<std::uint32_t> tops;
    for (std::uint32_t p : d.pixels) tops.push_back(p >> 24);
    EXPECT_EQ(tops, c.tops);
    EXPECT_EQ(d.pixels[3] & 0xFFFFFF, 0x0A0B0Cu);
  }
}

TEST(DecodeFd, WithoutTheAlphaDepthCodeTrailingBitsAreIgnored) {
  Bits b;
  b.gamma(kRaw).rgb(0x010203).raw("1111111111111111");
  // Only depth 32 brings an alpha plane; -32 shows that the sign counts too.
  for (std::int8_t depth : {24, 0, 8, -32}) {
    const Decoded d = decode(picture_file('D', depth, 1, 1, b));
    EXPECT_EQ(d.status, DecodeStatus::Complete) << int(depth);
    EXPECT_EQ(d.pixels, (std::vector<std::uint32_t>{0x010203}));
  }
}

TEST(DecodeFd, CorruptStreamsKeepThePixelsDecodedSoFar) {
  struct Case {
    const char* what;
    Bits stream;
    std::uint16_t w, h;
    DecodeStatus status;
    std::int64_t decoded;
  };
  // Returns a fresh builder each time, since appending changes the builder in place and cases must
  // not share codes.
  const auto two_raw = [] { return Bits().gamma(kRaw).rgb(0xA).gamma(kRaw).rgb(0xB); };
  // Runs are checked whole before they count: at pixel 2 of 4, length 19 would end at 21, past 20,
  // so decoded stays 2. From pixel 1 of 2, length 17 ends at exactly 18 and completes the picture.
  const Case kCases[] = {
      {"stream ends", two_raw(), 4, 1, DecodeStatus::Corrupt, 2},
      {"raw cut short", Bits(two_raw()).gamma(kRaw).bits(0xFF, 8), 4, 1, DecodeStatus::Corrupt, 2},
      {"run past the spare entries", Bits(two_raw()).gamma(kRun).position(-1, 0).gamma(20), 4, 1,
       DecodeStatus::Corrupt, 2},
      {"run into the spare entries", Bits().gamma(kRaw).rgb(0xA).gamma(kRun).position(-1, 0).gamma(18), 2, 1,
       DecodeStatus::Complete, 2},
      {"neighbour before the picture", Bits().gamma(kLeft).deltas(0, 0, 0), 2, 1, DecodeStatus::Corrupt, 0},
      {"run from before the picture", Bits(two_raw()).gamma(kRun).position(0, 2).gamma(3), 2, 2,
       DecodeStatus::Corrupt, 2},
      {"gradient before the picture", Bits(two_raw()).gamma(11).position(-1, 0).gamma(3), 4, 1,
       DecodeStatus::Corrupt, 2},
      {"code above 39", Bits(two_raw()).gamma(40), 4, 1, DecodeStatus::Corrupt, 2},
      {"gamma prefix too long", Bits(two_raw()).raw("111111111111111111111111111111"), 4, 1, DecodeStatus::Corrupt,
       2},
      // Four pixels need 10 bits even as one run: nothing is allocated for them.
      {"empty stream", Bits(), 2, 2, DecodeStatus::Refused, 0},
      {"empty picture", Bits(), 0, 7, DecodeStatus::Complete, 0},
      {"picture too large", two_raw(), 65535, 65535, DecodeStatus::Refused, 0},
  };
  for (const Case& c : kCases) {
    const Decoded d = decode(picture_file('D', 24, c.w, c.h, c.stream));
    EXPECT_EQ(d.status, c.status) << c.what;
    EXPECT_EQ(d.decoded, c.decoded) << c.what;
    // Cases with nothing decoded may have no pixel 0 to read.
    if (c.decoded >= 2) {
      EXPECT_EQ(d.pixels[0], 0xAu) << c.what;
    }
  }
}

TEST(DecodeFd, HeadersCutShortAreRefused) {
  const std::vector<std::uint8_t> file = {'F', 'D', 24, 0, 2, 0, 2};
  const GammaTables tables;
  // The bound includes the full seven bytes, which are still refused.
  for (std::size_t n = 0; n <= file.size(); ++n) {
    const DecodedPicture p = decode_fd(file.data(), n, tables, false);
    EXPECT_EQ(p.status, DecodeStatus::Refused) << n;
    EXPECT_FALSE(p.pixels);
  }
}

}  // namespace
}  // namespace kobu::screen
