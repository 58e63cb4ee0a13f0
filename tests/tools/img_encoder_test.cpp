/*
 * Encodes generated pictures in the FD and FE formats and decodes the files again to show that
 * nothing is lost. Both encoders sit behind one function type in a table, so most tests loop over
 * the formats and, where it matters, over alpha on and off. Other tests look at the statistics to
 * see which operations were chosen, hold file sizes against upper limits and against the minimum
 * the runtime demands, and check that oversized pictures are refused.
 */
#include "tools/img/picture_encoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "screen/picture_capacity.h"
#include "tests/tools/img_testing.h"

namespace kobu::tools {
namespace {

using testing::decode_file;
using testing::expected_decoding;
using testing::make_picture;

using Encoder = std::function<std::optional<std::vector<std::uint8_t>>(const Picture&, bool, EncodeStats*)>;
struct Format {
  const char* name;
  Encoder encode;
};
// The order matters: the test of the operations takes entry 0 for FD and entry 1 for FE.
const Format kFormats[] = {{"FD", encode_fd}, {"FE", encode_fe}};

// Builds an opaque pixel. A component above 255 wraps within its own channel and can't change its
// neighbours.
std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return 0xFF000000 | ((r & 255) << 16) | ((g & 255) << 8) | (b & 255);
}

struct Fixture {
  const char* name;
  Picture picture;
};

// The fixed seed gives the same numbers on every run and platform. The generator is shared by the
// fixtures in order, so a new one that draws from it changes the random pictures after it; adding
// it at the end leaves the others as they are.
std::vector<Fixture> fixtures() {
  std::mt19937 random(7);
  std::vector<std::uint32_t> palette(16);
  for (std::uint32_t& c : palette) c = 0xFF000000 | (random() & 0xFFFFFF);
  std::vector<Fixture> f;
  f.push_back({"gradient", make_picture(48, 32, [](int x, int y) { return rgb(3 * x, 2 * y, x + y); })});
  f.push_back({"noisy gradient", make_picture(48, 32, [&](int x, int y) { return rgb(3 * x, 2 * y, x + y + random() % 5); })});
  f.push_back({"pattern", make_picture(40, 20, [](int x, int y) { return rgb(40 * (x % 5), 7 * (y % 3), 9); })});
  f.push_back({"noise", make_picture(32, 16, [&](int, int) { return 0xFF000000 | (random() & 0xFFFFFF); })});
  f.push_back({"palette", make_picture(40, 40, [&](int, int) { return palette[random() % 16]; })});
  f.push_back({"alpha stripes", make_picture(30, 9, [](int x, int y) { return (std::uint32_t(x / 4 * 30) << 24) | rgb(x, y, 0); })});
  // Alpha is zero but the colours aren't, up to 6 × 1000 + 4, so the colour under full
  // transparency is tested too.
  f.push_back({"transparent", make_picture(7, 5, [](int x, int y) { return std::uint32_t(x * 1000 + y); })});
  f.push_back({"one wide", make_picture(1, 40, [](int, int y) { return rgb(y, 2 * y, 255 - y); })});
  f.push_back({"one high", make_picture(40, 1, [](int x, int) { return rgb(x, x % 3, 0); })});
  f.push_back({"one pixel", make_picture(1, 1, [](int, int) { return 0x80123456u; })});
  // With a width of 0 there are no pixels at all; the encoders must still return a file, and it
  // must decode as complete.
  f.push_back({"empty", make_picture(0, 5, [](int, int) { return 0u; })});
  // Black and white alternate like a chessboard, so neighbours differ by 255 in every channel.
  // Black minus white is 1 in each channel when these are taken apart, 0x010101, but 0x000001 when
  // the 24 bits are subtracted as one number, so encoder and decoder have to agree on how borrows
  // are handled.
  f.push_back({"borrows", make_picture(9, 9, [](int x, int y) { return (x + y) % 2 ? 0xFF000000u : 0xFFFFFFFFu; })});
  return f;
}

// The status is checked besides the pixels, because a decoder that stops early could still have
// filled in the right picture.
TEST(ImgEncoder, EveryPictureDecodesPixelForPixel) {
  for (const Fixture& fixture : fixtures()) {
    for (const Format& format : kFormats) {
      for (const bool alpha : {false, true}) {
        const auto file = format.encode(fixture.picture, alpha, nullptr);
        ASSERT_TRUE(file) << fixture.name;
        const testing::Decoded d = decode_file(*file);
        EXPECT_EQ(d.status, screen::DecodeStatus::Complete) << format.name << " " << fixture.name << " " << alpha;
        EXPECT_EQ(d.picture, expected_decoding(fixture.picture, alpha))
            << format.name << " " << fixture.name << (alpha ? " with alpha" : "");
      }
    }
  }
}

// A round trip alone would also pass with an encoder that stored all pixels raw. The counts in the
// statistics show that an operation is really chosen for a picture that suits it.
TEST(ImgEncoder, UsesEachOperationWherePicturesCallForIt) {
  struct Case {
    const char* format;
    const char* fixture;
    const char* operation;
  };
  const Case kCases[] = {
      {"FD", "gradient", "gradient run"},  {"FD", "pattern", "run"},
      {"FD", "noise", "raw"},              {"FD", "noisy gradient", "neighbour"},
      {"FE", "gradient", "short gradient copy"}, {"FE", "pattern", "run"},
      {"FE", "noise", "raw"},              {"FE", "noisy gradient", "neighbour"},
      {"FE", "palette", "copy1"},
  };
  const std::vector<Fixture> all = fixtures();
  for (const Case& c : kCases) {
    // Names are compared as strings because comparing two char pointers would compare addresses.
    // The iterator is dereferenced as it is, so each fixture named in the table must exist in
    // fixtures().
    const auto fixture = std::find_if(all.begin(), all.end(), [&](const Fixture& f) { return f.name == std::string(c.fixture); });
    EncodeStats stats;
    const Encoder& encode = std::string(c.format) == "FD" ? kFormats[0].encode : kFormats[1].encode;
    ASSERT_TRUE(encode(fixture->picture, false, &stats));
    EXPECT_GT(stats.operations[c.operation], 0u) << c.format << " " << c.fixture << ": " << c.operation;
  }
}

// The flat picture has 307,200 pixels, far fewer than one run can cover. In the ramp, red changes
// every three pixels and green every two rows, so most neighbours are equal or nearly so; 4 bits a
// pixel for FE comes to 153,600 bytes.
TEST(ImgEncoder, RunsAndGradientsMakeSmoothPicturesSmall) {
  const Picture flat = make_picture(640, 480, [](int, int) { return 0xFF336699u; });
  const Picture ramp = make_picture(640, 480, [](int x, int y) { return rgb(x / 3, y / 2, 128); });
  for (const Format& format : kFormats) {
    EncodeStats stats;
    const auto flat_file = format.encode(flat, false, &stats);
    // One literal and a handful of runs of up to 2^24 − 1 pixels.
    EXPECT_LT(flat_file->size(), 40u) << format.name;
    const auto ramp_file = format.encode(ramp, false, nullptr);
    // FD copies whole ramps with gradient runs; FE has only two-pixel gradient copies,
    // at most 4 bits a pixel here.
    EXPECT_LT(ramp_file->size(), std::string(format.name) == "FD" ? 1000u : 640u * 480u / 2) << format.name;
  }
}

TEST(ImgEncoder, AlphaPlaneIsRunsOfEqualAlpha) {
  // Rows 0 to 4 are transparent and the rest opaque, so in reading order there are two alpha runs
  // of 50 pixels. The colour is the same throughout, which leaves the alpha plane as the only
  // difference between the two files.
  const Picture half = make_picture(10, 10, [](int, int y) { return (y < 5 ? 0x00000000u : 0xFF000000u) | 0x123456u; });
  for (const Format& format : kFormats) {
    // The limit is 2 × 18 + 8 = 44 bits, the last 8 allowing for padding to a whole byte. As sizes
    // are whole bytes, alpha may add 5 at most. The subtraction is unsigned, so a file that got
    // smaller with alpha would give a huge number and fail too.
    const auto with = format.encode(half, true, nullptr);
    const auto without = format.encode(half, false, nullptr);
    // Two runs: 8 alpha bits and the gamma code of 51 (10 bits) each.
    EXPECT_EQ(with->size() * 8 - without->size() * 8 <= 2 * 18 + 8, true) << format.name;
    // The third byte of the file holds the depth, 32 with alpha and 24 without.
    EXPECT_EQ((*with)[2], 32);
    EXPECT_EQ((*without)[2], 24);
  }
}

TEST(ImgEncoder, TheSmallestFilesStillHoldWhatTheRuntimeAsksOfTheirSize) {
  // A picture of one colour is the encoders' best case: the runtime refuses a header that
  // claims more pixels than its file could hold, and must never refuse these.
  const Picture solid = make_picture(1024, 1024, [](int, int) { return 0xFF204060u; });
  // Both halves have the same colour, so the colour data stays as small as in the solid picture,
  // while the alpha changes in the middle of each row and at its end: 2 × 1024 runs of 512 pixels.
  const Picture halves = make_picture(1024, 1024, [](int x, int) { return x < 512 ? 0x00204060u : 0xFF204060u; });
  for (const Format& format : kFormats) {
    for (const bool alpha : {false, true}) {
      const auto file = format.encode(alpha ? halves : solid, alpha, nullptr);
      ASSERT_TRUE(file) << format.name;
      const screen::PictureSize size{1024, 1024, alpha ? 32 : 24};
      // The size is compared with the very function the runtime uses, so a stricter minimum there
      // or a tighter encoding here shows up in this test.
      EXPECT_GE(static_cast<std::int64_t>(file->size()), screen::fewest_file_bytes(file->data(), file->size(), size))
          << format.name << " " << alpha;
      EXPECT_EQ(decode_file(*file).status, screen::DecodeStatus::Complete) << format.name << " " << alpha;
    }
  }
}

TEST(ImgEncoder, PicturesTooLargeForTheFormatAreRefused) {
  Picture wide;
  // One more than 65535, the largest value 16 bits can hold. The pixels are filled in, so the
  // picture is consistent and only its width can be the reason for the refusal.
  wide.width = 65536;
  wide.height = 1;
  wide.pixels.assign(65536, 0);
  Picture huge;
  huge.width = 65535;
  // The sides multiply to 4,294,836,225, more than a signed 32-bit integer holds, so a pixel count
  // kept in one would overflow. The pixel vector stays empty, and reading from it would go out of
  // bounds.
  huge.height = 65535;  // pixels are not looked at before the size is refused
  for (const Format& format : kFormats) {
    EXPECT_FALSE(format.encode(wide, false, nullptr)) << format.name;
    EXPECT_FALSE(format.encode(huge, false, nullptr)) << format.name;
  }
}

}  // namespace
}  // namespace kobu::tools
