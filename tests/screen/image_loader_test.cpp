/*
 * Loads small picture files into frames and checks pixels, flags, change marks, log lines and
 * memory charges. LoaderFixture supplies the game folder, the frames, a listener that collects
 * marks and a loader; a test writes a file, calls load_image and reads the frame back through at()
 * and pixels(). A load runs at once or, when the last argument is 1, on a loader thread, and then
 * the test must wait for the frame or join the threads before it looks at a pixel. The probe tests
 * read sizes from headers without drawing, and the last test checks how the first bytes choose a
 * format.
 */
#include "screen/image_loader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/memory_budget.h"
#include "gfx/pixel_drawing.h"
#include "gfx/pixel_stores.h"
#include "platform/text/text_encoding.h"
#include "tests/screen/loader_fixture.h"
#include "tests/screen/stream_builder.h"

namespace kobu::screen {
namespace {

using testing::bitmap_file;
using testing::LoaderFixture;
using testing::Point;

std::uint32_t at(const gfx::Frame& f, std::int32_t x, std::int32_t y) {
  const std::uint8_t* p = gfx::pixel_address(f, x, y);
  // A frame that is not 32 bits deep is read as one byte per pixel, so an 8-bit frame yields its
  // index or low byte.
  return f.bits_per_pixel == 32 ? gfx::load32(p) : *p;
}
// Gives a frame a known content, so that a pixel the loader skipped can be told from one it wrote.
// An 8-bit frame keeps the low byte: 0x5A5A5A5A becomes 0x5A.
void fill(gfx::Frame& f, std::uint32_t v) {
  for (std::int32_t y = 0; y < f.height; ++y)
    for (std::int32_t x = 0; x < f.width; ++x) {
      std::uint8_t* p = gfx::pixel_address(f, x, y);
      if (f.bits_per_pixel == 32) gfx::store32(p, v);
      else *p = static_cast<std::uint8_t>(v);
    }
}
std::vector<std::uint32_t> pixels(const gfx::Frame& f) {
  std::vector<std::uint32_t> out;
  for (std::int32_t y = 0; y < f.height; ++y)
    for (std::int32_t x = 0; x < f.width; ++x) out.push_back(at(f, x, y));
  return out;
}

TEST(LoadImage, MissingFileSetsOnlyHasAlpha) {
  LoaderFixture f;
  gfx::Frame& frame = f.frame(2, 2, 32);
  fill(frame, 0x12345678);
  struct Case {
    std::int32_t a, b, has_alpha;
  };
  // The cases share one frame and run in order: the flag goes up for the pair 0, 0, down for other
  // pairs, and the repeated first case shows that it can go up again. It is set although no file
  // is found.
  for (const Case& c : {Case{0, 0, 1}, Case{0, 1, 0}, Case{255, 255, 0}, Case{0, 0, 1}}) {
    frame.changed = 0;
    f.loader.load_image(frame, 0, 0, "nothing", c.a, c.b, 0);
    EXPECT_EQ(frame.has_alpha, c.has_alpha);
    EXPECT_EQ(frame.changed.load(), 0);
  }
  EXPECT_EQ(pixels(frame), std::vector<std::uint32_t>(4, 0x12345678));
  EXPECT_TRUE(f.listener.marks.empty());
}

TEST(LoadImage, UnknownContentLeavesThePixelsButSetsChanged) {
  LoaderFixture f;
  // A foreign signature, a known letter pair without a decoder, a single byte and a bitmap cut off
  // after its signature. Unlike a missing file, a file that was found sets changed even when
  // nothing is drawn.
  for (const std::vector<std::uint8_t>& content :
       {std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a'}, std::vector<std::uint8_t>{'F', 'C', 8, 0, 1, 0, 1, 0},
        std::vector<std::uint8_t>{'B'}, std::vector<std::uint8_t>{'B', 'M'}}) {
    f.picture("other", content);
    gfx::Frame& frame = f.frame(2, 2, 32);
    fill(frame, 0x0A0B0C0D);
    frame.changed = 0;
    f.loader.load_image(frame, 0, 0, "other", 1, 2, 0);
    EXPECT_EQ(frame.changed.load(), 1);
    EXPECT_EQ(pixels(frame), std::vector<std::uint32_t>(4, 0x0A0B0C0D));
  }
  EXPECT_TRUE(f.listener.marks.empty());
}

TEST(LoadImage, PlacementAtMinusTenCutsTheFirstTenColumns) {
  LoaderFixture f;
  std::vector<std::uint32_t> top_down(16 * 2);
  // A pixel's value tells where it came from: the row is in the red byte and the column in the
  // blue one.
  for (std::uint32_t i = 0; i < top_down.size(); ++i) top_down[i] = 0x010000 * (i / 16) + (i % 16);
  f.picture("wide", bitmap_file(16, 2, 24, top_down));
  gfx::Frame& frame = f.frame(8, 4, 32);
  // Column 10 of the picture lands on column 0 of the frame, so columns 10 to 15 fill x 0 to 5 in
  // rows 1 and 2.
  f.loader.load_image(frame, -10, 1, "wide", 1, 1, 0);
  const std::uint32_t o = 0xFF000000;
  EXPECT_EQ(pixels(frame), (std::vector<std::uint32_t>{0,      0,      0,      0,      0,      0,      0, 0,  //
                                                        o + 10, o + 11, o + 12, o + 13, o + 14, o + 15, 0, 0,  //
                                                        o + 0x01000A, o + 0x01000B, o + 0x01000C, o + 0x01000D,
                                                        o + 0x01000E, o + 0x01000F, 0, 0,  //
                                                        0,      0,      0,      0,      0,      0,      0, 0}));
  // A load that draws leaves two marks, the first and the last pixel of the area after cutting,
  // not of the whole picture.
  EXPECT_EQ(f.listener.marks, (std::vector<Point>{{0, 1}, {5, 2}}));
}

TEST(LoadImage, APictureLargerThanTheFrameIsCutAtTheRightAndBottom) {
  LoaderFixture f;
  f.picture("big", bitmap_file(6, 6, 32, std::vector<std::uint32_t>(36, 0x11223344)));
  gfx::Frame& frame = f.frame(4, 4, 32);
  // The storage is larger than the picture area. This copy lets the test see a write that strays
  // outside the pixels, which comparing the frame alone would miss.
  const std::vector<std::uint8_t> before(frame.storage.get(), frame.storage.get() + frame.storage_size);
  f.loader.load_image(frame, 2, 3, "big", 0, 0, 0);
  const std::uint32_t v = 0x11223344;
  EXPECT_EQ(pixels(frame), (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, v, v}));
  const std::size_t start = static_cast<std::size_t>(frame.pixels - frame.storage.get());
  for (std::size_t i = 0; i < frame.storage_size; ++i) {
    // The pixels take 4 × 4 × 4 = 64 bytes from start; what lies before and after must be as it
    // was.
    if (i < start || i >= start + 64) {
      ASSERT_EQ(frame.storage[i], before[i]) << i;
    }
  }
  // At (2, 3) just two pixels of the 6 × 6 picture fall inside the 4 × 4 frame.
  EXPECT_EQ(f.listener.marks, (std::vector<Point>{{2, 3}, {3, 3}}));
}

TEST(LoadImage, BitmapDepthsIntoEightAndThirtyTwoBitFrames) {
  const std::vector<std::uint32_t> palette = {0x00000000, 0x000000FF, 0x00ABCDEF};
  struct Case {
    const char* what;
    int bits;
    std::vector<std::uint32_t> file;  // two pixels
    std::vector<std::uint32_t> into32, into8;
  };
  const std::uint32_t k = 0x5A5A5A5A;  // the frame before the load
  // Pure blue, 0x0000FF, is skipped in 24-bit files and in palette colours going to a 32-bit
  // frame. An 8-bit frame takes palette indices unchecked, so index 1 is stored although its
  // colour is the key. The 16-bit channels are shifted up by three, 31 becoming 0xF8, and the top
  // bit is ignored, so 0x8000 is black.
  const Case kCases[] = {
      {"24-bit blue key", 24, {0x0000FF, 0x0000FE}, {k, 0xFF0000FE}, {0x5A, 0xFE}},
      {"24-bit colours", 24, {0x123456, 0xFFFFFF}, {0xFF123456, 0xFFFFFFFF}, {0x56, 0xFF}},
      {"8-bit palette", 8, {1, 2}, {k, 0xFFABCDEF}, {1, 2}},
      {"16-bit X1R5G5B5", 16, {0x7FFF, 0x001F}, {0xFFF8F8F8, 0xFF0000F8}, {0xF8, 0xF8}},
      {"16-bit has no key", 16, {0x0400, 0x8000}, {0xFF080000, 0xFF000000}, {0x00, 0x00}},
      {"32-bit as data", 32, {0x80FF0000, 0x0000FF00}, {0x80FF0000, 0x0000FF00}, {0x00, 0x00}},
  };
  for (const Case& c : kCases) {
    LoaderFixture f;
    f.picture("p", bitmap_file(2, 1, c.bits, c.file, palette));
    gfx::Frame& f32 = f.frame(2, 1, 32);
    // The same file goes into both depths, so a change to one drawing path shows up beside the
    // other.
    gfx::Frame& f8 = f.frame(2, 1, 8);
    fill(f32, k);
    fill(f8, k);
    f.loader.load_image(f32, 0, 0, "p", 3, 3, 0);
    f.loader.load_image(f8, 0, 0, "p", 3, 3, 0);
    EXPECT_EQ(pixels(f32), c.into32) << c.what;
    EXPECT_EQ(pixels(f8), c.into8) << c.what;
  }
}

TEST(LoadImage, AlphaModePairs) {
  // A 32-bit bitmap and an FE picture with an alpha plane, both 0x80FF0000 over 0xFF0000FF.
  testing::Bits fe;
  fe.gamma(2).rgb(0xFF0000).bits(0x80, 8).gamma(3);
  const std::vector<std::uint8_t> fe_file = testing::picture_file('E', 32, 1, 1, fe);
  const std::uint32_t plain = 0x80FF0000, blended = 0xFF80007F;  // (255 × 128) / 255, (255 × 127) / 255
  struct Case {
    std::int32_t a, b;
    std::uint32_t bitmap, picture;
    std::int32_t has_alpha;
  };
  // Two equal numbers copy the pixel with its alpha and two different ones blend it over the
  // frame. The pair 255, 255 splits the kinds: the bitmap is still copied, while the FE picture is
  // blended.
  const Case kCases[] = {
      {0, 0, plain, plain, 1},       {7, 7, plain, plain, 0},         {255, 255, plain, blended, 0},
      {0, 1, blended, blended, 0},   {255, 0, blended, blended, 0},
  };
  for (const Case& c : kCases) {
    LoaderFixture f;
    f.picture("bmp", bitmap_file(1, 1, 32, {0x80FF0000}));
    f.picture("fe", fe_file);
    gfx::Frame& one = f.frame(1, 1, 32);
    gfx::Frame& two = f.frame(1, 1, 32);
    // An opaque blue ground under half-transparent red makes a copy and a blend give different
    // results.
    fill(one, 0xFF0000FF);
    fill(two, 0xFF0000FF);
    f.loader.load_image(one, 0, 0, "bmp", c.a, c.b, 0);
    f.loader.load_image(two, 0, 0, "fe", c.a, c.b, 0);
    EXPECT_EQ(at(one, 0, 0), c.bitmap) << c.a << "," << c.b;
    EXPECT_EQ(at(two, 0, 0), c.picture) << c.a << "," << c.b;
    EXPECT_EQ(one.has_alpha, c.has_alpha);
    EXPECT_EQ(two.has_alpha, c.has_alpha);
  }
}

TEST(LoadImage, PicturesWithoutAlphaPlaneStoreWholeValues) {
  LoaderFixture f;
  testing::Bits fd;
  // In this format the literal has code 4, not the 2 that FE uses.
  fd.gamma(4).rgb(0x000001).gamma(2).deltas(0, 0, -2);  // 1 − 2 borrows into the top byte
  f.picture("fd", testing::picture_file('d', 24, 2, 1, fd));
  gfx::Frame& frame = f.frame(3, 1, 32);
  gfx::Frame& index = f.frame(3, 1, 8);
  // The pair 0, 1 would blend a picture that has an alpha plane. Here the decoded number is stored
  // as it is, with the borrowed 0xFF in its top byte and no opaque alpha added to the first pixel.
  f.loader.load_image(frame, 1, 0, "fd", 0, 1, 0);
  f.loader.load_image(index, 1, 0, "fd", 0, 1, 0);
  EXPECT_EQ(pixels(frame), (std::vector<std::uint32_t>{0, 0x00000001, 0xFFFFFFFF}));
  EXPECT_EQ(pixels(index), (std::vector<std::uint32_t>{0, 0x01, 0xFF}));
}

TEST(LoadImage, CorruptPicturesDrawThePixelsDecodedSoFar) {
  LoaderFixture f;
  testing::Bits fd;
  fd.gamma(4).rgb(0xA).gamma(4).rgb(0xB).gamma(4).rgb(0xC);  // three of 2 × 2; the bottom row first
  f.picture("cut", testing::picture_file('D', 24, 2, 2, fd));
  gfx::Frame& frame = f.frame(2, 2, 32);
  fill(frame, 7);
  f.loader.load_image(frame, 0, 0, "cut", 1, 1, 0);
  // 0xA and 0xB fill the bottom row and 0xC starts the top one; the pixel that was never decoded
  // keeps the frame's 7.
  EXPECT_EQ(pixels(frame), (std::vector<std::uint32_t>{0xC, 7, 0xA, 0xB}));
}

TEST(LoadImage, BitmapsItDoesNotDrawAndShortFiles) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    std::vector<std::uint32_t> expected;
  };
  const std::uint32_t k = 0x5A5A5A5A, o = 0xFF000000;
  std::vector<std::uint8_t> short_file = bitmap_file(2, 2, 24, {1, 2, 3, 4});
  // A row of two 24-bit pixels takes 6 bytes and is padded to 8, after a header of 54.
  short_file.resize(54 + 8 + 3);  // the bottom row and the first pixel of the top one
  std::vector<std::uint8_t> four_bit = bitmap_file(2, 2, 24, {1, 2, 3, 4});
  // Offset 0x1C holds the bits per pixel in a bitmap header; the writes at 0x12 and 0x16 below
  // replace width and height.
  four_bit[0x1C] = 4;
  std::vector<std::uint8_t> no_palette = bitmap_file(2, 2, 8, {1, 2, 3, 4});
  // The 256 palette entries of four bytes end at 54 + 1024 = 1078, so a cut at 1000 falls inside
  // them.
  no_palette.resize(1000);
  std::vector<std::uint8_t> huge = bitmap_file(1, 1, 32, {0x01020304});
  // Width times height is far beyond 32 bits here, so the position of a row must be worked out
  // without wrapping back into the file.
  testing::put32(huge, 0x12, 0x7FFFFFFF);
  testing::put32(huge, 0x16, 0x7FFFFFFF);
  // Only the file with missing rows draws something: rows are stored bottom first, so both bottom
  // pixels and the first of the top row appear. A negative height, which puts the top row first,
  // draws nothing.
  const Case kCases[] = {
      {"top row first", bitmap_file(2, -2, 24, {1, 2, 3, 4}), {k, k, k, k}},
      {"rows of a huge header lie past the file", huge, {k, k, k, k}},
      {"four bits", four_bit, {k, k, k, k}},
      {"cut inside the palette", no_palette, {k, k, k, k}},
      {"header only", std::vector<std::uint8_t>(short_file.begin(), short_file.begin() + 40), {k, k, k, k}},
      {"rows past the end", short_file, {o + 1, k, o + 3, o + 4}},
  };
  for (const Case& c : kCases) {
    LoaderFixture f;
    f.picture("p", c.file);
    gfx::Frame& frame = f.frame(2, 2, 32);
    fill(frame, k);
    frame.changed = 0;
    f.loader.load_image(frame, 0, 0, "p", 1, 1, 0);
    EXPECT_EQ(pixels(frame), c.expected) << c.what;
    // The flag goes up for the files that drew nothing too, because each of them was found and
    // opened.
    EXPECT_EQ(frame.changed.load(), 1) << c.what;
  }
}

