/*
 * Runs `Direct3DComposer` on the headless platform's software device and checks both what it hands
 * to the device and what appears on screen. A recording device and its recording textures pass the
 * calls on, keeping copies of the uploaded texels and of the vertices of each strip. `Composition`
 * joins platform, device, composer and scene: a test adds frames and sprites, calls `compose`,
 * then looks at the records or reads a colour from the back buffer. Strips are forgotten at the
 * start of each `compose`, while texture records pile up, so upload counts span several
 * compositions.
 */
#include "screen/direct3d_composer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "tests/gfx/gfx_testing.h"
#include "tests/screen/scene_testing.h"

namespace kobu::screen {
namespace {

using gfx::testing::set;
using platform::GpuCaps;
using platform::GpuDevice;
using platform::GpuTexture;
using platform::GpuVertex;
using testing::Placement;

// What the composer wrote into one texture, and how often.
struct TextureRecord {
  std::int32_t width = 0, height = 0;
  int uploads = 0;
  std::vector<std::uint32_t> texels;  // rows of `width`, as last written
  // The coordinates are not checked: x must be below `width` and y below `height`, or the index
  // lands in another row or outside the vector.
  std::uint32_t texel(std::int32_t x, std::int32_t y) const {
    return texels[static_cast<std::size_t>(y * width + x)];
  }
};

// Stands between the composer and the real texture. The composer writes straight into the real
// texture's locked memory, so the writes themselves go unseen; the copy is taken in `unlock`, when
// they are complete.
class RecordingTexture final : public GpuTexture {
 public:
  RecordingTexture(std::unique_ptr<GpuTexture> inner, std::shared_ptr<TextureRecord> record)
      : inner_(std::move(inner)), record_(std::move(record)) {}
  std::int32_t width() const override { return inner_->width(); }
  std::int32_t height() const override { return inner_->height(); }
  // Area and pointer are kept for `unlock`, which gets no arguments. There is room for one lock at
  // a time: a second one before `unlock` would replace the first.
  platform::GpuLockedArea lock(const platform::GpuRect& area) override {
    area_ = area;
    locked_ = inner_->lock(area);
    return locked_;
  }
  void unlock() override {
    // This must come before the inner `unlock`, after which the locked pointer may no longer be
    // used. `bits` starts at the corner of the locked area, not of the texture, and `pitch` counts
    // texels: for an area with top 2 and left 3, texel (3, 2) is `bits[0]`. Texels outside the
    // area keep their earlier values in the record.
    for (std::int32_t y = area_.top; y < area_.bottom; ++y)
      for (std::int32_t x = area_.left; x < area_.right; ++x)
        record_->texels[static_cast<std::size_t>(y * record_->width + x)] =
            locked_.bits[(y - area_.top) * locked_.pitch + (x - area_.left)];
    // Counts unlocks, whatever the size of the area, so a frame uploaded in one lock adds exactly
    // one.
    ++record_->uploads;
    inner_->unlock();
  }
  GpuTexture* inner() { return inner_.get(); }

 private:
  std::unique_ptr<GpuTexture> inner_;
  // Shared with the device's `textures` list, so a test can still read the record after the
  // composer has destroyed the texture.
  std::shared_ptr<TextureRecord> record_;
  platform::GpuRect area_;
  platform::GpuLockedArea locked_;
};

// The software device, with the textures and strips the composer gives it written down.
class RecordingDevice final : public GpuDevice {
 public:
  explicit RecordingDevice(std::unique_ptr<GpuDevice> inner) : inner_(std::move(inner)) {}

  // One recorded strip. It owns a copy of the vertices, because the span passed to
  // `draw_triangle_strip` does not own them and may point at storage that is gone after the call.
  struct Draw {
    std::vector<GpuVertex> vertices;
    std::int32_t pairs = 0;
  };
  // Records are added and never removed, so a texture made again after a release gets a new index
  // and the old record stays in front of it.
  std::vector<std::shared_ptr<TextureRecord>> textures;  // in the order they were made
  std::vector<Draw> draws;

