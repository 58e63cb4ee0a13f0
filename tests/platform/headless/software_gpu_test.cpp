#include "platform/headless/software_gpu.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/headless/software_rasteriser.h"

namespace kobu::platform {
namespace {

constexpr GpuStageArg kTexture{GpuStageSource::Texture};
constexpr GpuStageArg kDiffuse{GpuStageSource::Diffuse};
constexpr GpuStageArg kCurrent{GpuStageSource::Current};

// A rectangle as a four-vertex strip (top-left, top-right, bottom-left, bottom-right).
std::vector<GpuVertex> quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                            std::uint32_t diffuse = 0xFFFFFFFF) {
  return {{x0, y0, 0, 1, diffuse, u0, v0}, {x1, y0, 0, 1, diffuse, u1, v0},
          {x0, y1, 0, 1, diffuse, u0, v1}, {x1, y1, 0, 1, diffuse, u1, v1}};
}

std::shared_ptr<PixelImage> texture_of(std::int32_t w, std::int32_t h, std::vector<std::uint32_t> texels) {
  auto image = std::make_shared<PixelImage>(w, h);
  image->pixels = std::move(texels);
  return image;
}

struct Raster {
  PixelImage target;
  RasterState state;
  explicit Raster(std::int32_t w, std::int32_t h, std::uint32_t fill = 0xFF000000) : target(w, h, fill) {
    state.viewport = {0, 0, w, h};
  }
  void draw(const std::vector<GpuVertex>& strip, std::int32_t pairs = 1) { rasterise_strip(target, state, strip, pairs); }
};

// The diffuse colour straight through, for testing the blender alone.
void diffuse_only(RasterState& state) {
  state.stages[0] = {{GpuStageOp::SelectArg1, kDiffuse}, {GpuStageOp::SelectArg1, kDiffuse}};
}

const std::vector<std::uint32_t> kTexels4x3 = {
    0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004,  //
    0xFF000010, 0xFF000020, 0xFF000030, 0xFF000040,  //
    0xFF000100, 0xFF000200, 0xFF000300, 0xFF000400,
};

TEST(SoftwareRasteriser, QuadOnPixelCentresReproducesTheTextureOneToOne) {
  // The coordinates run through the texel centres, as the sprite composer's do.
  for (const GpuFilter filter : {GpuFilter::Point, GpuFilter::Linear}) {
    Raster r(8, 6, 0xFF777777);
    r.state.textures[0] = texture_of(4, 3, kTexels4x3);
    r.state.samplers[0] = {filter, filter, GpuAddressing::Border, 0};
    r.draw(quad(2, 1, 6, 4, 0.5f / 4, 0.5f / 3, 4.5f / 4, 3.5f / 3));
    for (std::int32_t y = 0; y < 6; ++y) {
      for (std::int32_t x = 0; x < 8; ++x) {
        const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
        EXPECT_EQ(r.target.at(x, y), inside ? kTexels4x3[static_cast<std::size_t>((y - 1) * 4 + x - 2)] : 0xFF777777u)
            << "filter " << static_cast<int>(filter) << " at " << x << "," << y;
      }
    }
  }
}

// Each pixel centre inside, or on a top or left edge, is drawn exactly once: a turned
// square adds its colour once everywhere, also along the diagonal the two triangles share.
TEST(SoftwareRasteriser, SharedEdgesAreDrawnOnce) {
  Raster r(12, 12, 0xFF000000);
  diffuse_only(r.state);
  r.state.alpha_blend = true;
  r.state.source = GpuBlendFactor::One;
  r.state.destination = GpuBlendFactor::One;
  const std::uint32_t add = 0xFF101010;
  const std::vector<GpuVertex> diamond = {{6, 1, 0, 1, add}, {11, 6, 0, 1, add}, {1, 6, 0, 1, add}, {6, 11, 0, 1, add}};
  r.draw(diamond);
  int covered = 0;
  for (std::uint32_t p : r.target.pixels) {
    EXPECT_TRUE(p == 0xFF000000 || p == 0xFF101010) << std::hex << p;
    covered += p == 0xFF101010;
  }
  // 41 centres inside and the 9 on the two left edges, the left corner included.
  EXPECT_EQ(covered, 50);
  EXPECT_EQ(r.target.at(1, 6), 0xFF101010u);   // left corner: on two left edges
  EXPECT_EQ(r.target.at(6, 1), 0xFF000000u);   // top corner: also on a right edge
  EXPECT_EQ(r.target.at(6, 11), 0xFF000000u);
  EXPECT_EQ(r.target.at(11, 6), 0xFF000000u);
  EXPECT_EQ(r.target.at(6, 6), 0xFF101010u);   // on the diagonal the triangles share
}

TEST(SoftwareRasteriser, BorderAndClampAddressing) {
  // Two texels stretched so that the four pixel centres read texels -1, 0, 1 and 2.
  for (const GpuAddressing addressing : {GpuAddressing::Border, GpuAddressing::Clamp}) {
    Raster r(4, 1);
    r.state.textures[0] = texture_of(2, 1, {0xFF0000AA, 0xFF0000BB});
    r.state.samplers[0] = {GpuFilter::Point, GpuFilter::Point, addressing, 0x80123456};
    r.state.stages[0] = {{GpuStageOp::SelectArg1, kTexture}, {GpuStageOp::SelectArg1, kTexture}};
    r.draw(quad(0, 0, 4, 1, -0.5f, 0, 1.5f, 1));
    const std::vector<std::uint32_t> border = {0x80123456, 0xFF0000AA, 0xFF0000BB, 0x80123456};
    const std::vector<std::uint32_t> clamp = {0xFF0000AA, 0xFF0000AA, 0xFF0000BB, 0xFF0000BB};
    EXPECT_EQ(r.target.pixels, addressing == GpuAddressing::Border ? border : clamp);
  }
}

// A one-pixel quad over two texels (0 and 255) reads them halfway: minified, or magnified
// at a point halfway between their centres.
TEST(SoftwareRasteriser, MinificationAndMagnificationFilters) {
  struct Case {
    GpuFilter magnification, minification;
    float x0, x1, u0, u1;
    std::uint32_t blue;
  };
  const Case kCases[] = {
      {GpuFilter::Point, GpuFilter::Linear, -0.5f, 0.5f, 0, 1, 128},  // 2 texels a pixel: minified
      {GpuFilter::Point, GpuFilter::Point, -0.5f, 0.5f, 0, 1, 255},
      {GpuFilter::Linear, GpuFilter::Point, -1, 1, 0.25f, 0.75f, 128},  // half a texel a pixel
      {GpuFilter::Point, GpuFilter::Linear, -1, 1, 0.25f, 0.75f, 255},
      {GpuFilter::Linear, GpuFilter::Anisotropic, -0.5f, 0.5f, 0, 1, 128},
  };
  for (const Case& c : kCases) {
    Raster r(1, 1);
    r.state.textures[0] = texture_of(2, 1, {0xFF000000, 0xFF0000FF});
    r.state.samplers[0] = {c.magnification, c.minification, GpuAddressing::Clamp, 0};
    r.draw(quad(c.x0, -0.5f, c.x1, 0.5f, c.u0, 0, c.u1, 1));
    EXPECT_EQ(r.target.at(0, 0) & 0xFF, c.blue) << static_cast<int>(c.magnification) << static_cast<int>(c.minification);
  }
}

TEST(SoftwareRasteriser, StageArithmetic) {
  struct Case {
    GpuStageOp op;
    std::int32_t a, b, result;
  };
  const Case kCases[] = {
      {GpuStageOp::SelectArg1, 7, 9, 7},
      {GpuStageOp::Modulate, 200, 128, 100},    // (25600 + 127) / 255
      {GpuStageOp::Modulate, 255, 255, 255},
      {GpuStageOp::Modulate2x, 200, 128, 201},  // (51200 + 127) / 255
      {GpuStageOp::Modulate2x, 200, 255, 255},
      {GpuStageOp::Modulate4x, 50, 100, 78},    // (20000 + 127) / 255
      {GpuStageOp::Add, 200, 100, 255},
      {GpuStageOp::Add, 20, 100, 120},
      {GpuStageOp::Subtract, 100, 200, 0},
      {GpuStageOp::Subtract, 200, 50, 150},
      {GpuStageOp::AddSigned2x, 200, 0, 145},   // 2 × 200 − 255
      {GpuStageOp::AddSigned2x, 100, 0, 0},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(software::stage_channel(c.op, c.a, c.b), c.result) << static_cast<int>(c.op) << " " << c.a << " " << c.b;
}

TEST(SoftwareRasteriser, BlendFormulas) {
  struct Case {
    GpuBlendFactor source, destination;
    std::uint32_t src, dst, result;
  };
  // Each channel (s × fs + d × fd + 127) / 255, saturated; alpha blends the same way.
  const Case kCases[] = {
      // r (200·128 + 32·127 + 127) / 255 = 116, g (100·128 + 64·127 + 127) / 255 = 82,
      // b (96·127 + 127) / 255 = 48, a (128·128 + 255·127 + 127) / 255 = 191
      {GpuBlendFactor::SourceAlpha, GpuBlendFactor::InverseSourceAlpha, 0x80C86400, 0xFF204060, 0xBF745230},
      // additive: r (200·128 + 32·255 + 127) / 255 = 132, g 114, b 96
      {GpuBlendFactor::SourceAlpha, GpuBlendFactor::One, 0x80C86400, 0xFF204060, 0xFF847260},
      {GpuBlendFactor::SourceAlpha, GpuBlendFactor::One, 0xFFFFFFFF, 0xFF808080, 0xFFFFFFFF},
      // multiply: r (200·32 + 127) / 255 = 25, g (100·64 + 127) / 255 = 25, b 0, a 128·255 / 255
      {GpuBlendFactor::DestinationColour, GpuBlendFactor::Zero, 0x80C86400, 0xFF204060, 0x80191900},
      // screen: r (200·223 + 32·255 + 127) / 255 = 207, g (100·191 + 64·255 + 127) / 255 = 139
      {GpuBlendFactor::InverseDestinationColour, GpuBlendFactor::One, 0x80C86400, 0xFF204060, 0xFFCF8B60},
      {GpuBlendFactor::One, GpuBlendFactor::Zero, 0x12345678, 0xFF204060, 0x12345678},
  };
  for (const Case& c : kCases) {
    Raster r(1, 1, c.dst);
    diffuse_only(r.state);
    r.state.alpha_blend = true;
    r.state.source = c.source;
    r.state.destination = c.destination;
    r.draw(quad(-0.5f, -0.5f, 0.5f, 0.5f, 0, 0, 1, 1, c.src));
    EXPECT_EQ(r.target.at(0, 0), c.result) << std::hex << c.src << " over " << c.dst;
  }
}

// Stage 0 modulates the texture by the diffuse colour; stage 1 multiplies that by its own
// alpha (alpha replicated) with the second coordinate pair's texture left unbound.
TEST(SoftwareRasteriser, StagesChainThroughCurrent) {
  Raster r(1, 1, 0xFF000000);
  r.state.textures[0] = texture_of(1, 1, {0x80FF8040});
  r.state.stages[0] = {{GpuStageOp::Modulate, kTexture, kDiffuse}, {GpuStageOp::Modulate, kTexture, kDiffuse}};
  r.state.stages[1] = {{GpuStageOp::Modulate, kCurrent, {GpuStageSource::Current, true}},
                       {GpuStageOp::SelectArg1, kCurrent}};
  r.draw(quad(-0.5f, -0.5f, 0.5f, 0.5f, 0, 0, 1, 1, 0xFF808080));
  // Stage 0: r (255·128 + 127) / 255 = 128, g (128·128 + 127) / 255 = 64, b 32, a 128.
  // Stage 1: each × 128: r 64, g 32, b 16.
  EXPECT_EQ(r.target.at(0, 0), 0x80402010u);
}

// A strip drawn over a w × h target of one colour with the sprite stage (texture ×
// diffuse) and the usual blend; with `general`, stage 0 reads Current instead of Diffuse,
// the same arithmetic through the general path.
std::vector<std::uint32_t> sprite_drawn(std::int32_t w, std::int32_t h, const std::shared_ptr<PixelImage>& image,
                                        const GpuSampler& sampler, const std::vector<GpuVertex>& strip, bool general) {
  Raster r(w, h, 0xFF336699);
  r.state.textures[0] = image;
  r.state.samplers[0] = sampler;
  const GpuStageArg second = general ? kCurrent : kDiffuse;
  r.state.stages[0] = {{GpuStageOp::Modulate, kTexture, second}, {GpuStageOp::Modulate, kTexture, second}};
  r.state.alpha_blend = true;
  r.state.source = GpuBlendFactor::SourceAlpha;
  r.state.destination = GpuBlendFactor::InverseSourceAlpha;
  r.draw(strip);
  return r.target.pixels;
}

// The sprite stage (texture × diffuse) has table-driven paths of its own, one for quads that
// step one texel a pixel; stage 0 reading Current instead of Diffuse takes the general path,
// with the same arithmetic, so both must draw the same pixels.
TEST(SoftwareRasteriser, SpriteStagePathsAgreeWithTheGeneralOne) {
  std::vector<std::uint32_t> texels(64);
  for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<std::uint32_t>(i * 0x9E3779B9u);
  const auto image = texture_of(8, 8, texels);
  const float c = 0.5f / 8, e = 8.5f / 8;
  const std::vector<std::vector<GpuVertex>> strips = {
      quad(3, 2, 11, 10, c, c, e, e, 0x80C0A0FF),                     // one texel a pixel
      quad(3, 2, 7, 6, c + 1.0f / 8, c, c + 5.0f / 8, 4.5f / 8, 0xFFFFFFFF),
      quad(1.25f, 0.5f, 13.75f, 11, 0, 0, 1, 1, 0xC0FFFFFF),           // scaled
      {{8, 0, 0, 1, 0x80FFFFFF, c, c}, {15, 6, 0, 1, 0x80FFFFFF, e, c},  // turned
       {2, 6, 0, 1, 0x80FFFFFF, c, e}, {9, 12, 0, 1, 0x80FFFFFF, e, e}},
  };
  for (const GpuFilter filter : {GpuFilter::Point, GpuFilter::Linear}) {
    for (std::size_t i = 0; i < strips.size(); ++i) {
      const GpuSampler sampler{filter, filter, GpuAddressing::Border, 0x40102030};
      const std::vector<std::uint32_t> drawn[2] = {sprite_drawn(16, 12, image, sampler, strips[i], false),
                                                   sprite_drawn(16, 12, image, sampler, strips[i], true)};
      EXPECT_EQ(drawn[0], drawn[1]) << "strip " << i << " filter " << static_cast<int>(filter);
      EXPECT_NE(drawn[0], std::vector<std::uint32_t>(16 * 12, 0xFF336699)) << "strip " << i;
    }
  }
}

// A texture drawn one texel a pixel (through the texel centres) over random pixels, alpha
// 0..255 down its rows and every channel value across them, so that every pair of alpha and
// source channel is blended: each channel, alpha too, is (s × a + d × (255 − a) + 127) / 255.
TEST(SoftwareRasteriser, SpriteBlendGivesTheFormulaForEveryAlphaAndChannel) {
  std::vector<std::uint32_t> texels(256 * 256);
  for (std::uint32_t y = 0; y < 256; ++y)
    for (std::uint32_t x = 0; x < 256; ++x) texels[y * 256 + x] = (y << 24) | (x << 16) | ((255 - x) << 8) | (x ^ 0x5A);
  Raster r(256, 256);
  std::mt19937 rng(3);
  for (std::uint32_t& pixel : r.target.pixels) pixel = static_cast<std::uint32_t>(rng());
  const std::vector<std::uint32_t> before = r.target.pixels;
  r.state.textures[0] = texture_of(256, 256, texels);
  r.state.samplers[0] = {GpuFilter::Linear, GpuFilter::Linear, GpuAddressing::Clamp, 0};
  r.state.stages[0] = {{GpuStageOp::Modulate, kTexture, kDiffuse}, {GpuStageOp::Modulate, kTexture, kDiffuse}};
  r.state.alpha_blend = true;
  r.state.source = GpuBlendFactor::SourceAlpha;
  r.state.destination = GpuBlendFactor::InverseSourceAlpha;
  r.draw(quad(0, 0, 256, 256, 0.5f / 256, 0.5f / 256, 256.5f / 256, 256.5f / 256));
  for (std::size_t i = 0; i < texels.size(); ++i) {
    const std::uint32_t s = texels[i], d = before[i], a = s >> 24;
    std::uint32_t want = 0;
    for (int shift = 0; shift <= 24; shift += 8)
      want |= ((((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a) + 127) / 255) << shift;
    ASSERT_EQ(r.target.pixels[i], want) << "texel " << i;
  }
}

// The same on random strips of four vertices, scaled, turned and mirrored, reaching past
// the target and past the texture on every side, on textures of odd sizes: rows of every
// length, started at every place, go through the sprite path's batches of pixels.
TEST(SoftwareRasteriser, SpriteStagePathsAgreeWithTheGeneralOneOnRandomStrips) {
  std::mt19937 rng(31);
  const auto coordinate = [&](float low, float high) {
    return low + (high - low) * static_cast<float>(rng() % 10000) / 10000.0f;
  };
  for (int round = 0; round < 300; ++round) {
    const auto w = static_cast<std::int32_t>(1 + rng() % 9), h = static_cast<std::int32_t>(1 + rng() % 9);
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(w * h));
    for (std::uint32_t& texel : texels) texel = static_cast<std::uint32_t>(rng());
    const auto image = texture_of(w, h, texels);
    const std::uint32_t diffuse = rng() % 2 ? 0xFFFFFFFF : static_cast<std::uint32_t>(rng());
    std::vector<GpuVertex> strip(4);
    for (GpuVertex& v : strip)
      v = {coordinate(-8, 40), coordinate(-8, 34), 0, 1, diffuse, coordinate(-0.3f, 1.3f), coordinate(-0.3f, 1.3f)};
    const GpuFilter filter = rng() % 4 ? GpuFilter::Linear : GpuFilter::Point;
    const GpuAddressing addressing = rng() % 2 ? GpuAddressing::Border : GpuAddressing::Clamp;
    const GpuSampler sampler{filter, filter, addressing, 0x40102030};
    ASSERT_EQ(sprite_drawn(33, 27, image, sampler, strip, false), sprite_drawn(33, 27, image, sampler, strip, true))
        << "round " << round;
  }
}

class SoftwareGpuDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform.windows().register_class({"gpu", [this](const Message& m) {
                                                     return platform.windows().default_window_procedure(m);
                                                   }}));
    WindowParams params;
    params.class_name = "gpu";
    params.width = 4;
    params.height = 2;
    window = platform.windows().create_window(params);
    ASSERT_NE(window, kNoWindow);
  }
  const std::vector<std::uint32_t>& picture() { return platform.windows().find(window)->picture; }

  HeadlessPlatform platform;
  WindowHandle window = kNoWindow;
};

