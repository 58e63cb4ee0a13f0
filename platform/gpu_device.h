#pragma once
// The GPU device the Direct3D-class back end draws with: created for the main window,
// reset for a new back-buffer size or mode, lost when the system takes it away, and
// presented whole or in rectangles. The SDL platform implements it with OpenGL; the
// headless platform rasterises in software so that every test runs without a display.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/messages.h"

namespace kobu::platform {

enum class GpuResult { Ok, DeviceLost, DeviceNotReset, Failed };

struct GpuRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool operator==(const GpuRect&) const = default;
};

struct GpuDisplayMode {
  std::int32_t width = 0, height = 0;
  std::int32_t refresh_rate = 0;
  bool operator==(const GpuDisplayMode&) const = default;
};

// The presentation parameters: a window-mode back buffer of 0 × 0 takes the window's
// client size; full screen takes the mode's size.
struct GpuPresentParameters {
  std::int32_t back_buffer_width = 0;
  std::int32_t back_buffer_height = 0;
  bool windowed = true;
  bool present_immediately = false;
  bool operator==(const GpuPresentParameters&) const = default;
};

// What a device offers the composer.
struct GpuCaps {
  std::int32_t max_texture_width = 0;
  std::int32_t max_texture_height = 0;
  bool textures_pow2 = false;     // texture sides must be powers of two (the composer makes them so anyway)
  bool textures_square = false;   // texture width must equal texture height
  bool border_addressing = false; // the Border addressing mode with its colour exists
  std::int32_t texture_stages = 0;
};

// The most texture stages any device sets up at once.
inline constexpr std::int32_t kMaxTextureStages = 8;

// The texels of a locked texture area: A8R8G8B8 values (0xAARRGGBB), row 0 at the top of
// the area, `pitch` texels from one row to the next. `bits` is null when nothing could be
// locked.
struct GpuLockedArea {
  std::uint32_t* bits = nullptr;
  std::int32_t pitch = 0;
};

// An A8R8G8B8 texture of one level. It belongs to the device that made it and must be
// released before that device is reset or destroyed.
class GpuTexture {
 public:
  virtual ~GpuTexture() = default;
  virtual std::int32_t width() const = 0;
  virtual std::int32_t height() const = 0;
  // Opens `area` (inside the texture) for writing; what was written reaches the device at
  // unlock. One area at a time.
  virtual GpuLockedArea lock(const GpuRect& area) = 0;
  virtual void unlock() = 0;
};

// Blend factors: the source colour is multiplied by one, the destination colour by the
// other, and the sum (saturated) is stored.
enum class GpuBlendFactor {
  Zero,
  One,
  SourceAlpha,
  InverseSourceAlpha,       // 1 − source alpha
  DestinationColour,        // per channel
  InverseDestinationColour  // 1 − destination, per channel
};

// Anisotropic stands for the best minification filter of the device; on one texture level
// it samples like Linear.
enum class GpuFilter { Point, Linear, Anisotropic };

// Clamp repeats the edge texels outside 0..1; Border gives the border colour there.
enum class GpuAddressing { Clamp, Border };

struct GpuSampler {
  GpuFilter magnification = GpuFilter::Point;
  GpuFilter minification = GpuFilter::Point;
  GpuAddressing addressing = GpuAddressing::Clamp;
  std::uint32_t border_argb = 0;
  bool operator==(const GpuSampler&) const = default;
};

// The operation of a texture stage on its two arguments, per channel in 0..1, results
// saturated to 0..1.
enum class GpuStageOp {
  Disable,      // this stage and all later ones are off (as a colour operation)
  SelectArg1,   // arg1
  Modulate,     // arg1 × arg2
  Modulate2x,   // arg1 × arg2 × 2
  Modulate4x,   // arg1 × arg2 × 4
  Add,          // arg1 + arg2
  Subtract,     // arg1 − arg2
  AddSigned2x   // (arg1 + arg2 − ½) × 2
};

enum class GpuStageSource {
  Texture,        // the stage's texture sampled at its coordinate pair
  Diffuse,        // the vertices' interpolated colour
  Current,        // the previous stage's result (the diffuse colour at stage 0)
  TextureFactor   // the texture factor state
};

struct GpuStageArg {
  GpuStageSource source = GpuStageSource::Current;
  bool alpha_replicate = false;  // the argument's alpha in every colour channel
  bool operator==(const GpuStageArg&) const = default;
};

struct GpuStageOperation {
  GpuStageOp op = GpuStageOp::Disable;
  GpuStageArg arg1{GpuStageSource::Texture};
  GpuStageArg arg2{GpuStageSource::Current};
  bool operator==(const GpuStageOperation&) const = default;
};