TEST(LoadImage, NamesEndAtTheirNulAndLongOnesAreRefused) {
  LoaderFixture f;
  f.picture("a", bitmap_file(1, 1, 24, {0x102030}));
  gfx::Frame& frame = f.frame(1, 1, 32);
  // The explicit length of 6 keeps the NUL and the letters after it in the string; the loader must
  // stop at the NUL and open "a.bmp".
  f.loader.load_image(frame, 0, 0, std::string("a\0junk", 6), 1, 1, 0);
  EXPECT_EQ(at(frame, 0, 0), 0xFF102030u);

  // 255 bytes of base name fit the 260-byte file name; 256 do not.
  const std::string folders = std::string(50, 'd') + "\\" + std::string(50, 'e') + "\\" + std::string(50, 'f') +
                              "\\" + std::string(50, 'g') + "\\";
  const std::string fits = folders + std::string(255 - folders.size(), 'n');
  // The file is 58 bytes long: the header of 54 and one 3-byte pixel padded to 4.
  f.dir.write("game/" + std::string(50, 'd') + "/" + std::string(50, 'e') + "/" + std::string(50, 'f') + "/" +
                  std::string(50, 'g') + "/" + std::string(255 - folders.size(), 'n') + ".bmp",
              std::string(reinterpret_cast<const char*>(bitmap_file(1, 1, 24, {0x445566}).data()), 58));
  f.loader.load_image(frame, 0, 0, fits, 1, 1, 0);
  EXPECT_EQ(at(frame, 0, 0), 0xFF445566u);
  EXPECT_TRUE(f.loader.probe_image_size(fits));
  frame.changed = 0;
  // One byte more and the name is refused before anything is opened, so changed stays 0. The alpha
  // flag is still set from the pair 0, 0.
  f.loader.load_image(frame, 0, 0, fits + "x", 0, 0, 0);
  f.loader.load_image(frame, 0, 0, std::string(5000, 'z'), 0, 0, 1);
  EXPECT_EQ(frame.changed.load(), 0);
  EXPECT_EQ(frame.has_alpha, 1);
  // The refused background request must not leave a pending load behind, or a later wait on this
  // frame would not end.
  EXPECT_EQ(frame.pending_loads.load(), 0);
  EXPECT_FALSE(f.loader.probe_image_size(std::string(300, 'p')));
}

