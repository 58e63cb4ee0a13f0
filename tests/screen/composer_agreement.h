#pragma once
// A scene that the software composer and the Direct3D-class composer draw alike: unscaled,
// unrotated sprites of the kinds whose formulas agree within one step per channel, and the
// comparison of the two pictures. Shared by the headless test and the OpenGL one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "gfx/frame.h"
#include "gfx/pixel_stores.h"
#include "platform/gpu_device.h"
#include "screen/software_composer.h"
#include "tests/gfx/gfx_testing.h"
#include "tests/screen/scene_testing.h"

namespace kobu::screen::testing {

inline constexpr std::int32_t kAgreementWidth = 64, kAgreementHeight = 48;

// Colours that look random. Without `keys` no pixel is the green key (a head sprite shows
// it, the texture upload makes it transparent) or the blue key (`blendcopy` skips it, the
// device draws it). Alpha frames get alphas over the whole range, 0 and 255 included.
inline gfx::Frame& agreement_pattern(SceneFixture& s, std::int32_t number, std::int32_t w, std::int32_t h,
                                     std::int32_t mode, std::uint32_t seed, bool keys = false) {
  gfx::Frame& f = s.frame(number, w, h, 32, mode);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) {
      std::uint32_t v = static_cast<std::uint32_t>(x * 37 + y * 101) * 2654435761u + seed;
      v ^= v >> 13;
      if ((v & 0x00FFFFFF) == 0x0000FF00 || (v & 0x00FFFFFF) == 0x000000FF) v ^= 1;
      if (mode == 2) v = (v & 0x00FFFFFF) | (static_cast<std::uint32_t>((x * 29 + y * 7) % 256) << 24);
      // Keys with any alpha byte: only the colour makes a key.
      if (keys && (x + 2 * y) % 5 == 0) v = (x % 2 == 0) ? 0x0000FF00 : 0x7F00FF00;
      gfx::testing::set(f, x, y, v);
    }
  return f;
}

// What both composers must agree on. Left out, because the two formulas differ by more
// than one step on some pixels:
// - own and layer alphas but a few: `blendcopy` weighs by A/256 and truncates, a device
//   by A/255 and rounds (the software device the sum, Mesa's blender each product); on
//   every pixel they stay within one step only at A = 64, 85, 128 and a few more. Mode 1
//   without alpha (d + s·A/256 against d + s·A/255) stays within it up to A = 128;
// - mode 1 on a frame with alpha: truncated twice (s·sa/255, then A·…/255) against
//   rounded twice (sa·A, then s·α), up to two steps apart;
// - own alpha on a frame with alpha, modes 7 and 8 and masks: each composer has its own
//   arithmetic for them (mode 8 is additive on the device);
// - key pixels in the head sprite (shown in green by the software composer) and in an
//   additive sprite (added by the software composer, transparent on the device).
// The sprites do not overlap one another, only the head: two steps of one would add up.
inline void build_agreement_scene(SceneFixture& s) {
  // Layer 0 moves everything, the head too: its first column and row stay black.
  s.scene.layers.x[0] = 1;
  s.scene.layers.y[0] = 1;
  agreement_pattern(s, 0, kAgreementWidth, kAgreementHeight, 0, 1);
  s.show(0, {.frame = 0, .src_w = kAgreementWidth, .src_h = kAgreementHeight, .priority = 0});
  // Keyed, partly beyond the left edge.
  agreement_pattern(s, 1, 24, 16, 0, 2, true);
  s.show(1, {.frame = 1, .src_x = 2, .src_y = 1, .src_w = 20, .src_h = 14, .x = -6, .y = 3, .priority = 1});
  // Per-pixel alpha, partly beyond the bottom edge.
  agreement_pattern(s, 2, 20, 20, 2, 3);
  s.show(2, {.frame = 2, .src_w = 20, .src_h = 20, .x = 20, .y = 34, .priority = 2});
  // Own alpha on a frame without alpha.
  agreement_pattern(s, 3, 16, 12, 0, 4);
  s.show(3, {.frame = 3, .src_w = 16, .src_h = 12, .x = 30, .y = 4, .priority = 3, .flags = kOwnAlpha | (128u << 8)});
  // Layer 2, moved, at 128 × 128 / 255 = 64.
  s.scene.layers.x[2] = 5;
  s.scene.layers.y[2] = -3;
  s.scene.layers.alpha[2] = 128;
  agreement_pattern(s, 4, 14, 10, 0, 5);
  s.show(4, {.frame = 4, .src_w = 14, .src_h = 10, .x = 40, .y = 20, .priority = 4,
             .flags = 0x20 | kOwnAlpha | (128u << 8)});
  // Additive at 128 over the opaque head, partly beyond the right edge.
  agreement_pattern(s, 5, 18, 12, 0, 6);
  s.show(5, {.frame = 5, .src_x = 1, .src_w = 16, .src_h = 12, .x = 50, .y = 30, .priority = 5,
             .flags = kOwnAlpha | (128u << 8) | (1u << 16)});
}

// The software composer's picture of the scene, the whole screen pending.
inline std::unique_ptr<gfx::Frame> compose_agreement_software(SceneFixture& s) {
  std::unique_ptr<gfx::Frame> picture = gfx::frame_create(kAgreementWidth, kAgreementHeight, 32, 0, false);
  s.scene.widen_update_region(0, 0);
  s.scene.widen_update_region(kAgreementWidth - 1, kAgreementHeight - 1);
  EXPECT_TRUE(compose_software(s.scene, s.frames, *picture, 0, false));
  // The bottom-right corner shows the head alone, moved by layer 0: the scene was drawn.
  EXPECT_EQ(gfx::testing::at(*picture, 63, 47) & 0x00FFFFFF, gfx::testing::at(*s.frames.at(0), 62, 46) & 0x00FFFFFF);
  return picture;
}

// Every colour channel of the device's picture within one step of the software
// composer's (the alpha bytes differ: the back buffer is cleared opaque, the picture
// transparent). The first few differences are reported.
inline void expect_pictures_agree(const gfx::Frame& software, const platform::GpuDevice::Picture& drawn) {
  ASSERT_EQ(drawn.width, software.width);
  ASSERT_EQ(drawn.height, software.height);
  int differing = 0;
  for (std::int32_t y = 0; y < software.height; ++y)
    for (std::int32_t x = 0; x < software.width; ++x) {
      const std::uint32_t d = drawn.pixels[static_cast<std::size_t>(y * drawn.width + x)];
      const std::uint32_t s = gfx::testing::at(software, x, y);
      for (int shift = 0; shift <= 16; shift += 8) {
        const int step = static_cast<int>(gfx::channel(d, shift)) - static_cast<int>(gfx::channel(s, shift));
        if (std::abs(step) > 1 && ++differing <= 10)
          ADD_FAILURE() << "at " << x << "," << y << ": device " << std::hex << d << ", software " << s;
      }
    }
  EXPECT_EQ(differing, 0);
}

}  // namespace kobu::screen::testing