// One texture stage: what it makes of the colour and of the alpha. Stage n samples its
// texture with the strip's coordinate pair n, or pair 0 when the strip carries only one.
struct GpuStage {
  GpuStageOperation colour;
  GpuStageOperation alpha;
  bool operator==(const GpuStage&) const = default;
};

// What the stages of a new or reset device do: stage 0 modulates its texture by the diffuse
// colour and takes the texture's alpha, the others are off.
inline std::array<GpuStage, kMaxTextureStages> default_gpu_stages() {
  std::array<GpuStage, kMaxTextureStages> stages{};
  stages[0].colour = {GpuStageOp::Modulate, {GpuStageSource::Texture}, {GpuStageSource::Current}};
  stages[0].alpha = {GpuStageOp::SelectArg1, {GpuStageSource::Texture}, {GpuStageSource::Current}};
  return stages;
}

// A pre-transformed vertex: (x, y) in back-buffer pixels, pixel centres at integer
// coordinates; z is carried but not tested; rhw weights perspective-correct interpolation.
// `diffuse` is 0xAARRGGBB. Up to two texture coordinate pairs.
struct GpuVertex {
  float x = 0, y = 0, z = 0, rhw = 1;
  std::uint32_t diffuse = 0xFFFFFFFF;
  float u0 = 0, v0 = 0;
  float u1 = 0, v1 = 0;
};

class GpuDevice {
 public:
  virtual ~GpuDevice() = default;

  // Every texture and surface of the device must be released by its users before a reset.
  virtual GpuResult reset(const GpuPresentParameters& params) = 0;
  // Ok while the device works; DeviceLost while it is lost and cannot be reset yet;
  // DeviceNotReset when it may be reset now.
  virtual GpuResult test_cooperative_level() = 0;
  virtual void set_viewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) = 0;
  // Fills the viewport with the colour.
  virtual void clear(std::uint32_t argb) = 0;
  // Shows the back buffer; `rects` empty: all of it, otherwise each rectangle with the
  // same source and destination rectangle.
  virtual GpuResult present(const std::vector<GpuRect>& rects) = 0;
  // Shows `source` of the back buffer enlarged `scale` times, each pixel a scale × scale
  // block (no filtering), with its top-left corner at (x, y) of the window's client area;
  // the rest of the client area is black. A full-screen mode larger than the screen shows
  // it so.
  virtual GpuResult present_enlarged(const GpuRect& source, std::int32_t scale, std::int32_t x, std::int32_t y) = 0;

  // Drawing. The states a new or reset device starts with: alpha blending off with
  // factors One and Zero, every sampler Point/Point/Clamp with border 0, texture factor
  // 0xFFFFFFFF, stage 0 colour Modulate(Texture, Current) and alpha SelectArg1(Texture),
  // the other stages disabled, no textures. Both windings of a triangle are drawn.
  virtual GpuCaps caps() const = 0;
  // Null when the texture cannot be made (too large, out of memory, device lost).
  virtual std::unique_ptr<GpuTexture> create_texture(std::int32_t width, std::int32_t height) = 0;
  virtual void begin_scene() = 0;
  virtual void end_scene() = 0;
  virtual void set_alpha_blend(bool enabled) = 0;
  virtual void set_blend_factors(GpuBlendFactor source, GpuBlendFactor destination) = 0;
  virtual void set_sampler(std::int32_t stage, const GpuSampler& sampler) = 0;
  virtual void set_texture_factor(std::uint32_t argb) = 0;
  virtual void set_stage(std::int32_t stage, const GpuStage& setup) = 0;
  // Null unbinds; a stage without a texture samples opaque black.
  virtual void set_texture(std::int32_t stage, GpuTexture* texture) = 0;
  // A triangle strip (vertices 0-1-2, 1-2-3, ...) with `coordinate_pairs` (1 or 2) pairs
  // per vertex, drawn between begin_scene and end_scene, clipped to the viewport.
  virtual void draw_triangle_strip(std::span<const GpuVertex> vertices, std::int32_t coordinate_pairs) = 0;

  // A copy of the back buffer, rows top-down, 0xAARRGGBB (for checks and screenshots).
  struct Picture {
    std::int32_t width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
  };
  virtual Picture read_back_buffer() = 0;
};

// The system object the device is made from (one per program).
class GpuSystem {
 public:
  virtual ~GpuSystem() = default;
  // The adapter's modes of 32-bit X8R8G8B8 format, in enumeration order.
  virtual std::vector<GpuDisplayMode> adapter_modes() = 0;
  virtual GpuDisplayMode current_mode() = 0;
  // Null when no device can be made for the window.
  virtual std::unique_ptr<GpuDevice> create_device(WindowHandle window, const GpuPresentParameters& params) = 0;
};

}  // namespace kobu::platform