  platform::GpuResult reset(const platform::GpuPresentParameters& p) override { return inner_->reset(p); }
  platform::GpuResult test_cooperative_level() override { return inner_->test_cooperative_level(); }
  void set_viewport(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override {
    inner_->set_viewport(x, y, w, h);
  }
  void clear(std::uint32_t argb) override { inner_->clear(argb); }
  platform::GpuResult present(const std::vector<platform::GpuRect>& rects) override { return inner_->present(rects); }
  platform::GpuResult present_enlarged(const platform::GpuRect& source, std::int32_t scale, std::int32_t x,
                                       std::int32_t y) override {
    return inner_->present_enlarged(source, scale, x, y);
  }
  GpuCaps caps() const override { return inner_->caps(); }
  std::unique_ptr<GpuTexture> create_texture(std::int32_t width, std::int32_t height) override {
    std::unique_ptr<GpuTexture> made = inner_->create_texture(width, height);
    // A refused texture is passed on as null and leaves no record, so the list holds only textures
    // that were really made.
    if (!made) return nullptr;
    auto record = std::make_shared<TextureRecord>();
    record->width = width;
    record->height = height;
    // The record starts at zero, so a texel the composer never writes reads as 0x00000000.
    record->texels.assign(static_cast<std::size_t>(width * height), 0);
    textures.push_back(record);
    return std::make_unique<RecordingTexture>(std::move(made), record);
  }
  void begin_scene() override { inner_->begin_scene(); }
  void end_scene() override { inner_->end_scene(); }
  void set_alpha_blend(bool enabled) override { inner_->set_alpha_blend(enabled); }
  void set_blend_factors(platform::GpuBlendFactor s, platform::GpuBlendFactor d) override {
    inner_->set_blend_factors(s, d);
  }
  void set_sampler(std::int32_t stage, const platform::GpuSampler& s) override { inner_->set_sampler(stage, s); }
  void set_texture_factor(std::uint32_t argb) override { inner_->set_texture_factor(argb); }
  void set_stage(std::int32_t stage, const platform::GpuStage& s) override { inner_->set_stage(stage, s); }
  void set_texture(std::int32_t stage, GpuTexture* texture) override {
    // The wrapped device must be given its own texture, not the recorder around it. The cast is
    // unchecked and relies on every non-null texture coming from `create_texture` above.
    inner_->set_texture(stage, texture ? static_cast<RecordingTexture*>(texture)->inner() : nullptr);
  }
  void draw_triangle_strip(std::span<const GpuVertex> vertices, std::int32_t pairs) override {
    draws.push_back({{vertices.begin(), vertices.end()}, pairs});
    inner_->draw_triangle_strip(vertices, pairs);
  }
  Picture read_back_buffer() override { return inner_->read_back_buffer(); }

 private:
  std::unique_ptr<GpuDevice> inner_;
};

// Members are destroyed in reverse order: frames, composer, device, platform, so each one outlives
// those that use it. Keep that order when adding a member. The window procedure captures `this`,
// so the object has to stay where it was built.
struct Composition {
  platform::HeadlessPlatform platform;
  std::unique_ptr<RecordingDevice> device;
  Direct3DComposer composer;
  // Last, so that its frames give their textures back while the composer still exists.
  testing::SceneFixture s;

