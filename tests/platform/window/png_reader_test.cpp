// A PNG read back into pixels is what was written, and what is not a whole PNG, or is one
// larger than asked for, gives nothing.
#include "platform/window/png_reader.h"

#include <gtest/gtest.h>

#include "platform/window/png_writer.h"

namespace kobu::platform {
namespace {

const std::vector<std::uint32_t> kPicture = {0xFF102030, 0xFF405060, 0xFF708090,
                                             0xFFFFFFFF, 0xFF000000, 0xFF0A0B0C};

TEST(PngReader, WhatWasWrittenComesBack) {
  const std::vector<std::uint8_t> png = encode_png_rgb(3, 2, kPicture.data(), 3);
  const std::optional<PngPicture> read = decode_png_rgb(png, 6);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->width, 3);
  EXPECT_EQ(read->height, 2);
  EXPECT_EQ(read->pixels, kPicture);
}

TEST(PngReader, ABrokenOrTooLargePictureGivesNothing) {
  const std::vector<std::uint8_t> png = encode_png_rgb(3, 2, kPicture.data(), 3);
  EXPECT_FALSE(decode_png_rgb(png, 5));  // 6 pixels
  EXPECT_FALSE(decode_png_rgb({}, 100));
  const std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'p', 'n', 'g'};
  EXPECT_FALSE(decode_png_rgb(text, 100));
  for (std::size_t cut : {std::size_t{8}, std::size_t{33}, png.size() - 20}) {
    const std::vector<std::uint8_t> short_png(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_FALSE(decode_png_rgb(short_png, 100)) << cut;
  }
}

}  // namespace
}  // namespace kobu::platform