TEST_F(SoftwareGpuDeviceTest, PresentsIntoTheWindowPicture) {
  ASSERT_NE(platform.gpu(), nullptr);
  std::unique_ptr<GpuDevice> device = platform.gpu()->create_device(window, {});
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(platform.gpu()->last_device(), device.get());
  // The 0 × 0 window-mode back buffer takes the client size.
  EXPECT_EQ(device->read_back_buffer().width, 4);
  EXPECT_EQ(device->read_back_buffer().height, 2);

  device->set_viewport(1, 0, 2, 2);
  device->clear(0x00ABCDEF);
  EXPECT_EQ(device->read_back_buffer().pixels,
            (std::vector<std::uint32_t>{0xFF000000, 0x00ABCDEF, 0x00ABCDEF, 0xFF000000,  //
                                        0xFF000000, 0x00ABCDEF, 0x00ABCDEF, 0xFF000000}));
  // A rectangle goes to the same place; the picture is opaque.
  EXPECT_EQ(device->present({{2, 1, 3, 2}}), GpuResult::Ok);
  EXPECT_EQ(picture(), (std::vector<std::uint32_t>{0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,  //
                                                  0xFF000000, 0xFF000000, 0xFFABCDEF, 0xFF000000}));
  // The whole back buffer is stretched over the client area.
  EXPECT_EQ(device->reset({2, 1, true, false}), GpuResult::Ok);
  device->clear(0xFF112233);
  EXPECT_EQ(device->present({}), GpuResult::Ok);
  EXPECT_EQ(picture(), std::vector<std::uint32_t>(8, 0xFF112233));
}

