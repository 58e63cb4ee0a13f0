/*
 * Runs the picture tool in-process on files in a temporary directory and checks its exit status
 * and the text it prints. The input files are made here, either as PNGs from generated pictures or
 * as small bitmaps put together byte by byte, and are then encoded, decoded or described by the
 * tool. A decoded picture is read back and compared pixel by pixel. Each test has its own
 * directory, and within a test the steps build on files written by earlier ones.
 */
#include "tools/img/kobu_img.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/temp_dir.h"
#include "tests/tools/img_testing.h"
#include "tools/img/png_files.h"

namespace kobu::tools {
namespace {

using kobu::testing::read_file;
using kobu::testing::TempDir;

struct Result {
  int status;
  std::string out, err;
};

// Both streams are captured apart from each other, so a test can check the report and print the
// error text when the status is unexpected.
Result run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = run_kobu_img(args, out, err);
  return {status, out.str(), err.str()};
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The PNG reader takes bytes while files are read as strings; the conversion keeps all 256 values,
// also where char is signed.
std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// A 20 × 10 picture with alpha, written as PNG.
Picture sample() {
  // The left half is opaque and the right half has alpha 40. Red reaches at most 19 × 12 = 228 and
  // green 9 × 20 = 180, so no channel spills into the one above it.
  return testing::make_picture(20, 10, [](int x, int y) {
    return (std::uint32_t(x < 10 ? 255 : 40) << 24) | (std::uint32_t(x * 12) << 16) | (std::uint32_t(y * 20) << 8) | 7;
  });
}

TEST(KobuImg, EncodeDecodeRoundTripThroughFiles) {
  TempDir dir;
  const auto png = write_png(sample(), true);
  dir.write("in.png", std::string(png->begin(), png->end()));
  // Both formats are tried with and without --alpha. The output names are reused in each round, so
  // the ASSERTs on the status matter: after a failed command the files of the previous round would
  // still be there to be compared.
  for (const char* format : {"--fd", "--fe"}) {
    for (const bool alpha : {false, true}) {
      std::vector<std::string> args = {"encode", format};
      if (alpha) args.push_back("--alpha");
      args.push_back(dir / "in.png");
      args.push_back(dir / "out.bmp");
      const Result encoded = run(args);
      ASSERT_EQ(encoded.status, 0) << encoded.err;
      EXPECT_TRUE(contains(encoded.out, "% of the")) << encoded.out;  // the size against PNG
      EXPECT_TRUE(contains(encoded.out, "operations:")) << encoded.out;
      const Result decoded = run({"decode", dir / "out.bmp", dir / "back.png"});
      ASSERT_EQ(decoded.status, 0) << decoded.err;
      const std::optional<Picture> back = read_png(bytes_of(read_file(dir / "back.png")));
      ASSERT_TRUE(back);
      // The encoder was given the translucent sample in both cases. Without --alpha only the alpha
      // is lost: the right half must come back with its own colours and 255 in place of 40.
      Picture want = sample();
      if (!alpha)
        for (std::uint32_t& v : want.pixels) v |= 0xFF000000;  // an RGB PNG reads back opaque
      EXPECT_EQ(back->pixels, want.pixels) << format << (alpha ? " --alpha" : "");
    }
  }
}

TEST(KobuImg, InfoTellsTheFormatSizeAndTheSizeAgainstPng) {
  TempDir dir;
  const auto png = write_png(sample(), true);
  dir.write("in.png", std::string(png->begin(), png->end()));
  ASSERT_EQ(run({"encode", "--fe", "--alpha", dir / "in.png", dir / "pic.bmp"}).status, 0);
  const Result info = run({"info", dir / "pic.bmp"});
  EXPECT_EQ(info.status, 0);
  EXPECT_TRUE(contains(info.out, "FE")) << info.out;
  EXPECT_TRUE(contains(info.out, "20x10, with alpha")) << info.out;
  EXPECT_TRUE(contains(info.out, "% of the")) << info.out;
  // For a PNG, info tells what the picture would take in each of the two formats, without being
  // asked for one.
  const Result png_info = run({"info", dir / "in.png"});
  EXPECT_TRUE(contains(png_info.out, "as FD:")) << png_info.out;
  EXPECT_TRUE(contains(png_info.out, "as FE:")) << png_info.out;

  // A cut stream is reported, and what was decoded is still shown.
  std::string cut = read_file(dir / "pic.bmp");
  // Half of the file still includes the start of the stream, so there is something to decode.
  cut.resize(cut.size() / 2);
  dir.write("cut.bmp", cut);
  EXPECT_TRUE(contains(run({"info", dir / "cut.bmp"}).out, "the stream is corrupt")) << run({"info", dir / "cut.bmp"}).out;
  // Decoding a cut file succeeds with status 0, so the status alone doesn't tell a whole picture
  // from a partial one.
  EXPECT_EQ(run({"decode", dir / "cut.bmp", dir / "cut.png"}).status, 0);
}

// A bottom-up Windows bitmap of 2 × 2 pixels of the given depth (8-bit with a grey palette).
std::string bitmap(int bits) {
  // Rows are padded to a multiple of 4 bytes: at 24 bits two pixels take 6 bytes and the row 8, at
  // 8 bits 2 and 4. The pixels start after 54 bytes of headers and, at 8 bits, 256 palette entries
  // of 4 bytes, so at 1078.
  const int row = (2 * bits / 8 + 3) / 4 * 4, palette = bits == 8 ? 1024 : 0, offset = 54 + palette;
  std::string b(static_cast<std::size_t>(offset + 2 * row), '\0');
  // Writes the low n bytes of v in little-endian order, as bitmap headers need whatever the byte
  // order of the machine.
  auto put = [&b](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<std::uint32_t>(b.size()), 4);
  put(10, static_cast<std::uint32_t>(offset), 4);
  put(14, 40, 4);
  put(18, 2, 4);
  // A positive height is what makes the bitmap bottom-up. The fields that aren't set, compression
  // among them, stay zero from the construction of the string, which means uncompressed.
  put(22, 2, 4);
  put(26, 1, 2);
  put(28, static_cast<std::uint32_t>(bits), 2);
  for (int i = 0; i < palette / 4; ++i) put(54 + 4 * i, std::uint32_t(i) * 0x010101, 4);
  // Gives values from 0x40 to 0x7F, so no pixel byte is zero, including the fourth byte of the
  // 32-bit pixels, and each fits in a signed char.
  for (std::size_t i = static_cast<std::size_t>(offset); i < b.size(); ++i) b[i] = static_cast<char>(0x40 + i % 64);
  return b;
}

// The encoded files all come from the PNG with alpha, so a missing "with alpha" for fd.bmp and
// fe.bmp must come from the encoded file and not from the source picture.
TEST(KobuImg, InfoNamesAlphaOnlyForPicturesThatHaveIt) {
  TempDir dir;
  const Picture opaque =
      testing::make_picture(4, 2, [](int x, int y) { return 0xFF000000u | std::uint32_t(x * 40 + y); });
  const auto rgb = write_png(opaque, false), rgba = write_png(sample(), true);
  dir.write("rgb.png", std::string(rgb->begin(), rgb->end()));
  dir.write("rgba.png", std::string(rgba->begin(), rgba->end()));
  ASSERT_EQ(run({"encode", "--fd", dir / "rgba.png", dir / "fd.bmp"}).status, 0);
  ASSERT_EQ(run({"encode", "--fd", "--alpha", dir / "rgba.png", dir / "fd-alpha.bmp"}).status, 0);
  ASSERT_EQ(run({"encode", "--fe", dir / "rgba.png", dir / "fe.bmp"}).status, 0);
  ASSERT_EQ(run({"encode", "--fe", "--alpha", dir / "rgba.png", dir / "fe-alpha.bmp"}).status, 0);
  for (const int bits : {8, 16, 24, 32}) dir.write("b" + std::to_string(bits) + ".bmp", bitmap(bits));
  struct Case {
    const char* file;
    const char* size_line;
  };
  const Case kCases[] = {
      {"rgb.png", "  4x2\n"},  {"rgba.png", "  20x10, with alpha\n"},
      {"fd.bmp", "  20x10\n"}, {"fd-alpha.bmp", "  20x10, with alpha\n"},
      {"fe.bmp", "  20x10\n"}, {"fe-alpha.bmp", "  20x10, with alpha\n"},
      {"b8.bmp", "  2x2\n"},   {"b16.bmp", "  2x2\n"},
      {"b24.bmp", "  2x2\n"},  {"b32.bmp", "  2x2, with alpha\n"},
  };
  for (const Case& c : kCases) {
    const Result r = run({"info", dir / c.file});
    EXPECT_EQ(r.status, 0) << c.file;
    // Cuts out the second line of the report with its newline. Keeping the newline makes the
    // comparison exact: "  20x10" can't pass for a line that goes on with ", with alpha". Output
    // without any newline yields an empty string and fails.
    const std::size_t first_end = r.out.find('\n') + 1;
    EXPECT_EQ(r.out.substr(first_end, r.out.find('\n', first_end) + 1 - first_end), c.size_line) << r.out;
  }
}

TEST(KobuImg, FailuresAndUsage) {
  TempDir dir;
  dir.write("text.bmp", "just some text");
  dir.write("topdown.bmp", std::string("BM") + std::string(52, '\0'));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Wrong arguments give status 2, even though the files they name don't exist, and problems with
  // a file's content give 1. The file topdown.bmp has the "BM" mark and 54 bytes in all, but only
  // zeros after the mark, so it is known as a bitmap and still has no pixels to show.
  const Case kCases[] = {
      {{}, 2, "usage"},
      {{"squash"}, 2, "usage"},
      {{"encode", dir / "a", dir / "b"}, 2, "usage"},
      {{"decode", dir / "a"}, 2, "usage"},
      {{"encode", "--fd", dir / "missing.png", dir / "out"}, 1, "cannot open"},
      {{"encode", "--fd", dir / "text.bmp", dir / "out"}, 1, "not a PNG or a bitmap"},
      {{"decode", dir / "text.bmp", dir / "out.png"}, 1, "does not know"},
      {{"decode", dir / "topdown.bmp", dir / "out.png"}, 1, "draws nothing"},
      {{"info", dir / "text.bmp"}, 1, ""},
  };
  for (const Case& c : kCases) {
    const Result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << (c.args.empty() ? "" : c.args[0]);
    // The message may be in either stream. An empty one is found in any text, so the last row
    // checks only the status.
    EXPECT_TRUE(contains(r.err + r.out, c.message)) << r.err << r.out;
  }
}

}  // namespace
}  // namespace kobu::tools
