/*
 * Checks how text is laid out and painted, from the characters of a string down to single pixels.
 * Most cases draw through a fixture whose fake rasteriser returns one prepared glyph and records
 * each request, so a test can compare three things: the fonts, codes and matrices asked for, the
 * marks left in the drawing context, and the pixels of a 64 × 64 frame. One case uses real
 * FreeType glyphs instead and compares drawing with and without caches. The last turns a print
 * mode into a style and draws nothing.
 */
#include "screen/text_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/freetype_glyphs.h"
#include "platform/headless/headless_fonts.h"
#include "platform/text/text_encoding.h"
#include "tests/gfx/gfx_testing.h"
#include "tests/screen/text_testing.h"

namespace kobu::screen {
namespace {

using gfx::testing::at;
using gfx::testing::make_frame;
using gfx::testing::Point;
using platform::sjis;
using testing::FakeGlyphs;
using testing::solid_glyph;

constexpr platform::GlyphMatrix kIdentity{};
// A quarter turn: the diagonal is zero and the other two terms have opposite signs. Double-byte
// characters are requested with it when text runs downwards.
constexpr platform::GlyphMatrix kUpright{0, -0x10000, 0x10000, 0};

// The default 8 × 8 solid glyph is one whole pixel to the anti-aliased renderer, which works in
// eighths of a pixel, so each character lights a single pixel that is easy to locate.
struct Fixture {
  gfx::testing::Drawing drawing;
  FakeGlyphs glyphs;
  std::string face = sjis("ＭＳ 明朝");
  std::unique_ptr<gfx::Frame> frame = make_frame(64, 64, 32);