// Each back-buffer pixel becomes a square block; the rest of the window goes black, and
// only the part of the source inside the back buffer is shown.
TEST_F(SoftwareGpuDeviceTest, PresentsARectangleEnlarged) {
  std::unique_ptr<GpuDevice> device = platform.gpu()->create_device(window, {});
  ASSERT_NE(device, nullptr);
  const std::uint32_t colours[2][4] = {{0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004},
                                       {0xFF000005, 0xFF000006, 0xFF000007, 0xFF000008}};
  for (std::int32_t y = 0; y < 2; ++y)
    for (std::int32_t x = 0; x < 4; ++x) {
      device->set_viewport(x, y, 1, 1);
      device->clear(colours[y][x]);
    }
  EXPECT_EQ(device->present({}), GpuResult::Ok);
  constexpr std::uint32_t k = 0xFF000000;
  EXPECT_EQ(device->present_enlarged({1, 1, 2, 2}, 2, 1, 0), GpuResult::Ok);
  EXPECT_EQ(picture(), (std::vector<std::uint32_t>{k, 0xFF000006, 0xFF000006, k,  //
                                                  k, 0xFF000006, 0xFF000006, k}));
  EXPECT_EQ(device->present_enlarged({2, 0, 5, 3}, 1, 0, 0), GpuResult::Ok);
  EXPECT_EQ(picture(), (std::vector<std::uint32_t>{0xFF000003, 0xFF000004, k, k,  //
                                                  0xFF000007, 0xFF000008, k, k}));
}

