/*
 * Checks how character art becomes pixels, then that the program's icons and cursors come out
 * whole. picture_from_art() reports faulty art by returning an empty picture of size zero, so the
 * size checks on the real pictures also catch a bad row or character in their drawings. Icons are
 * looked up by resource number, cursors by resource number or by shape.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "host/picture_art.h"
#include "host/program_cursors.h"
#include "host/program_icons.h"

namespace kobu::host {
namespace {

constexpr ArtColour kTwoColours[] = {{'.', 0x00000000}, {'#', 0xFF102030}};

TEST(PictureArt, OneCharacterAPixelTopRowFirst) {
  constexpr std::string_view kRows[] = {"#..", ".##"};
  const platform::ProgramPicture p = picture_from_art(7, kRows, kTwoColours);
  EXPECT_EQ(p.resource, 7);
  EXPECT_EQ(p.width, 3);
  EXPECT_EQ(p.height, 2);
  // The first row gives colour, clear, clear and the second clear, colour, colour, stored one
  // after the other without padding.
  EXPECT_EQ(p.pixels, (std::vector<std::uint32_t>{0xFF102030, 0, 0, 0, 0xFF102030, 0xFF102030}));
}

TEST(PictureArt, UnevenRowsOrUnknownCharactersGiveNoPicture) {
  constexpr std::string_view kUneven[] = {"##", "#"};
  constexpr std::string_view kUnknown[] = {"#x"};
  // The third entry is art with no rows at all, which is refused in the same way.
  for (const auto rows : {std::span<const std::string_view>(kUneven), std::span<const std::string_view>(kUnknown),
                          std::span<const std::string_view>()}) {
    const platform::ProgramPicture p = picture_from_art(1, rows, kTwoColours);
    EXPECT_EQ(p.width, 0);
    EXPECT_EQ(p.height, 0);
    EXPECT_TRUE(p.pixels.empty());
  }
}

// Each of the program's pictures is drawn completely: 32 x 32, every character known.
void expect_whole_picture(const platform::ProgramPicture& p, int resource) {
  EXPECT_EQ(p.resource, resource);
  EXPECT_EQ(p.width, 32) << resource;
  EXPECT_EQ(p.height, 32) << resource;
  EXPECT_EQ(p.pixels.size(), 32u * 32u) << resource;
}

TEST(ProgramIcons, TheWindowAndTheMinimisedIcon) {
  for (const int resource : {kWindowIcon, kMinimisedIcon}) {
    const platform::ProgramPicture icon = program_icon(resource);
    expect_whole_picture(icon, resource);
    EXPECT_EQ(icon.pixels[0], 0x00000000u) << resource;  // rounded corners
    // Row 16, column 2: the left edge at half height.
    EXPECT_EQ(icon.pixels[16 * 32 + 2], 0xFFE0B040u) << resource;  // the frame
  }
  EXPECT_NE(program_icon(kWindowIcon).pixels, program_icon(kMinimisedIcon).pixels);
  // A number that is not an icon gives an empty picture.
  EXPECT_TRUE(program_icon(110).pixels.empty());
}

TEST(ProgramCursors, EveryShapeHasAPictureWithItsHotSpotOnIt) {
  for (const int resource : kCursorResources) {
    const platform::CursorPicture cursor = program_cursor(resource);
    expect_whole_picture(cursor.picture, resource);
    const platform::Point hot = cursor.hot_spot;
    // Checked first, because the hot spot is used as an index on the next line.
    ASSERT_TRUE(hot.x >= 0 && hot.x < 32 && hot.y >= 0 && hot.y < 32) << resource;
    // The top byte is alpha: the hot spot has to lie on an opaque pixel.
    EXPECT_EQ(cursor.picture.pixels[static_cast<std::size_t>(hot.y * 32 + hot.x)] >> 24, 0xFFu) << resource;
  }
  const platform::CursorPicture none = program_cursor(106);
  EXPECT_TRUE(none.picture.pixels.empty());
  // An unknown cursor keeps the number asked for, so only the empty pixels tell that there is
  // none.
  EXPECT_EQ(none.picture.resource, 106);
}

TEST(ProgramCursors, ShapesTwoToThirteenAreTheCursorResourcesInOrder) {
  // The resource numbers have gaps, so the shape is an index into this list: shape 2 is 105 and
  // shape 13 is 127.
  const int kExpected[] = {105, 108, 116, 117, 119, 121, 122, 123, 124, 125, 126, 127};
  for (std::int32_t shape = 2; shape <= 13; ++shape) {
    const platform::CursorPicture cursor = program_cursor_shape(shape);
    EXPECT_EQ(cursor.picture.resource, kExpected[shape - 2]) << shape;
    EXPECT_FALSE(cursor.picture.pixels.empty()) << shape;
  }
  for (const std::int32_t shape : {-1, 0, 1, 14}) EXPECT_TRUE(program_cursor_shape(shape).picture.pixels.empty()) << shape;
}

}  // namespace
}  // namespace kobu::host
