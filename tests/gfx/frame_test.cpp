/*
 * Checks how a single frame is laid out in memory and what a new one contains. A frame owns one
 * storage block with its 16-byte aligned pixels inside; rows run bottom-up, and pixel_address and
 * the origin and steps set by frame_prepare must lead to the same bytes. Sizes that cannot be made
 * yield no frame, and frame_destroy hands a texture to the releaser.
 */
#include "gfx/frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tests/gfx/gfx_testing.h"

namespace kobu::gfx {
namespace {

using testing::make_frame;

TEST(FrameCreate, StorageIsPaddedRowsTimesHeightPlus32AndPixelsAreAligned) {
  struct Case {
    std::int32_t w, h, bits;
    std::size_t storage;
  };
  // The size rounds each row up to 4 bytes: 5 pixels of 24 bits are 15 bytes, padded to 16. The
  // extra 32 bytes leave room to move the pixels up to an aligned address, and an empty frame
  // still has them.
  const Case kCases[] = {
      {3, 2, 8, 4 * 2 + 32},      {1, 1, 8, 4 + 32},       {640, 480, 0, 2560 * 480 + 32},
      {5, 1, 24, 16 + 32},        {7, 3, 16, 16 * 3 + 32}, {0, 0, 32, 32},
      {4, 5, 32, 16 * 5 + 32},
  };
  for (const Case& c : kCases) {
    const auto f = make_frame(c.w, c.h, c.bits);
    ASSERT_TRUE(f) << c.w << "x" << c.h;
    EXPECT_EQ(f->storage_size, c.storage) << c.w << "x" << c.h << "x" << c.bits;
    EXPECT_EQ(frame_storage_size(c.w, c.h, c.bits), static_cast<std::int64_t>(c.storage));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(f->pixels) % 16, 0u);
    EXPECT_LT(f->pixels - f->storage.get(), 16);
  }
}

TEST(FrameCreate, FieldsOfANewFrame) {
  const auto f = make_frame(640, 480, 0);
  EXPECT_EQ(f->width, 640);
  EXPECT_EQ(f->height, 480);
  EXPECT_EQ(f->bits_per_pixel, 32);
  EXPECT_EQ(f->has_alpha, 0);
  EXPECT_EQ(f->changed.load(), 1);
  EXPECT_EQ(f->pending_loads.load(), 0);
  EXPECT_EQ(f->texture, nullptr);
  EXPECT_EQ(f->red_mask, 0x00FF0000u);
  EXPECT_EQ(f->green_mask, 0x0000FF00u);
  EXPECT_EQ(f->blue_mask, 0x000000FFu);
  EXPECT_EQ(f->red_shift + f->green_shift + f->blue_shift, 0);
  for (std::size_t i = 0; i < f->storage_size; ++i) ASSERT_EQ(f->storage[i], 0) << i;
  for (std::uint32_t c : f->palette) ASSERT_EQ(c, 0u);
}

TEST(FrameCreate, AlphaAndTextureModeFromDepthModeAndDisplay) {
  struct Case {
    std::int32_t bits, mode;
    bool textures_3d;
    std::int32_t has_alpha, texture_mode;
  };
  // Alpha needs 32 bits, which a depth of 0 also gives, and a mode of 2 or more. With 3D textures
  // off the texture mode is 0; with them on it is 2, except for the 8-bit frame of mode 2 and the
  // 16-bit one of mode 3.
  const Case kCases[] = {
      {32, 2, false, 1, 0}, {8, 2, false, 0, 0}, {32, 0, false, 0, 0}, {32, 1, true, 0, 2},
      {32, 2, true, 1, 2},  {8, 2, true, 0, 0},  {8, 0, true, 0, 2},   {24, 2, true, 0, 2},
      {16, 3, true, 0, 0},  {32, 7, true, 1, 2}, {0, 3, false, 1, 0},
  };
  for (const Case& c : kCases) {
    const auto f = frame_create(4, 4, c.bits, c.mode, c.textures_3d);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->has_alpha, c.has_alpha) << c.bits << " mode " << c.mode;
    EXPECT_EQ(f->texture_mode, c.texture_mode) << c.bits << " mode " << c.mode << " 3d " << c.textures_3d;
  }
}