TEST(LoadImage, TheFileAndTheDecodedArrayAreChargedWhileTheyAreNeeded) {
  LoaderFixture f;
  // 64 pixels of one colour: a literal and a run, 22 bytes of file, an array of 320 bytes.
  testing::Bits fe;
  fe.gamma(2).rgb(0x00ABCDEF).gamma(3).position(-1, 0).gamma(63);
  const std::vector<std::uint8_t> file = testing::picture_file('E', 24, 8, 8, fe);
  ASSERT_EQ(file.size(), 22u);
  f.picture("flat", file);
  // 300 bytes hold the file (22) but not the file and the array together (342). The array's 320
  // bytes are 80 entries of four, 16 more than the picture has pixels.
  base::MemoryBudget budget(300, &f.diagnostics);
  ImageLoader loader{f.resources, f.frames, f.settings, &budget, &f.diagnostics};
  gfx::Frame& frame = f.frame(8, 8, 32);
  fill(frame, 7);
  // Runs the same refusal on the calling thread and on a loader thread.
  for (const std::int32_t background : {0, 1}) {
    loader.load_image(frame, 0, 0, "flat", 1, 1, background);
    // The pixel may be read only after the join, since the second round draws from another thread.
    loader.join_loader_threads();
    EXPECT_EQ(at(frame, 3, 3), 7u) << background;  // the array did not fit: nothing drawn
  }
  const std::string log = kobu::testing::read_file(f.dir / "game/save/kobu_error.log");
  // The message names the file, the bytes wanted, the limit and the bytes in use; the 22 already
  // charged show that the file is still held while the array is asked for.
  EXPECT_NE(log.find(platform::sjis("画像「flat.bmp」の展開に320バイトが要りますが、メモリの上限300バイトのうち22バイトが使われています")),
            std::string::npos)
      << log;
  // Room for both: the picture is drawn, and every byte is given back afterwards.
  budget.set_limit(342);
  // 342 is the exact sum of both charges, so this load also fails if either is counted too high.
  loader.load_image(frame, 0, 0, "flat", 1, 1, 1);
  loader.join_loader_threads();
  EXPECT_EQ(at(frame, 3, 3), 0x00ABCDEFu);
  // Checked after the join, when the thread has given up both the array and the file.
  EXPECT_EQ(budget.in_use(), 0);
  // A file the budget cannot take is not read at all.
  budget.set_limit(10);
  fill(frame, 7);
  // With a limit of 10 the charge for the file itself fails, so there is nothing to decode and the
  // frame keeps its 7.
  loader.load_image(frame, 0, 0, "flat", 1, 1, 0);
  EXPECT_EQ(at(frame, 3, 3), 7u);
  EXPECT_NE(kobu::testing::read_file(f.dir / "game/save/kobu_error.log").find(platform::sjis("ファイル「flat.bmp」に22バイトが要ります")),
            std::string::npos);
}

