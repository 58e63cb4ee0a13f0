/*
 * Drives the picture tool through run_kobu_img with real files in a temporary directory, and
 * checks exit status, messages and decoded pixels. A small generated picture is written as PNG,
 * encoded to both formats and decoded back for comparison. Further tests look at the info report,
 * at a stream cut in half and at wrong arguments or inputs.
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

// Uses new streams for each call, so a Result holds the output of that one command.
Result run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = run_kobu_img(args, out, err);
  return {status, out.str(), err.str()};
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Turns file contents, which the helpers carry as strings, into the byte vector read_png takes.
std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// A 20 × 10 picture with alpha, written as PNG.
Picture sample() {
  // The left half is opaque and the right half has alpha 40. Red reaches 19 * 12 = 228 and green 9
  // * 20 = 180, so no channel spills into its neighbour.
  return testing::make_picture(20, 10, [](int x, int y) {
    return (std::uint32_t(x < 10 ? 255 : 40) << 24) | (std::uint32_t(x * 12) << 16) | (std::uint32_t(y * 20) << 8) | 7;
  });
}

TEST(KobuImg, EncodeDecodeRoundTripThroughFiles) {
  TempDir dir;
  const auto png = write_png(sample(), true);
  dir.write("in.png", std::string(png->begin(), png->end()));
  // The four combinations reuse the same output names, so each run has to replace the files of the
  // one before.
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
      // Without --alpha the colours under alpha 40 must still come back unchanged; just the alpha
      // byte differs from the source.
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
  const Result png_info = run({"info", dir / "in.png"});
  // A PNG has no encoded format of its own to report, so info gives a figure for both.
  EXPECT_TRUE(contains(png_info.out, "as FD:")) << png_info.out;
  EXPECT_TRUE(contains(png_info.out, "as FE:")) << png_info.out;

  // A cut stream is reported, and what was decoded is still shown.
  std::string cut = read_file(dir / "pic.bmp");
  cut.resize(cut.size() / 2);
  dir.write("cut.bmp", cut);
  EXPECT_TRUE(contains(run({"info", dir / "cut.bmp"}).out, "the stream is corrupt")) << run({"info", dir / "cut.bmp"}).out;
  // Decoding a damaged stream counts as success and writes the part that could be decoded, unlike
  // the inputs refused in the next test.
  EXPECT_EQ(run({"decode", dir / "cut.bmp", dir / "cut.png"}).status, 0);
}

TEST(KobuImg, FailuresAndUsage) {
  TempDir dir;
  dir.write("text.bmp", "just some text");
  // 54 bytes are the size of the usual bitmap headers, here with zero in every field after the
  // signature. That gets it past the format check, so it fails later than text.bmp does.
  dir.write("topdown.bmp", std::string("BM") + std::string(52, '\0'));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Status 2 stands for a command line that cannot be understood, including encode without a
  // format, and 1 for a well-formed command whose file cannot be used.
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
    // Searches both streams together, so the table does not fix which one carries the message.
    EXPECT_TRUE(contains(r.err + r.out, c.message)) << r.err << r.out;
  }
}

}  // namespace
}  // namespace kobu::tools