TEST(FrameCreate, SizesThatCannotBeMadeGiveNoFrame) {
  const std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    std::int32_t w, h, bits;
  };
  // 65536 × 65536 × 4 is 2^34, which would wrap to 0 in 32 bits and pass for a tiny frame, so the
  // size has to be worked out in wider arithmetic.
  const Case kCases[] = {
      {-1, 10, 32}, {10, -1, 32}, {65536, 65536, 32}, {kMax, kMax, 32}, {kMax, 1, 32}, {4, 4, -8}, {1000, 1, kMax},
  };
  for (const Case& c : kCases) {
    EXPECT_FALSE(make_frame(c.w, c.h, c.bits)) << c.w << "x" << c.h << "x" << c.bits;
    EXPECT_FALSE(frame_storage_size(c.w, c.h, c.bits)) << c.w << "x" << c.h << "x" << c.bits;
  }
}

TEST(PixelAddress, RowsAreBottomUpWithoutPadding) {
  auto f = make_frame(3, 3, 8);
  // (0, 1) lies one unpadded row (3 bytes, not 4) after (0, 2).
  EXPECT_EQ(pixel_address(*f, 0, 1) - pixel_address(*f, 0, 2), 3);
  // (0, 0) is the first pixel of the last row in memory.
  EXPECT_EQ(pixel_address(*f, 0, 0), f->pixels + 2 * 3);
  EXPECT_EQ(pixel_address(*f, 2, 2), f->pixels + 2);

  auto g = make_frame(4, 2, 32);
  // Row 0 of two is the second in memory: one row of 4 pixels plus 1 is pixel 5, at byte 20.
  EXPECT_EQ(pixel_address(*g, 1, 0), g->pixels + (1 + 1 * 4) * 4);
  EXPECT_EQ(pixel_address(*g, 3, 1), g->pixels + 12);
}

TEST(PixelAddress, NullOutsideTheFrame) {
  auto f = make_frame(3, 2, 32);
  // The low 32 bits of 2^40 are zero, so a coordinate cut to 32 bits would land on a real pixel
  // instead of giving null.
  const std::int64_t kPoints[][2] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {1LL << 40, 0}, {0, -(1LL << 40)}};
  for (const auto& p : kPoints) EXPECT_EQ(pixel_address(*f, p[0], p[1]), nullptr) << p[0] << "," << p[1];
}

TEST(FramePrepare, OriginIsPixelZeroZeroAndRowsStepDownward) {
  auto f = make_frame(5, 4, 8);
  EXPECT_EQ(frame_prepare(*f), 1);
  EXPECT_EQ(f->row_origin, pixel_address(*f, 0, 0));
  EXPECT_EQ(f->row_step, -5);
  EXPECT_EQ(f->pixel_step, 1);
  // The origin is at byte 15, three rows of 5 up. Three steps of -5 and two of 1 lead to byte 2,
  // the third pixel of the bottom row.
  EXPECT_EQ(f->row_origin + 3 * f->row_step + 2 * f->pixel_step, pixel_address(*f, 2, 3));

  auto g = make_frame(5, 4, 32);
  frame_prepare(*g);
  EXPECT_EQ(g->row_step, -20);
  EXPECT_EQ(g->pixel_step, 4);
  EXPECT_EQ(g->row_origin + 2 * g->row_step + 4 * g->pixel_step, pixel_address(*g, 4, 2));
}

struct CountingReleaser final : TextureReleaser {
  std::vector<Texture*> released;
  void release_texture(Texture* t) override { released.push_back(t); }
};

TEST(FrameDestroy, GivesTheTextureBack) {
  CountingReleaser releaser;
  auto f = make_frame(2, 2, 32);
  Texture* texture = reinterpret_cast<Texture*>(&releaser);  // any address stands for a texture
  f->texture = texture;
  frame_destroy(std::move(f), &releaser);
  ASSERT_EQ(releaser.released.size(), 1u);
  EXPECT_EQ(releaser.released[0], texture);
  // A frame without a texture makes no call at all, not even one with null, so the count stays at
  // 1.
  frame_destroy(make_frame(2, 2, 32), &releaser);
  EXPECT_EQ(releaser.released.size(), 1u);
}

}  // namespace
}  // namespace kobu::gfx