TEST(ProbeNewFrameSize, HeadersThatCannotBeTrueAreRefusedAndLogged) {
  LoaderFixture f;
  // This loader gets no memory budget, and a null pointer is accepted for it.
  ImageLoader loader{f.resources, f.frames, f.settings, nullptr, &f.diagnostics};
  std::vector<std::uint8_t> short_bitmap = bitmap_file(4, 4, 24, std::vector<std::uint32_t>(16));
  // Rows are 12 bytes, so 54 + 36 + 11 = 101 bytes remain where 102 are needed, the numbers the
  // log line must show.
  short_bitmap.resize(54 + 12 * 3 + 11);  // the last row lacks a byte
  std::vector<std::uint8_t> unpadded = bitmap_file(3, 2, 24, std::vector<std::uint32_t>(6));
  // Three pixels need 9 bytes, padded to 12. The padding of the last row carries no pixels, so 54
  // + 12 + 9 = 75 bytes are enough.
  unpadded.resize(54 + 12 + 9);  // the last row without its padding is whole
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    std::optional<PictureSize> size;
  };
  // A size comes back when a frame can be made from it. The FE file claims 600 × 400 pixels but
  // has just two bytes of codes, so it is refused.
  const Case kCases[] = {
      {"whole", bitmap_file(3, 2, 24, std::vector<std::uint32_t>(6)), PictureSize{3, 2, 24}},
      {"unpadded", unpadded, PictureSize{3, 2, 24}},
      {"short", short_bitmap, std::nullopt},
      {"topdown", bitmap_file(2, -2, 24, std::vector<std::uint32_t>(4)), std::nullopt},
      {"eightp", {'8', 'P', 0x80, 0x02, 0xE0, 0x01}, PictureSize{640, 480, 8}},  // no decoder: made as claimed
      {"fe", testing::picture_file('E', 24, 600, 400, testing::Bits().bits(0, 8).bits(0, 8)), std::nullopt},
  };
  for (const Case& c : kCases) {
    f.picture(c.name, c.file);
    EXPECT_EQ(loader.probe_new_frame_size(c.name), c.size) << c.name;
    // Both probes run on the same file to keep them apart: the strict one may refuse a header that
    // this one still reports, negative height included.
    EXPECT_TRUE(loader.probe_image_size(c.name)) << c.name;  // the plain probe reads the header as it is
  }
  const std::string log = kobu::testing::read_file(f.dir / "game/save/kobu_error.log");
  EXPECT_NE(log.find(platform::sjis("画像「short.bmp」のヘッダーは4×4画素を示しますが、101バイトのファイルには入りきりません"
                                    "（少なくとも102バイト要ります）")),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(platform::sjis("画像「topdown.bmp」の大きさ2×-2ではフレームを作れません")), std::string::npos) << log;
}