  explicit Composition(std::int32_t w = 8, std::int32_t h = 2,
                       GpuCaps caps = platform::SoftwareGpuSystem::default_caps()) {
    platform.windows().register_class({"d3d", [this](const platform::Message& m) {
                                         return platform.windows().default_window_procedure(m);
                                       }});
    platform::WindowParams params;
    params.class_name = "d3d";
    params.width = w;
    params.height = h;
    const platform::WindowHandle window = platform.windows().create_window(params);
    // The limits are set before the device is created, so the composer meets them from its first
    // texture on.
    platform.gpu()->set_caps(caps);
    device = std::make_unique<RecordingDevice>(platform.gpu()->create_device(window, {w, h, true, false}));
  }
  void compose(std::int32_t centre_x = 0, std::int32_t centre_y = 0) {
    // Clearing first makes `draws[0]` the first strip of this composition. It also destroys the
    // earlier vertex vectors, so references into them end here.
    device->draws.clear();
    composer.compose(s.scene, s.frames, *device, centre_x, centre_y);
  }
  // The back buffer's colour at (x, y), without its alpha byte.
  std::uint32_t colour(std::int32_t x, std::int32_t y) {
    const GpuDevice::Picture p = device->read_back_buffer();
    return p.pixels[static_cast<std::size_t>(y * p.width + x)] & 0x00FFFFFF;
  }
  gfx::Frame& filled(std::int32_t number, std::int32_t w, std::int32_t h, std::uint32_t colour, std::int32_t mode = 0) {
    gfx::Frame& f = s.frame(number, w, h, 32, mode);
    gfx::testing::fill(f, colour);
    return f;
  }
};

// Starts from the software device's default limits, so a case differs from an ordinary device only
// in the values named here.
GpuCaps caps_with(std::int32_t max_side, bool square = false, std::int32_t stages = platform::kMaxTextureStages) {
  GpuCaps caps = platform::SoftwareGpuSystem::default_caps();
  caps.max_texture_width = caps.max_texture_height = max_side;
  caps.textures_square = square;
  caps.texture_stages = stages;
  return caps;
}

TEST(Direct3DComposer, TextureSizesAndCoordinates) {
  struct Case {
    GpuCaps caps;
    std::int32_t frame_w, frame_h;
    std::int32_t texture_w, texture_h;
    float u0, v0, u1, v1;  // for the source rectangle (1, 2, 100, 50)
  };
  // Texture sides are the frame's rounded up to powers of two (640 to 1024, 480 to 512), both the
  // larger one if the device wants squares, and no more than its limit. Coordinates are source
  // edge plus half a texel over the texture's side: left (1 + 0.5) / 1024, right (1 + 100 + 0.5) /
  // 1024. The last case shows they are not clamped: a height of 1 gives v = 2.5.
  const Case kCases[] = {
      {caps_with(4096), 640, 480, 1024, 512, 1.5f / 1024, 2.5f / 512, 101.5f / 1024, 52.5f / 512},
      {caps_with(4096, true), 640, 480, 1024, 1024, 1.5f / 1024, 2.5f / 1024, 101.5f / 1024, 52.5f / 1024},
      // Smaller than the frame: the coordinates are divided by the frame's size.
      {caps_with(256), 640, 480, 256, 256, 1.5f / 640, 2.5f / 480, 101.5f / 640, 52.5f / 480},
      {caps_with(4096), 128, 1, 128, 1, 1.5f / 128, 2.5f, 101.5f / 128, 52.5f},
  };
  for (const Case& c : kCases) {
    Composition comp(8, 2, c.caps);
    gfx::Frame& f = comp.s.frame(0, c.frame_w, c.frame_h);
    comp.s.show(0, {.frame = 0, .src_x = 1, .src_y = 2, .src_w = 100, .src_h = 50, .x = 3, .y = 4, .priority = 0});
    comp.compose();
    EXPECT_EQ(f.texture_width, c.texture_w);
    EXPECT_EQ(f.texture_height, c.texture_h);
    ASSERT_EQ(comp.device->textures.size(), 1u);
    ASSERT_EQ(comp.device->draws.size(), 1u);
    const std::vector<GpuVertex>& v = comp.device->draws[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    // Strip order: top left, top right, bottom left, bottom right. The sprite at (3, 4) of size
    // 100 × 50 therefore ends at x = 103 and y = 54.
    const float xs[4] = {3, 103, 3, 103}, ys[4] = {4, 4, 54, 54};
    const float us[4] = {c.u0, c.u1, c.u0, c.u1}, vs[4] = {c.v0, c.v0, c.v1, c.v1};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(v[i].x, xs[i]);
      EXPECT_EQ(v[i].y, ys[i]);
      EXPECT_EQ(v[i].z, 0.0f);
      EXPECT_EQ(v[i].rhw, 1.0f);
      EXPECT_EQ(v[i].diffuse, 0xFFFFFFFFu);
      EXPECT_FLOAT_EQ(v[i].u0, us[i]) << c.frame_w << " vertex " << i;
      EXPECT_FLOAT_EQ(v[i].v0, vs[i]) << c.frame_w << " vertex " << i;
    }
  }
}

// A 640-wide frame showing columns 0 to 99 spans u from 0.5/1024 to 100.5/1024.
TEST(Direct3DComposer, ColumnsZeroToNinetyNineOfAWideFrame) {
  Composition comp;
  comp.s.frame(0, 640, 480);
  comp.s.show(0, {.frame = 0, .src_w = 100, .src_h = 480, .priority = 0});
  comp.compose();
  ASSERT_EQ(comp.device->draws.size(), 1u);
  // Exact comparison is sound here, because dividing by 1024, a power of two, loses nothing in a
  // float.
  EXPECT_EQ(comp.device->draws[0].vertices[0].u0, 0.5f / 1024);
  EXPECT_EQ(comp.device->draws[0].vertices[1].u0, 100.5f / 1024);
}

TEST(Direct3DComposer, PixelConversion) {
  struct Case {
    std::int32_t bits, mode;
    std::vector<std::uint32_t> pixels;  // a row of the frame (index bytes for 8 bits)
    GpuCaps caps;
    std::vector<std::uint32_t> texels;  // the texture's first row
  };
  const Case kCases[] = {
      // Without alpha: alpha 255, and the key colour (whatever its alpha byte) transparent.
      {32, 0, {0x0000FF00, 0x12345678, 0x0100FF00, 0x0000FF01}, caps_with(4096),
       {0x00000000, 0xFF345678, 0x00000000, 0xFF00FF01}},
      {32, 2, {0x80FF0000, 0x00000000, 0x0000FF00, 0xFFFFFFFF}, caps_with(4096),
       {0x80FF0000, 0x00000000, 0x0000FF00, 0xFFFFFFFF}},
      // 8 bits: an alpha texture of the indices.
      {8, 0, {0, 5, 128, 255}, caps_with(4096), {0x00000000, 0x05000000, 0x80000000, 0xFF000000}},
      // Too wide for the device: the nearest pixel of every other column.
      {32, 0, {1, 2, 3, 4}, caps_with(2), {0xFF000001, 0xFF000003}},
      // A wider texture gets only the frame's columns.
      {32, 0, {1, 2, 3}, caps_with(4096), {0xFF000001, 0xFF000002, 0xFF000003, 0x00000000}},
  };
  for (const Case& c : kCases) {
    Composition comp(8, 2, c.caps);
    gfx::Frame& f = comp.s.frame(0, static_cast<std::int32_t>(c.pixels.size()), 1, c.bits, c.mode);
    for (std::size_t x = 0; x < c.pixels.size(); ++x) set(f, static_cast<std::int32_t>(x), 0, c.pixels[x]);
    comp.s.show(0, {.frame = 0, .src_w = f.width, .src_h = 1, .priority = 0});
    comp.compose();
    ASSERT_EQ(comp.device->textures.size(), 1u);
    const TextureRecord& t = *comp.device->textures[0];
    // The texture's width is part of the expectation: three pixels need a texture of 4, and four
    // pixels on a device limited to 2 get one of 2. In that last case texel 1 is taken from column
    // 1 × 4 / 2 = 2, whose value is 3.
    ASSERT_EQ(t.width, static_cast<std::int32_t>(c.texels.size()));
    for (std::int32_t x = 0; x < t.width; ++x)
      EXPECT_EQ(t.texel(x, 0), c.texels[static_cast<std::size_t>(x)]) << c.bits << " bits, texel " << x;
  }
}

TEST(Direct3DComposer, SpritesBlendByTheirAlpha) {
  Composition comp;
  gfx::Frame& back = comp.s.frame(0, 3, 1);
  set(back, 0, 0, 0x0000FF00);
  set(back, 1, 0, 0x00112233);
  set(back, 2, 0, 0x00445566);
  // Drawn one column to the right, so screen column 0 keeps the black of the cleared buffer, and
  // columns 1 to 3 show the key colour, 0x112233 and 0x445566.
  comp.s.show(0, {.frame = 0, .src_w = 3, .src_h = 1, .x = 1, .priority = 0});
  comp.filled(1, 1, 1, 0x00808080);
  comp.s.show(1, {.frame = 1, .src_w = 1, .src_h = 1, .x = 2, .priority = 1, .flags = kOwnAlpha | (128u << 8)});
  // Alpha 0: drawn, fully transparent.
  comp.s.show(2, {.frame = 1, .src_w = 1, .src_h = 1, .x = 3, .priority = 2, .flags = kOwnAlpha});
  comp.compose();
  ASSERT_EQ(comp.device->draws.size(), 3u);
  // The sprite's alpha travels in the top byte of the vertex colour, 128 as 0x80; the white below
  // it leaves the texture's colours unchanged.
  EXPECT_EQ(comp.device->draws[1].vertices[0].diffuse, 0x80FFFFFFu);
  EXPECT_EQ(comp.device->draws[2].vertices[0].diffuse, 0x00FFFFFFu);
  EXPECT_EQ(comp.colour(0, 0), 0x000000u);
  EXPECT_EQ(comp.colour(1, 0), 0x000000u);  // the key colour lets the black through
  // Alpha 255 × 128: r (128·128 + 0x11·127 + 127) / 255 = 73, g 81, b 90.
  EXPECT_EQ(comp.colour(2, 0), 0x49515Au);
  EXPECT_EQ(comp.colour(3, 0), 0x445566u);
  // The layer's alpha counts too; layer 1 starts at 0.
  comp.s.scene.sprites[2].flags = 0x10;
  // The new flags also drop `kOwnAlpha`, so the zero expected below can come only from the layer
  // and no longer from the sprite's own alpha of 0.
  comp.compose();
  EXPECT_EQ(comp.device->draws[2].vertices[0].diffuse, 0x00FFFFFFu);
}

TEST(Direct3DComposer, UploadsOnlyChangedFrames) {
  Composition comp;
  gfx::Frame& f = comp.filled(0, 2, 1, 0x00102030);
  comp.s.show(0, {.frame = 0, .src_w = 2, .src_h = 1, .priority = 0});
  comp.compose();
  // Nothing has changed since the first composition, which cleared `changed`, so this one must
  // draw from the existing texture without another upload.
  comp.compose();
  ASSERT_EQ(comp.device->textures.size(), 1u);
  EXPECT_EQ(comp.device->textures[0]->uploads, 1);
  EXPECT_EQ(f.changed.load(), 0);
  EXPECT_EQ(comp.colour(1, 0), 0x102030u);
  gfx::testing::fill(f, 0x00405060);
  // The flag is what asks for an upload, so code that writes a frame's pixels has to set it too.
  // The count then rises on record 0: the same texture is filled again, not replaced.
  f.changed = 1;
  comp.compose();
  EXPECT_EQ(comp.device->textures[0]->uploads, 2);
  EXPECT_EQ(comp.colour(1, 0), 0x405060u);
}

// A mask with a bias leaves its frame marked, so it is uploaded for every presentation.
TEST(Direct3DComposer, BiasedMaskIsUploadedEveryTime) {
  // Without an offset the mask behaves like an ordinary frame and is uploaded once. With 16 the
  // two compositions give two uploads, while the sprite's own frame is still uploaded once.
  for (const std::int32_t offset : {0, 16}) {
    Composition comp;
    gfx::Frame& sprite = comp.filled(0, 1, 1, 0x00FFFFFF);
    gfx::Frame& mask = comp.s.frame(1, 1, 1, 8);
    Sprite& s = comp.s.show(0, {.frame = 0, .src_w = 1, .src_h = 1, .priority = 0});
    s.mask_frame = 1;
    s.mask_offset = offset;
    comp.compose();
    comp.compose();
    ASSERT_EQ(comp.device->textures.size(), 2u);
    EXPECT_EQ(comp.device->textures[0]->uploads, 1);
    EXPECT_EQ(comp.device->textures[1]->uploads, offset == 0 ? 1 : 2);
    // The offset is added into the texels themselves: a mask pixel of 0 with offset 16 is stored
    // as alpha 0x10. The texture thus fits only that offset, and another sprite using the same
    // mask may need a different one.
    EXPECT_EQ(comp.device->textures[1]->texel(0, 0), static_cast<std::uint32_t>(offset) << 24);
    EXPECT_EQ(sprite.changed.load(), 0);
    EXPECT_EQ(mask.changed.load(), offset == 0 ? 0 : 1);
    EXPECT_EQ(comp.device->draws[0].pairs, 2);
  }
}

// A white sprite over black through a one-pixel mask of value m shows the weight
// D = gain × (base + ((offset + m) mod 256)), 0..255, with the gain as 1, 2, 4, 8 or 16
// from the thresholds 2, 4, 7 and 14 and as far as the device's stages reach.
TEST(Direct3DComposer, MaskWeights) {
  struct Case {
    std::int32_t base, offset, gain, m, stages;
    std::uint32_t weight;
  };
  // Worked cases: offset 16 and m 250 give 266 mod 256 = 10. Gain 3 counts as 2, so 100 becomes
  // 200; gain 7 counts as 8, so 20 becomes 160, but only 80 with 3 stages and 20 with 2. Base 300
  // is cut to 255. A negative gain works as a factor too: -1 × (-200 + 50) = 150, while -1 × (5 +
  // 50) is cut to 0.
  const Case kCases[] = {
      {0, 0, 1, 100, 8, 100},    {10, 0, 1, 100, 8, 110},  {0, 16, 1, 250, 8, 10},  {-20, 0, 1, 100, 8, 80},
      {300, 0, 1, 0, 8, 255},    {0, 0, 2, 100, 8, 200},   {0, 0, 3, 100, 8, 200},  {0, 0, 4, 50, 8, 200},
      {0, 0, 7, 20, 8, 160},     {0, 0, 14, 10, 8, 160},   {0, 0, 7, 20, 3, 80},    {0, 0, 7, 20, 2, 20},
      {0, 0, 0, 100, 8, 0},      {-200, 0, -1, 50, 8, 150}, {5, 0, -1, 50, 8, 0},
  };
  for (const Case& c : kCases) {
    Composition comp(1, 1, caps_with(4096, false, c.stages));
    comp.filled(0, 1, 1, 0x00FFFFFF);
    set(comp.s.frame(1, 1, 1, 8), 0, 0, static_cast<std::uint32_t>(c.m));
    // `kOwnAlpha` with no alpha bits means an own alpha of 0, which would hide an unmasked sprite.
    // The weights expected here show that the mask's weight takes its place.
    Sprite& s = comp.s.show(0, {.frame = 0, .src_w = 1, .src_h = 1, .priority = 0, .flags = kOwnAlpha});
    s.mask_frame = 1;
    s.mask_base = c.base;
    s.mask_offset = c.offset;
    s.mask_gain = c.gain;
    comp.compose();
    // White over black turns the weight into the colour, 255 × D / 255 = D in each channel, and
    // the factor 0x010101 repeats D in all three.
    EXPECT_EQ(comp.colour(0, 0), c.weight * 0x010101u)
        << "base " << c.base << " offset " << c.offset << " gain " << c.gain << " m " << c.m << " stages " << c.stages;
  }
}

// Modes 1 and 8 add, mode 7 is hard light in two passes, other modes draw nothing; the
// sprite after a special one is drawn with the ordinary states again.
TEST(Direct3DComposer, SpecialBlendModes) {
  struct Case {
    std::uint32_t mode, alpha, sprite, back, result;
  };
  // Mode 7 at alpha 128 lands about halfway between the back's 100 and the full result: r 75 on
  // the way to 50, g 140 on the way to 178. Mode 3 leaves the back as it was.
  const Case kCases[] = {
      // d + s × α: r (0x10·128 + 0x40·255 + 127) / 255 = 72, g 80, b 88
      {1, 128, 0x00102030, 0x00404040, 0x485058},
      {8, 128, 0x00102030, 0x00404040, 0x485058},
      {3, 255, 0x00102030, 0x00404040, 0x404040},
      // d = 100: r 64 multiplies, (2·64 × 100) / 255 = 50; g 192 screens, 100 + 129 × 155 / 255
      // = 178; b 128 just screens, 101.
      {7, 255, 0x0040C080, 0x00646464, 0x32B265},
      {7, 128, 0x0040C080, 0x00646464, 0x4B8C65},
  };
  for (const Case& c : kCases) {
    Composition comp;
    comp.filled(0, 2, 1, c.back);
    comp.s.show(0, {.frame = 0, .src_w = 2, .src_h = 1, .priority = 0});
    comp.filled(1, 1, 1, c.sprite);
    comp.s.show(1, {.frame = 1, .src_w = 1, .src_h = 1, .priority = 1,
                    .flags = kOwnAlpha | (c.alpha << 8) | (c.mode << 16)});
    comp.filled(2, 1, 1, 0x00ABCDEF);
    // Placed beside the special sprite and over the same non-black back, so additive factors left
    // behind would brighten 0xABCDEF and be noticed.
    comp.s.show(2, {.frame = 2, .src_w = 1, .src_h = 1, .x = 1, .priority = 2});
    comp.compose();
    EXPECT_EQ(comp.colour(0, 0), c.result) << "mode " << c.mode << " alpha " << c.alpha;
    EXPECT_EQ(comp.colour(1, 0), 0xABCDEFu) << "mode " << c.mode;
  }
}

TEST(Direct3DComposer, RotationAndCentring) {
  Composition comp;
  comp.s.frame(0, 4, 2);
  Sprite& s = comp.s.show(0, {.frame = 0, .src_w = 4, .src_h = 2, .x = 10, .y = 10, .priority = 0});
  // The centre is added to the sprite's position: 10 + 5 = 15 and 10 + 7 = 17 for the top left
  // corner.
  comp.compose(5, 7);
  const std::vector<GpuVertex>* v = &comp.device->draws[0].vertices;
  const float plain[4][2] = {{15, 17}, {19, 17}, {15, 19}, {19, 19}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ((*v)[i].x, plain[i][0]);
    EXPECT_EQ((*v)[i].y, plain[i][1]);
  }
  // A quarter turn of the corners (±2, ±1) about (15 + 2, 17 + 1).
  s.angle = std::numbers::pi_v<float> / 2;
  comp.compose(5, 7);
  // The pointer must be taken again, since `compose` cleared the list that held the earlier
  // vertices.
  v = &comp.device->draws[0].vertices;
  // With y pointing down, a quarter turn takes an offset (x, y) to (-y, x). The top left corner
  // (-2, -1) becomes (1, -2), which about (17, 18) is (18, 16).
  const float turned[4][2] = {{18, 16}, {18, 20}, {16, 16}, {16, 20}};
  for (int i = 0; i < 4; ++i) {
    // Compared with a tolerance, because π / 2 as a float is not exact and its cosine is not quite
    // zero.
    EXPECT_FLOAT_EQ((*v)[i].x, turned[i][0]) << i;
    EXPECT_FLOAT_EQ((*v)[i].y, turned[i][1]) << i;
  }
}

TEST(Direct3DComposer, EmptySlotsLoopsAndReleasedTextures) {
  Composition comp;
  gfx::Frame& f = comp.filled(0, 1, 1, 0x00123456);
  comp.s.show(0, {.frame = 5, .priority = 0});  // an empty slot: nothing drawn
  Sprite& s = comp.s.show(1, {.frame = 0, .src_w = 1, .src_h = 1, .priority = 1});
  // The sprite follows itself, so a walk along `next` would never end. The composer has to draw it
  // once, stop and report the loop, which the fixture counts in `loops`.
  s.next = &s;
  comp.compose();
  EXPECT_EQ(comp.device->draws.size(), 1u);
  EXPECT_EQ(comp.s.loops, 1);
  EXPECT_EQ(comp.colour(0, 0), 0x123456u);

  comp.composer.release_textures(comp.s.frames);
  // Releasing takes the texture away and marks the frame as changed. Both are needed: without the
  // mark, the next composition would make a new texture but find nothing to upload into it.
  EXPECT_EQ(f.texture, nullptr);
  EXPECT_EQ(f.changed.load(), 1);
  comp.compose();
  // The released texture's record is still first in the list, so the replacement is record 1, with
  // an upload count of its own.
  EXPECT_EQ(comp.device->textures.size(), 2u);
  EXPECT_EQ(comp.device->textures[1]->uploads, 1);
  // A frame destroyed with its texture gives it back to the composer.
  EXPECT_FALSE(comp.s.frames.killframe(0).has_value());
}

}  // namespace
}  // namespace kobu::screen