TEST_F(SoftwareGpuDeviceTest, LostUntilReset) {
  std::unique_ptr<GpuDevice> device = platform.gpu()->create_device(window, {});
  ASSERT_NE(device, nullptr);
  platform.gpu()->last_device()->lose();
  EXPECT_EQ(device->present({}), GpuResult::DeviceLost);
  EXPECT_EQ(device->present_enlarged({0, 0, 1, 1}, 2, 0, 0), GpuResult::DeviceLost);
  EXPECT_EQ(device->test_cooperative_level(), GpuResult::DeviceNotReset);
  EXPECT_EQ(device->create_texture(4, 4), nullptr);
  EXPECT_EQ(device->reset({}), GpuResult::Ok);
  EXPECT_EQ(device->test_cooperative_level(), GpuResult::Ok);
  EXPECT_EQ(device->present({}), GpuResult::Ok);
}

TEST_F(SoftwareGpuDeviceTest, FullScreenTakesTheDisplayModeUntilWindowed) {
  EXPECT_EQ(platform.gpu()->adapter_modes().back(), (GpuDisplayMode{1920, 1080, 60}));
  std::unique_ptr<GpuDevice> device = platform.gpu()->create_device(window, {800, 600, false, true});
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(platform.display().current_mode(), (DisplayMode{800, 600, 32}));
  EXPECT_EQ(platform.gpu()->current_mode(), (GpuDisplayMode{800, 600, 60}));
  EXPECT_EQ(device->read_back_buffer().width, 800);
  device->reset({640, 480, true, false});
  EXPECT_EQ(platform.display().current_mode(), (DisplayMode{1920, 1080, 32}));
  EXPECT_EQ(device->read_back_buffer().width, 640);
}

TEST_F(SoftwareGpuDeviceTest, TexturesWithinTheCaps) {
  GpuCaps caps = SoftwareGpuSystem::default_caps();
  caps.max_texture_width = caps.max_texture_height = 64;
  caps.textures_square = true;
  platform.gpu()->set_caps(caps);
  std::unique_ptr<GpuDevice> device = platform.gpu()->create_device(window, {});
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->caps().max_texture_width, 64);
  EXPECT_EQ(device->create_texture(128, 128), nullptr);
  EXPECT_EQ(device->create_texture(32, 16), nullptr);
  std::unique_ptr<GpuTexture> texture = device->create_texture(32, 32);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->lock({0, 0, 33, 1}).bits, nullptr);
  const GpuLockedArea area = texture->lock({1, 2, 3, 4});
  ASSERT_NE(area.bits, nullptr);
  EXPECT_EQ(area.pitch, 32);
  texture->unlock();

  platform.gpu()->set_creation_fails(true);
  EXPECT_EQ(platform.gpu()->create_device(window, {}), nullptr);
}

}  // namespace
}  // namespace kobu::platform