TEST(LoadImage, BackgroundLoadThenDraw) {
  LoaderFixture f;
  std::vector<std::uint32_t> colours(300 * 200);
  // Scatters the colours over the range, and the mask clears the lowest blue bit so that none can
  // equal the transparent 0x0000FF and leave a gap.
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFE;
  f.picture("scene", bitmap_file(300, 200, 24, colours));
  gfx::Frame& frame = f.frame(300, 200, 32);
  f.loader.load_image(frame, 0, 0, "scene", 1, 1, 1);
  // The drawing command waits first, as every graphics command does.
  f.frames.wait_frame_loads(frame);
  auto ctx = f.frames.draw_context();
  // Covers x 0 to 9 of the first row. Without the wait above, the loader thread could write over
  // these pixels after the drawing.
  gfx::full(ctx, frame, 0, 0, 10, 1, 0xFFFFFFFF);
  EXPECT_EQ(frame.pending_loads.load(), 0);
  EXPECT_EQ(at(frame, 9, 0), 0xFFFFFFFFu);
  // The first pixel beyond the rectangle must still show the picture, and the last of the frame
  // proves that the load was complete.
  EXPECT_EQ(at(frame, 10, 0), 0xFF000000u | colours[10]);
  EXPECT_EQ(at(frame, 299, 199), 0xFF000000u | colours.back());
  EXPECT_EQ(frame.changed.load(), 1);
}

