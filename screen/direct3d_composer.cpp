#include "screen/direct3d_composer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "screen/frame_texture_upload.h"

namespace kobu::gfx {

// What a frame keeps of the composer: its device texture.
struct Texture {
  std::unique_ptr<platform::GpuTexture> device_texture;
};

}  // namespace kobu::gfx

namespace kobu::screen {
namespace {

using platform::GpuBlendFactor;
using platform::GpuCaps;
using platform::GpuDevice;
using platform::GpuStage;
using platform::GpuStageArg;
using platform::GpuStageOp;
using platform::GpuStageOperation;
using platform::GpuStageSource;
using platform::GpuTexture;
using platform::GpuVertex;
using Quad = std::array<GpuVertex, 4>;  // top-left, top-right, bottom-left, bottom-right

constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kWhite = 0x00FFFFFF;

constexpr GpuStageArg kTexture{GpuStageSource::Texture};
constexpr GpuStageArg kDiffuse{GpuStageSource::Diffuse};
constexpr GpuStageArg kCurrent{GpuStageSource::Current};
constexpr GpuStageArg kCurrentAlpha{GpuStageSource::Current, true};
constexpr GpuStageArg kFactor{GpuStageSource::TextureFactor};

constexpr GpuStageOperation op(GpuStageOp o, GpuStageArg arg1, GpuStageArg arg2 = kCurrent) { return {o, arg1, arg2}; }

// The sprite's texels times the diffuse colour, their alpha times the diffuse alpha.
constexpr GpuStage kSpriteStage{op(GpuStageOp::Modulate, kTexture, kDiffuse), op(GpuStageOp::Modulate, kTexture, kDiffuse)};
constexpr GpuStage kDisabledStage{op(GpuStageOp::Disable, kTexture), op(GpuStageOp::Disable, kTexture)};

void disable_stage(GpuDevice& device, const GpuCaps& caps, std::int32_t stage) {
  if (stage < caps.texture_stages) device.set_stage(stage, kDisabledStage);
}

// The states every ordinary sprite is drawn with; special sprites change some of them and
// call this again afterwards. Sampler 1 reads masks texel by texel, as the software
// composer picks its mask bytes.
void set_default_states(GpuDevice& device, const GpuCaps& caps) {
  const platform::GpuAddressing addressing =
      caps.border_addressing ? platform::GpuAddressing::Border : platform::GpuAddressing::Clamp;
  device.set_alpha_blend(true);
  device.set_blend_factors(GpuBlendFactor::SourceAlpha, GpuBlendFactor::InverseSourceAlpha);
  device.set_sampler(0, {platform::GpuFilter::Linear, platform::GpuFilter::Anisotropic, addressing, 0});
  device.set_sampler(1, {platform::GpuFilter::Point, platform::GpuFilter::Point, addressing, 0});
  device.set_texture_factor(0xFFFFFFFF);
  device.set_stage(0, kSpriteStage);
  disable_stage(device, caps, 1);
  device.set_texture(1, nullptr);
}

// Makes the frame's texture on first use and uploads the frame when it changed. A loader
// thread may mark the frame again during the upload: the flag is taken before, so such a
// mark stays for the next presentation. A biased upload keeps the frame marked, so a mask
// with a bias is uploaded for every presentation.
GpuTexture* prepare_texture(gfx::Frame& frame, GpuDevice& device, const GpuCaps& caps, std::int32_t bias) {
  if (frame.texture == nullptr) {
    const TextureSize size = texture_size_for(frame.width, frame.height, caps);
    std::unique_ptr<GpuTexture> made = device.create_texture(size.width, size.height);
    if (!made) return nullptr;
    frame.texture = new gfx::Texture{std::move(made)};
    frame.texture_width = size.width;
    frame.texture_height = size.height;
    frame.changed = 1;
  }
  GpuTexture& texture = *frame.texture->device_texture;
  if (frame.changed.exchange(0) != 0) {
    if (!upload_frame(frame, texture, bias) || bias != 0) frame.changed = 1;
  }
  return &texture;
}

struct TextureRect {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// The sprite's source rectangle through the texel centres: (src + 0.5) / D to
// (src + size + 0.5) / D on each axis.
TextureRect texture_rect(const Sprite& s, const gfx::Frame& frame) {
  const TextureSize d = coordinate_divisor(frame, *frame.texture->device_texture);
  const double x = s.src_x, y = s.src_y;
  return {static_cast<float>((x + 0.5) / d.width), static_cast<float>((y + 0.5) / d.height),
          static_cast<float>((x + s.src_w + 0.5) / d.width), static_cast<float>((y + s.src_h + 0.5) / d.height)};
}

// The destination rectangle, or with an angle its corners (± w/2, ± h/2) (integer halves)
// turned about the centre (left + w/2, top + h/2).
Quad sprite_quad(const Sprite& s, std::int64_t left, std::int64_t top) {
  Quad q{};
  if (s.angle == 0.0f) {
    const auto x0 = static_cast<float>(left), x1 = static_cast<float>(left + s.w);
    const auto y0 = static_cast<float>(top), y1 = static_cast<float>(top + s.h);
    q[0].x = x0, q[0].y = y0;
    q[1].x = x1, q[1].y = y0;
    q[2].x = x0, q[2].y = y1;
    q[3].x = x1, q[3].y = y1;
    return q;
  }
  const auto hw = static_cast<float>(s.w / 2), hh = static_cast<float>(s.h / 2);
  const auto cx = static_cast<float>(left + s.w / 2), cy = static_cast<float>(top + s.h / 2);
  const float c = std::cos(s.angle), sn = std::sin(s.angle);
  const float dx[4] = {-hw, hw, -hw, hw}, dy[4] = {-hh, -hh, hh, hh};
  for (int i = 0; i < 4; ++i) {
    q[i].x = cx + dx[i] * c - dy[i] * sn;
    q[i].y = cy + dx[i] * sn + dy[i] * c;
  }
  return q;
}

void set_coordinates(Quad& q, const TextureRect& r, int pair) {
  const float u[4] = {r.u0, r.u1, r.u0, r.u1}, v[4] = {r.v0, r.v0, r.v1, r.v1};
  for (int i = 0; i < 4; ++i) {
    (pair == 0 ? q[i].u0 : q[i].u1) = u[i];
    (pair == 0 ? q[i].v0 : q[i].v1) = v[i];
  }
}

void set_diffuse(Quad& q, std::uint32_t alpha, std::uint32_t colour) {
  for (GpuVertex& v : q) v.diffuse = (alpha << 24) | colour;
}

// Hard light in two passes over the destination colour, with a = min(2s, 1) and
// b = max(2s − 1, 0) from the sprite colour s and α its alpha times the sprite's: first the
// multiply d × (1 − α + α a), then the screen d + α b (1 − d). Where b is not 0, a is 1 and
// the first pass leaves d alone, so the two make hard light mixed over d by α.
void draw_hard_light(GpuDevice& device, const GpuCaps& caps, Quad& quad, std::uint32_t alpha) {
  const GpuStage premultiply{op(GpuStageOp::Modulate, kCurrent, kCurrentAlpha), op(GpuStageOp::SelectArg1, kCurrent)};
  device.set_stage(1, premultiply);
  disable_stage(device, caps, 2);

  set_diffuse(quad, alpha, kWhite);
  device.set_stage(0, {op(GpuStageOp::Modulate2x, kTexture, kDiffuse), op(GpuStageOp::Modulate, kTexture, kDiffuse)});
  device.set_blend_factors(GpuBlendFactor::DestinationColour, GpuBlendFactor::InverseSourceAlpha);
  device.draw_triangle_strip(quad, 1);

  set_diffuse(quad, alpha, 0);
  device.set_stage(0, {op(GpuStageOp::AddSigned2x, kTexture, kDiffuse), op(GpuStageOp::Modulate, kTexture, kDiffuse)});
  device.set_blend_factors(GpuBlendFactor::InverseDestinationColour, GpuBlendFactor::One);
  device.draw_triangle_strip(quad, 1);
}

// How the mask stage forms the weight D = gain × (base + m) of the sprite over the screen
// from the mask texel's alpha m (its bias already applied) and |base| in the diffuse alpha,
// and the doubling stages that stand for the gain.
struct MaskPlan {
  GpuStageOperation combine;
  std::array<GpuStageOp, 2> doublings{};
  std::int32_t doubling_count = 0;
};

// Nothing when D is never above 0 (gain 0, or a negative gain with a base of 0 or more).
// The gain picks ×1, ×2, ×4, ×8 or ×16 at the thresholds 2, 4, 7 and 14, as far as the
// device's stages reach.
std::optional<MaskPlan> mask_plan(std::int32_t base, std::int32_t gain, std::int32_t stages) {
  MaskPlan plan;
  if (gain > 0) {
    plan.combine = base >= 0 ? op(GpuStageOp::Add, kTexture, kCurrent) : op(GpuStageOp::Subtract, kTexture, kCurrent);
  } else if (gain < 0 && base < 0) {
    plan.combine = op(GpuStageOp::Subtract, kCurrent, kTexture);
  } else {
    return std::nullopt;
  }
  struct Step {
    std::int64_t from;
    std::array<GpuStageOp, 2> doublings;
    std::int32_t count;
  };
  static constexpr Step kSteps[] = {
      {14, {GpuStageOp::Modulate4x, GpuStageOp::Modulate4x}, 2},
      {7, {GpuStageOp::Modulate4x, GpuStageOp::Modulate2x}, 2},
      {4, {GpuStageOp::Modulate4x}, 1},
      {2, {GpuStageOp::Modulate2x}, 1},
  };
  const std::int64_t g = std::llabs(std::int64_t{gain});
  for (const Step& step : kSteps) {
    if (g < step.from) continue;
    plan.doublings = step.doublings;
    plan.doubling_count = std::clamp(stages - 2, 0, step.count);
    break;
  }
  return plan;
}

// Stage 0 gives the sprite's colour and |base|; stage 1 adds (or subtracts) the mask;
// further stages double with the texture factor (white).
void draw_masked(GpuDevice& device, const GpuCaps& caps, Quad& quad, const Sprite& s, GpuTexture& mask_texture) {
  const std::optional<MaskPlan> plan = mask_plan(s.mask_base, s.mask_gain, caps.texture_stages);
  if (!plan) return;
  const auto base = static_cast<std::uint32_t>(std::min<std::int64_t>(std::llabs(std::int64_t{s.mask_base}), 255));
  set_diffuse(quad, base, kWhite);
  device.set_texture(1, &mask_texture);
  device.set_stage(0, {op(GpuStageOp::Modulate, kTexture, kDiffuse), op(GpuStageOp::SelectArg1, kDiffuse)});
  device.set_stage(1, {op(GpuStageOp::SelectArg1, kCurrent), plan->combine});
  std::int32_t stage = 2;
  for (std::int32_t i = 0; i < plan->doubling_count; ++i, ++stage)
    device.set_stage(stage, {op(GpuStageOp::SelectArg1, kCurrent), op(plan->doublings[static_cast<std::size_t>(i)], kCurrent, kFactor)});
  disable_stage(device, caps, stage);
  device.draw_triangle_strip(quad, 2);
}

void draw_sprite(const Sprite& s, const LayerTables& layers, gfx::FrameTable& frames, GpuDevice& device,
                 const GpuCaps& caps, std::int32_t centre_x, std::int32_t centre_y) {
  gfx::Frame* frame = s.frame();
  if (frame == nullptr) return;
  GpuTexture* texture = prepare_texture(*frame, device, caps, 0);
  if (texture == nullptr) return;

  const ScreenPoint at = sprite_screen_position(s, layers);
  Quad quad = sprite_quad(s, std::int64_t{at.x} + centre_x, std::int64_t{at.y} + centre_y);
  set_coordinates(quad, texture_rect(s, *frame), 0);
  device.set_texture(0, texture);

  // A mask needs a stage of its own; a device with a single stage draws the sprite plainly.
  gfx::Frame* mask = s.mask_frame >= 0 && caps.texture_stages >= 2 ? frames.at(s.mask_frame) : nullptr;
  if (mask != nullptr) {
    if (GpuTexture* mask_texture = prepare_texture(*mask, device, caps, s.mask_offset)) {
      set_coordinates(quad, texture_rect(s, *mask), 1);
      draw_masked(device, caps, quad, s, *mask_texture);
      set_default_states(device, caps);
    }
    return;
  }

  // A sprite whose alpha comes to 0 is drawn, fully transparent.
  const auto alpha = static_cast<std::uint32_t>(std::clamp(sprite_effective_alpha(s, layers), 0, 255));
  switch (sprite_blend_mode(s)) {
    case 0:
      set_diffuse(quad, alpha, kWhite);
      device.draw_triangle_strip(quad, 1);
      break;
    case 1:
    case 8:
      set_diffuse(quad, alpha, kWhite);
      device.set_blend_factors(GpuBlendFactor::SourceAlpha, GpuBlendFactor::One);
      device.draw_triangle_strip(quad, 1);
      set_default_states(device, caps);
      break;
    case 7:
      draw_hard_light(device, caps, quad, alpha);
      set_default_states(device, caps);
      break;
    default: break;  // other modes draw nothing
  }
}

}  // namespace

void Direct3DComposer::compose(Scene& scene, gfx::FrameTable& frames, GpuDevice& device, std::int32_t centre_x,
                               std::int32_t centre_y) {
  // Frames destroyed from now on give their textures back here.
  frames.set_texture_releaser(this);
  const GpuCaps caps = device.caps();
  device.clear(kBlack);
  device.begin_scene();
  set_default_states(device, caps);
  // Only a self-link is a loop the list can have; the bound keeps any other cycle from
  // hanging the program. Either ends the walk and is reported.
  std::size_t steps = 0;
  for (const Sprite* s = scene.display_list_head; s != nullptr; s = s->next) {
    draw_sprite(*s, scene.layers, frames, device, caps, centre_x, centre_y);
    if (s->next == s || ++steps > scene.sprites.size()) {
      scene.report_loop();
      break;
    }
  }
  device.end_scene();
}

void Direct3DComposer::release_textures(gfx::FrameTable& frames) {
  frames.set_texture_releaser(this);
  frames.frame_release_textures();
}

void Direct3DComposer::release_texture(gfx::Texture* texture) { delete texture; }

}  // namespace kobu::screen