  explicit Fixture(platform::RasterGlyph glyph = solid_glyph(8, 8)) : glyphs(std::move(glyph)) {}
  void draw(std::int32_t x, std::int32_t y, const TextStyle& style, std::string_view text) {
    draw_text({glyphs, face, drawing.ctx}, *frame, x, y, style, text);
  }
  std::vector<std::uint16_t> codes() const {
    std::vector<std::uint16_t> out;
    for (const auto& r : glyphs.requests) out.push_back(r.code);
    return out;
  }
};

// The trailing 0 selects the renderer; the two zeros before it are the second colour and the
// background.
TextStyle anti_aliased(std::int32_t size_w, std::int32_t size_h) { return {size_w, size_h, 0xFFFFFFFF, 0, 0, 0}; }

// With size 24 the cells start at x = 10, then 10 + 12 = 22, 22 + 12 = 34 and 34 + 24 = 58.
TEST(DrawText, SingleBytesAdvanceHalfTheWidthAndDoubleBytesAllOfIt) {
  Fixture f;
  f.draw(10, 5, anti_aliased(24, 24), "AA" + sjis("あい"));
  EXPECT_EQ(f.codes(), (std::vector<std::uint16_t>{0x41, 0x41, 0x82A0, 0x82A2}));
  for (const auto& r : f.glyphs.requests) {
    EXPECT_EQ(r.font, (platform::FontRequest{24 * 8, 12 * 8, f.face}));  // eight times larger
    EXPECT_EQ(r.matrix, kIdentity);
  }
  // Two marks a character: the cell's corner and (size_w + 4, |size_h| + 4) from it.
  EXPECT_EQ(f.drawing.marks(),
            (std::vector<Point>{{10, 5}, {38, 33}, {22, 5}, {50, 33}, {34, 5}, {62, 33}, {58, 5}, {86, 33}}));
  // The solid glyph covers the corner pixel of each cell.
  for (const std::int32_t x : {10, 22, 34}) EXPECT_EQ(at(*f.frame, x, 5), 0x00FFFFFFu) << x;
  // The glyph's eight columns fold into one pixel, so the neighbour stays blank.
  EXPECT_EQ(at(*f.frame, 11, 5), 0u);
}

TEST(DrawText, NegativeSizeHeightWritesDownwardsWithTheVerticalFace) {
  Fixture f;
  f.draw(10, 5, anti_aliased(24, -24), sjis("あ") + "A" + sjis("・"));
  // An assertion, not an expectation, because the lines below index three requests.
  ASSERT_EQ(f.codes(), (std::vector<std::uint16_t>{0x82A0, 0x41, 0x8145}));
  // Width and height trade places: width |size_h| / 2, height 2 × (size_w / 2).
  const platform::FontRequest vertical{2 * 12 * 8, 12 * 8, "@" + f.face};
  EXPECT_EQ(f.glyphs.requests[0].font, vertical);
  EXPECT_EQ(f.glyphs.requests[0].matrix, kUpright);
  EXPECT_EQ(f.glyphs.requests[1].font, vertical);
  EXPECT_EQ(f.glyphs.requests[1].matrix, kIdentity);  // single bytes stay as the face draws them
  // The dot comes from the gothic dot font, never its vertical form.
  EXPECT_EQ(f.glyphs.requests[2].font, (platform::FontRequest{2 * 12 * 8, 12 * 8, sjis("ＭＳ ゴシック")}));
  EXPECT_EQ(f.glyphs.requests[2].matrix, kUpright);
  // Downwards, each character advances by the full 24, the single byte included: y goes 5, 29, 53
  // while x stays at 10.
  EXPECT_EQ(f.drawing.marks(), (std::vector<Point>{{10, 5}, {38, 33}, {10, 29}, {38, 57}, {10, 53}, {38, 81}}));
}

TEST(DrawText, TheDotUsesTheDotFontAcrossToo) {
  Fixture f;
  f.draw(0, 0, {16, 16, 0xFFFFFFFF, 0, 0, kRendererOneBit}, sjis("あ・"));
  ASSERT_EQ(f.glyphs.requests.size(), 2u);
  EXPECT_EQ(f.glyphs.requests[0].font, (platform::FontRequest{16, 8, f.face}));  // one bit: the size as given
  EXPECT_EQ(f.glyphs.requests[1].font, (platform::FontRequest{16, 8, sjis("ＭＳ ゴシック")}));
  EXPECT_EQ(f.glyphs.requests[1].matrix, kIdentity);
}

TEST(DrawText, ControlBytesAreGlyphsOnTheSameLine) {
  Fixture f;
  f.draw(0, 0, anti_aliased(24, 24), "A\nB\tC");
  EXPECT_EQ(f.codes(), (std::vector<std::uint16_t>{0x41, 0x0A, 0x42, 0x09, 0x43}));
  std::vector<std::int32_t> cells;
  // Marks come in pairs, so a step of two picks out the corner of each cell.
  for (std::size_t i = 0; i < f.drawing.marks().size(); i += 2) cells.push_back(f.drawing.marks()[i].first);
  EXPECT_EQ(cells, (std::vector<std::int32_t>{0, 12, 24, 36, 48}));
  EXPECT_EQ(f.drawing.marks()[2].second, 0);
}

TEST(DrawText, TheTextEndsAtANulAndALoneLeadBytePairsWithIt) {
  Fixture f;
  // The explicit length keeps the NUL and the B in the string; built from the bare literal it
  // would end after the A and the case would prove nothing.
  f.draw(0, 0, anti_aliased(24, 24), std::string("A\0B", 3));
  EXPECT_EQ(f.codes(), (std::vector<std::uint16_t>{0x41}));
  Fixture g;
  g.draw(0, 0, anti_aliased(24, 24), "A\x82");
  EXPECT_EQ(g.codes(), (std::vector<std::uint16_t>{0x41, 0x8200}));
}

TEST(DrawText, ANegativeCornerDrawsNothing) {
  for (const Point& corner : {Point{-1, 0}, Point{0, -1}}) {
    Fixture f;
    f.draw(corner.first, corner.second, anti_aliased(24, 24), "AB");
    EXPECT_TRUE(f.glyphs.requests.empty());
    EXPECT_TRUE(f.drawing.marks().empty());
    EXPECT_EQ(gfx::testing::pixels(*f.frame), std::vector<std::uint32_t>(64 * 64, 0));
  }
}

TEST(DrawText, TheGlyphSitsAtItsOriginBelowTheAscent) {
  // Worked for "one bit down": c = 2 × (9 / 2) = 8, so x = 2 + 8 − 7 = 3 and y = 1, which lands on
  // (23, 21). A single byte in the same style follows the rule for across: x = 2, y = 7 + 1 = 8,
  // giving (22, 28).
  struct Case {
    const char* what;
    TextStyle style;
    std::string text;
    // Measured in pixels for the one-bit renderer and in eighths for the anti-aliased one, hence
    // 16, −8 and 56 where the former has 2, −1 and 7.
    platform::RasterGlyph glyph;
    Point pixel;  // where the one covered pixel lands, the cell being at (20, 20)
  };
  // Across: (origin x, ascent − origin y). Down, double byte: (origin x + c − ascent,
  // −origin y), c = 2 × (|size_h| / 2) for one bit, the font's height in eighths otherwise.
  const Case kCases[] = {
      {"one bit across", {10, 9, 0xFFFFFFFF, 0, 0, kRendererOneBit}, "A", solid_glyph(1, 1, 2, -1, 7), {22, 28}},
      {"one bit down", {10, -9, 0xFFFFFFFF, 0, 0, kRendererOneBit}, sjis("あ"), solid_glyph(1, 1, 2, -1, 7), {23, 21}},
      {"one bit down, single byte",
       {10, -9, 0xFFFFFFFF, 0, 0, kRendererOneBit},
       "A",
       solid_glyph(1, 1, 2, -1, 7),
       {22, 28}},
      {"anti-aliased across", anti_aliased(10, 9), "A", solid_glyph(8, 8, 16, -8, 56), {22, 28}},
      // c = 8 × 2 × (10 / 2) = 80 eighths: x = (16 + 80 − 56) / 8 = 5, y = 8 / 8 = 1.
      {"anti-aliased down", anti_aliased(10, -9), sjis("あ"), solid_glyph(8, 8, 16, -8, 56), {25, 21}},
  };
  for (const Case& c : kCases) {
    Fixture f(c.glyph);
    f.draw(20, 20, c.style, c.text);
    // Every lit pixel is collected, so a stray one fails the case as surely as a misplaced one.
    std::vector<Point> covered;
    for (std::int32_t y = 0; y < 64; ++y)
      for (std::int32_t x = 0; x < 64; ++x)
        if (at(*f.frame, x, y) != 0) covered.emplace_back(x, y);
    EXPECT_EQ(covered, std::vector<Point>{c.pixel}) << c.what;
  }
}

TEST(DrawText, WithoutAGlyphTheCellsAreStillMarkedAndPassed) {
  Fixture f;
  f.glyphs.glyph = nullptr;
  f.draw(0, 0, anti_aliased(24, 24), "AB");
  // The second cell still starts at 12, half of size_w: the advance comes from the style, not from
  // the glyph.
  EXPECT_EQ(f.drawing.marks(), (std::vector<Point>{{0, 0}, {28, 28}, {12, 0}, {40, 28}}));
  EXPECT_EQ(gfx::testing::pixels(*f.frame), std::vector<std::uint32_t>(64 * 64, 0));
}

TEST(DrawText, KeptBlocksAndGlyphsDrawTheSamePixelsAsFreshOnes) {
  // Any face name, with or without "@", resolves to the same headless font file.
  const auto gothic = [](std::string_view) {
    return std::optional<platform::FontFile>(platform::FontFile{platform::kHeadlessFaceFile, 0});
  };
  platform::FreeTypeGlyphs kept(gothic), fresh(gothic, false);
  // Shared by all renderers and both directions, so a block reused for the wrong style would show
  // up as differing pixels.
  GlyphBlockCache blocks;
  gfx::testing::Drawing drawing;
  const std::string face = sjis("ＭＳ ゴシック");
  const std::string text = sjis("あいあい、Ａa「」・") + "Aa";
  for (const std::int32_t renderer :
       {kRendererAntiAliased, kRendererOneBit, static_cast<std::int32_t>(kStandardOutlineShape)}) {
    for (const std::int32_t size_h : {24, -24}) {
      auto a = make_frame(320, 320, 32), b = make_frame(320, 320, 32);
      gfx::testing::fill(*a, 0x80406080);
      gfx::testing::fill(*b, 0x80406080);
      const TextStyle style{23, size_h, 0xFFFFFFFF, 0xFF000080, -1, renderer};
      // The second round is drawn over the first, one pixel to the right, so kept blocks must also
      // be right at another position.
      for (int round = 0; round < 2; ++round) {  // the second round comes from what was kept
        draw_text({kept, face, drawing.ctx, &blocks}, *a, 3 + round, 5, style, text);
        draw_text({fresh, face, drawing.ctx, nullptr}, *b, 3 + round, 5, style, text);
      }
      EXPECT_EQ(gfx::testing::pixels(*a), gfx::testing::pixels(*b)) << renderer << " " << size_h;
      // Guards against both pictures being left untouched, which would make the comparison above
      // pass for nothing.
      EXPECT_NE(gfx::testing::pixels(*a), std::vector<std::uint32_t>(320 * 320, 0x80406080));
    }
  }
  // Shows that the caches really were filled; otherwise equal pixels would say nothing about
  // reuse.
  EXPECT_GT(blocks.size(), 0u);
  EXPECT_GT(kept.kept_glyphs(), 0u);
  EXPECT_EQ(fresh.kept_glyphs(), 0u);
}

TEST(PrintStyle, TheModeChoosesTheRenderer) {
  struct Case {
    std::uint32_t mode;
    std::int32_t renderer, background;
    std::uint32_t colour2;
  };
  // The first three modes are matched as whole words: 0xFF00FF00 shares its low 24 bits with the
  // one-bit mode but still gets the outline. A mode that matches none of them becomes the second
  // colour itself.
  const Case kCases[] = {
      {0x00FF00, kRendererOneBit, 0, 0xFFFFFFFF},
      {0xFF0000, kRendererAntiAliased, 0, 0xFFFFFFFF},
      {0x0000FF, kRendererAntiAliased, -1, 0xFFFFFFFF},
      {0x123456, static_cast<std::int32_t>(kStandardOutlineShape), 0, 0x123456},
      {0xFF00FF00, static_cast<std::int32_t>(kStandardOutlineShape), 0, 0xFF00FF00},
  };
  for (const Case& c : kCases) {
    const TextStyle s = print_style(24, -24, 0xFF808080, c.mode);
    EXPECT_EQ(s.size_w, 24);
    EXPECT_EQ(s.size_h, -24);
    EXPECT_EQ(s.colour, 0xFF808080u);
    EXPECT_EQ(s.renderer, c.renderer) << std::hex << c.mode;
    EXPECT_EQ(s.background, c.background) << std::hex << c.mode;
    EXPECT_EQ(s.colour2, c.colour2) << std::hex << c.mode;
  }
}

}  // namespace
}  // namespace kobu::screen
