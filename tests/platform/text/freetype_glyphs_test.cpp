#include "platform/text/freetype_glyphs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/headless/headless_fonts.h"
#include "platform/text/text_encoding.h"

namespace kobu::platform {
namespace {

constexpr GlyphMatrix kUpright{0, -0x10000, 0x10000, 0};

// Every face is IPA Gothic, as on the headless platform.
struct Gothic {
  int finds = 0;
  FreeTypeGlyphs glyphs{[this](std::string_view) {
    ++finds;
    return std::optional<FontFile>(FontFile{kHeadlessFaceFile, 0});
  }};
  Gothic() {
    if (!std::filesystem::exists(kHeadlessFaceFile))
      ADD_FAILURE() << kHeadlessFaceFile << " is missing (fonts-ipafont-gothic)";
  }
};

std::uint16_t code_of(std::string_view utf8) {
  const std::string s = sjis(utf8);
  return static_cast<std::uint16_t>(s.size() == 2
                                        ? (static_cast<unsigned char>(s[0]) << 8) | static_cast<unsigned char>(s[1])
                                        : static_cast<unsigned char>(s[0]));
}

std::size_t set_bits(const RasterGlyph& g) {
  std::size_t n = 0;
  for (std::uint32_t y = 0; y < g.metrics.black_box_y; ++y)
    for (std::uint32_t x = 0; x < g.metrics.black_box_x; ++x) n += g.bit(x, y);
  return n;
}

// Where the middle of the ink lies in the black box.
std::string ink_quarter(const RasterGlyph& g) {
  double sx = 0, sy = 0;
  const double n = static_cast<double>(set_bits(g));
  for (std::uint32_t y = 0; y < g.metrics.black_box_y; ++y)
    for (std::uint32_t x = 0; x < g.metrics.black_box_x; ++x)
      if (g.bit(x, y)) sx += x + 0.5, sy += y + 0.5;
  const bool left = sx / n < g.metrics.black_box_x / 2.0, upper = sy / n < g.metrics.black_box_y / 2.0;
  return std::string(upper ? "upper" : "lower") + (left ? " left" : " right");
}

TEST(FreeTypeGlyphs, TheCellHeightAndTheAverageWidthScaleTheFace) {
  Gothic g;
  // IPA Gothic: 2048 units an em, a cell of 1802 + 401, an average width of 1024. A cell of
  // 24 has an ascent of 1802 × 24 / 2203 = 19.6; a width of 12 makes full-width glyphs 24.
  const auto a = g.glyphs.glyph_outline({24, 12, "x"}, 'A', {});
  ASSERT_TRUE(a);
  EXPECT_EQ(a->ascent, 20);
  EXPECT_EQ(a->metrics, (GlyphMetrics{12, 16, 0, 17, 12, 0}));
  const auto kana = g.glyphs.glyph_outline({24, 12, "x"}, code_of("あ"), {});
  EXPECT_EQ(kana->metrics.cell_inc_x, 24);
  // A negative height is the em: 24 of them, ascent 1802 × 24 / 2048 = 21.1.
  EXPECT_EQ(g.glyphs.glyph_outline({-24, 12, "x"}, 'A', {})->ascent, 21);
  // Eight times the size: the same glyph at eight times the resolution.
  const auto big = g.glyphs.glyph_outline({24 * 8, 12 * 8, "x"}, 'A', {});
  EXPECT_EQ(big->ascent, 157);
  EXPECT_NEAR(big->metrics.black_box_x, 8 * 12, 8);
  EXPECT_NEAR(big->metrics.black_box_y, 8 * 16, 8);
}

TEST(FreeTypeGlyphs, BitsAreRowsOfThirtyTwoBitUnitsInsideTheBlackBox) {
  Gothic g;
  const auto kana = g.glyphs.glyph_outline({40, 20, "x"}, code_of("あ"), {});
  ASSERT_TRUE(kana);
  const GlyphMetrics& m = kana->metrics;
  EXPECT_EQ(kana->row_bytes(), (m.black_box_x + 31) / 32 * 4);
  EXPECT_EQ(kana->bits.size(), kana->row_bytes() * m.black_box_y);
  EXPECT_GT(set_bits(*kana), m.black_box_x * m.black_box_y / 8);
  // Nothing lies in the padding.
  for (std::uint32_t y = 0; y < m.black_box_y; ++y)
    for (std::uint32_t x = m.black_box_x; x < kana->row_bytes() * 8; ++x) EXPECT_FALSE(kana->bit(x, y));
}

TEST(FreeTypeGlyphs, ASpaceIsAnEmptyBoxThatStillAdvances) {
  Gothic g;
  for (const std::uint16_t code : {std::uint16_t{' '}, code_of("　")}) {
    const auto space = g.glyphs.glyph_outline({24, 12, "x"}, code, {});
    ASSERT_TRUE(space);
    EXPECT_EQ(space->metrics.black_box_x, 0u) << code;
    EXPECT_EQ(space->metrics.black_box_y, 0u);
    EXPECT_TRUE(space->bits.empty());
    EXPECT_EQ(space->metrics.cell_inc_x, code == ' ' ? 12 : 24);
  }
}

TEST(FreeTypeGlyphs, TheVerticalFaceLaysDoubleBytesSidewaysAndTheMatrixTurnsThemUpright) {
  Gothic g;
  const FontRequest vertical{24, 12, "@x"};
  // "厂" has its ink in the upper left of its box. A quarter turn to the left puts it in the
  // lower left; the matrix turns it back.
  const std::uint16_t bracket = code_of("厂");
  const auto across = g.glyphs.glyph_outline({24, 12, "x"}, bracket, {});
  const auto sideways = g.glyphs.glyph_outline(vertical, bracket, {});
  const auto upright = g.glyphs.glyph_outline(vertical, bracket, kUpright);
  ASSERT_TRUE(across && sideways && upright);
  EXPECT_EQ(ink_quarter(*across), "upper left");
  EXPECT_EQ(ink_quarter(*sideways), "lower left");
  EXPECT_EQ(ink_quarter(*upright), "upper left");
  EXPECT_EQ(upright->metrics.black_box_x, sideways->metrics.black_box_y);
  EXPECT_EQ(upright->metrics.black_box_y, sideways->metrics.black_box_x);
  // The pen goes down by the em, scaled by the width: 2048 × 12 / 1024.
  EXPECT_EQ(upright->metrics.cell_inc_x, 0);
  EXPECT_EQ(upright->metrics.cell_inc_y, -24);
  // Single bytes are not laid down.
  EXPECT_EQ(g.glyphs.glyph_outline(vertical, 'A', {})->metrics,
            g.glyphs.glyph_outline({24, 12, "x"}, 'A', {})->metrics);
}

TEST(FreeTypeGlyphs, TheVerticalFormTakesTheFacesVerticalAlternates) {
  Gothic g;
  // The long vowel mark runs along the line: across it lies flat, down the column it stands.
  const std::uint16_t mark = code_of("ー");
  const auto across = g.glyphs.glyph_outline({24, 12, "x"}, mark, {});
  const auto down = g.glyphs.glyph_outline({24, 12, "@x"}, mark, kUpright);
  ASSERT_TRUE(across && down);
  EXPECT_GT(across->metrics.black_box_x, 3 * across->metrics.black_box_y);
  EXPECT_GT(down->metrics.black_box_y, 3 * down->metrics.black_box_x);
  // The opening bracket of a column opens downwards: its ink at the top right of its box.
  EXPECT_EQ(ink_quarter(*g.glyphs.glyph_outline({24, 12, "@x"}, code_of("「"), kUpright)), "upper right");
}

TEST(FreeTypeGlyphs, GlyphsAreKeptAndFacesLookedUpOnce) {
  Gothic g;
  const auto first = g.glyphs.glyph_outline({24, 12, "x"}, 'A', {});
  const auto again = g.glyphs.glyph_outline({24, 12, "x"}, 'A', {});
  EXPECT_EQ(first.get(), again.get());
  EXPECT_EQ(g.glyphs.kept_glyphs(), 1u);
  g.glyphs.glyph_outline({24, 12, "x"}, 'B', {});
  g.glyphs.glyph_outline({24, 12, "@x"}, 'B', {});  // the vertical form of the same face name
  EXPECT_EQ(g.finds, 1);
  EXPECT_EQ(g.glyphs.kept_glyphs(), 3u);
}

TEST(FreeTypeGlyphs, NoFaceOrAHugeSizeGivesNoGlyph) {
  FreeTypeGlyphs none([](std::string_view) { return std::optional<FontFile>(); });
  EXPECT_EQ(none.glyph_outline({24, 12, "x"}, 'A', {}), nullptr);
  FreeTypeGlyphs missing([](std::string_view) { return std::optional<FontFile>(FontFile{"/nonexistent.ttf", 0}); });
  EXPECT_EQ(missing.glyph_outline({24, 12, "x"}, 'A', {}), nullptr);
  Gothic g;
  EXPECT_EQ(g.glyphs.glyph_outline({0x7FFFFFF8, 0x3FFFFFF8, "x"}, code_of("あ"), {}), nullptr);
  // Control bytes and unmapped codes draw the face's missing-glyph box.
  const auto line_feed = g.glyphs.glyph_outline({24, 12, "x"}, '\n', {});
  ASSERT_TRUE(line_feed);
  EXPECT_GT(line_feed->metrics.black_box_x, 0u);
}

}  // namespace
}  // namespace kobu::platform