TEST(LoadImage, TwoBackgroundLoadsIntoOneFrameBothFinishWithoutMixing) {
  // Repeated because the order of the two threads is not fixed; a single round could miss a mix.
  for (int round = 0; round < 20; ++round) {
    LoaderFixture f;
    f.picture("red", bitmap_file(64, 64, 24, std::vector<std::uint32_t>(64 * 64, 0xFF0000)));
    // 0xFE and not 0xFF, since pure blue would be skipped as transparent and nothing would be
    // drawn.
    f.picture("blue", bitmap_file(64, 64, 24, std::vector<std::uint32_t>(64 * 64, 0x0000FE)));
    gfx::Frame& frame = f.frame(96, 64, 32);
    f.loader.load_image(frame, 0, 0, "red", 1, 1, 1);
    // Red covers x 0 to 63 and blue 32 to 95, so they share columns 32 to 63.
    f.loader.load_image(frame, 32, 0, "blue", 1, 1, 1);
    f.frames.wait_frame_loads(frame);
    ASSERT_EQ(frame.pending_loads.load(), 0);
    EXPECT_EQ(at(frame, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(at(frame, 95, 63), 0xFF0000FEu);
    // Where they overlap, one picture wins whole.
    const std::uint32_t winner = at(frame, 32, 0);
    for (std::int32_t y = 0; y < 64; ++y)
      for (std::int32_t x = 32; x < 64; ++x) ASSERT_EQ(at(frame, x, y), winner) << x << "," << y;
    // The loader threads' marks wait for the main thread to hand them on.
    EXPECT_TRUE(f.listener.marks.empty());
    f.frames.deliver_loader_marks();
    // Two loads with two marks each.
    EXPECT_EQ(f.listener.marks.size(), 4u);
  }
}

TEST(LoadImage, FinishedLoaderThreadsAreReleased) {
  LoaderFixture f;
  f.picture("p", bitmap_file(1, 1, 24, {1}));
  gfx::Frame& frame = f.frame(1, 1, 32);
  for (int i = 0; i < 5; ++i) f.loader.load_image(frame, 0, 0, "p", 1, 1, 1);
  f.frames.wait_frame_loads(frame);
  // At most five, not exactly five: a request may already have released threads that finished
  // before it.
  EXPECT_LE(f.loader.loader_threads(), 5u);
  f.loader.join_loader_threads();
  EXPECT_EQ(f.loader.loader_threads(), 0u);
  f.loader.load_image(frame, 0, 0, "p", 1, 1, 1);
  // The wait ends when the loads are done, which may be shortly before the thread itself has
  // ended. That is why the loop below has to try more than once.
  f.frames.wait_frame_loads(frame);
  // The next request releases the finished thread before starting its own.
  while (f.loader.loader_threads() != 0) {
    // A load on the calling thread starts no thread of its own, so the count can fall to 0 here.
    f.loader.load_image(frame, 0, 0, "p", 1, 1, 0);
    std::this_thread::yield();
  }
  EXPECT_EQ(f.loader.loader_threads(), 0u);
}

TEST(ProbeImageSize, HeaderFieldsByKind) {
  LoaderFixture f;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    std::optional<PictureSize> size;
  };
  // Sizes are unsigned with the low byte first, so 0xFF 0xFF is 65535. The depth is read as a
  // signed byte: 0xE0 gives −32 for the FE file. A header that stops before the height gives no
  // size.
  const Case kCases[] = {
      {"eightp", {'8', 'P', 0x80, 0x02, 0xE0, 0x01}, PictureSize{640, 480, 8}},
      {"fc", {'F', 'C', 24, 0, 0x10, 0x00, 0x20, 0x00}, PictureSize{16, 32, 24}},
      {"fd", {'F', 'd', 32, 0, 0xFF, 0xFF, 0x01, 0x00}, PictureSize{65535, 1, 32}},
      {"fe", {'F', 0xC5, 0xE0, 0, 3, 0, 4, 0}, PictureSize{3, 4, -32}},
      {"bmp", bitmap_file(5, -7, 24, std::vector<std::uint32_t>(35)), PictureSize{5, -7, 24}},
      {"short", {'F', 'D', 32, 0, 1}, std::nullopt},
  };
  for (const Case& c : kCases) {
    // FC has a readable header here though recognise_format does not know it, so a size from this
    // probe does not mean that the file can be drawn.
    f.picture(c.name, c.file);
    EXPECT_EQ(f.loader.probe_image_size(c.name), c.size) << c.name;
  }
  EXPECT_EQ(f.loader.probe_image_size("missing"), std::nullopt);
}

TEST(RecogniseFormat, FirstBytes) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    PictureFormat format;
  };
  // The second byte of FD may be upper case, lower case or 0xC4, which is 'D' with the top bit
  // set. A bitmap needs both capitals.
  const Case kCases[] = {
      {{'F', 'D'}, PictureFormat::Fd}, {{'F', 'd'}, PictureFormat::Fd}, {{'F', 0xC4}, PictureFormat::Fd},
      {{'F', 'E'}, PictureFormat::Fe}, {{'F', 'e'}, PictureFormat::Fe}, {{'F', 'C'}, PictureFormat::Unknown},
      {{'B', 'M'}, PictureFormat::Bitmap}, {{'B', 'm'}, PictureFormat::Unknown}, {{'F'}, PictureFormat::Unknown},
      {{}, PictureFormat::Unknown},
  };
  // An empty vector may hand over a null pointer, so the size must be tested before the first byte
  // is read.
  for (const Case& c : kCases) EXPECT_EQ(recognise_format(c.bytes.data(), c.bytes.size()), c.format);
}

}  // namespace
}  // namespace kobu::screen
