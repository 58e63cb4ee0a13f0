/*
 * Carries out GPU calls in memory. The setters only record into one raster state, which
 * draw_triangle_strip hands to the rasteriser together with the back buffer; presenting then
 * copies the back buffer into the picture of the headless window. Creation and reset share
 * apply_parameters, which makes the back buffer and returns all drawing state to defaults, so a
 * caller must set its state and begin a scene again after a reset. The system object makes the
 * devices and must outlive them, since they refer back to it.
 */
#include "platform/headless/software_gpu.h"

#include <algorithm>
#include <new>

#include "platform/headless/headless_direct_draw.h"

namespace kobu::platform {
namespace {

// A handle on a shared image. The raster state of a device shares the same image while it is
// bound, so destroying the texture does not take the pixels away from later draws.
class SoftwareGpuTexture final : public GpuTexture {
 public:
  explicit SoftwareGpuTexture(std::shared_ptr<PixelImage> image) : image_(std::move(image)) {}
  std::int32_t width() const override { return image_->width; }
  std::int32_t height() const override { return image_->height; }
  GpuLockedArea lock(const GpuRect& area) override {
    // An empty, inverted or overhanging area gets an empty result, so the offset below stays
    // inside the pixels.
    if (area.left < 0 || area.top < 0 || area.right > image_->width || area.bottom > image_->height ||
        area.left >= area.right || area.top >= area.bottom)
      return {};
    // Rows lie one after another without padding: in an image 64 wide, left 3 and top 2 give 2 ×
    // 64 + 3 = 131. The pitch returned is the image width, counted in pixels, not bytes.
    const std::size_t first = static_cast<std::size_t>(area.top) * static_cast<std::size_t>(image_->width) +
                              static_cast<std::size_t>(area.left);
    return {image_->pixels.data() + first, image_->width};
  }
  // Nothing to write back, as lock hands out the image's own memory.
  void unlock() override {}
  const std::shared_ptr<PixelImage>& image() const { return image_; }

 private:
  std::shared_ptr<PixelImage> image_;
};

bool valid_stage(std::int32_t stage) { return stage >= 0 && stage < kMaxTextureStages; }

}  // namespace

SoftwareGpuDevice::SoftwareGpuDevice(SoftwareGpuSystem& system, WindowHandle window,
                                     const GpuPresentParameters& params, const GpuCaps& caps)
    : system_(system), window_(window), params_(params), caps_(caps) {
  // A constructor cannot return a failure, so it is kept for create_device to ask about through
  // made().
  made_ = apply_parameters();
}

SoftwareGpuDevice::~SoftwareGpuDevice() {
  // Only a device that changed the display mode gives it back; a windowed one leaves the mode
  // alone.
  if (owns_display_mode_) system_.display().restore_display_mode();
  // Lets the system forget its pointer to this device before the memory goes.
  system_.device_destroyed(this);
}

// Full screen sets the display to the back buffer's size, window mode gives the desktop
// its own mode back; a 0 × 0 window-mode back buffer takes the window's client size.
// Every state goes back to its default, as a reset device starts afresh. False (and no
// back buffer) for a size the headless display would not make either.
bool SoftwareGpuDevice::apply_parameters() {
  std::int32_t width = params_.back_buffer_width, height = params_.back_buffer_height;
  if (!params_.windowed) {
    owns_display_mode_ = system_.display().change_display_mode(window_, {width, height, 32}) ==
                         DisplayChange::Successful;
  } else if (owns_display_mode_) {
    system_.display().restore_display_mode();
    owns_display_mode_ = false;
  }
  // One missing side is enough for both to be taken from the window: 640 × 0 becomes the whole
  // client size.
  if (params_.windowed && (width <= 0 || height <= 0)) {
    const Size client = system_.windows().client_size(window_);
    width = client.width;
    height = client.height;
  }
  // An empty size counts as fitting, so a window with a 0 × 0 client area still gets a device,
  // with an empty back buffer.
  bool fits = (width <= 0 && height <= 0) || headless_surface_size_ok(width, height);
  try {
    back_buffer_ = fits ? PixelImage(std::max(width, 0), std::max(height, 0), 0xFF000000) : PixelImage();
  } catch (const std::bad_alloc&) {
    // A back buffer without memory fails the device like one of a size it cannot make.
    back_buffer_ = PixelImage();
    fits = false;
  }
  // This also lets go of the bound textures' images.
  state_ = RasterState{};
  state_.viewport = {0, 0, back_buffer_.width, back_buffer_.height};
  in_scene_ = false;
  return fits;
}

GpuResult SoftwareGpuDevice::reset(const GpuPresentParameters& params) {
  params_ = params;
  // The one place where a lost device becomes usable again.
  lost_ = false;
  return apply_parameters() ? GpuResult::Ok : GpuResult::Failed;
}

// A lost device reports at once that it can be reset, while present calls the same condition
// DeviceLost.
GpuResult SoftwareGpuDevice::test_cooperative_level() { return lost_ ? GpuResult::DeviceNotReset : GpuResult::Ok; }

void SoftwareGpuDevice::set_viewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  // The viewport is stored as edges, not as a size. The sums are made in 64 bits and capped: x =
  // 2147483600 with width 100 gives a right edge of 2147483647 instead of overflowing.
  const std::int64_t right = std::int64_t{x} + std::max(width, 0), bottom = std::int64_t{y} + std::max(height, 0);
  state_.viewport = {x, y, static_cast<std::int32_t>(std::min<std::int64_t>(right, INT32_MAX)),
                     static_cast<std::int32_t>(std::min<std::int64_t>(bottom, INT32_MAX))};
}

// Fills the viewport only, so clearing the whole back buffer needs a viewport that covers it.
void SoftwareGpuDevice::clear(std::uint32_t argb) { fill_rect(back_buffer_, state_.viewport, argb); }

bool SoftwareGpuDevice::back_buffer_pixel(int x, int y, std::uint32_t& argb) const {
  // Outside the back buffer argb is left untouched. The copies into the window read through this
  // check, so a source rectangle may reach past the edges.
  if (x < 0 || y < 0 || x >= back_buffer_.width || y >= back_buffer_.height) return false;
  argb = back_buffer_.at(x, y);
  return true;
}

// The whole back buffer is stretched over the client area (nearest pixel); a rectangle is
// copied to the same place of the client area.
GpuResult SoftwareGpuDevice::present(const std::vector<GpuRect>& rects) {
  if (lost_) return GpuResult::DeviceLost;
  // Looked up at each present, since the window may have been destroyed while the device lives on.
  HeadlessWindows::Window* window = system_.windows().find(window_);
  if (window == nullptr) return GpuResult::Failed;
  auto fetch = [this](int x, int y, std::uint32_t& argb) { return back_buffer_pixel(x, y, argb); };
  if (rects.empty()) {
    copy_into_window(*window, {0, 0, back_buffer_.width, back_buffer_.height},
                     {0, 0, window->size.width, window->size.height}, fetch);
  }
  for (const GpuRect& r : rects) {
    // A rectangle given by edges becomes a place and a size. The 64-bit difference cannot
    // overflow, and an inverted one, say left 30 and right 10, gets width 0 instead of −20.
    const PixelRect area{r.left, r.top, static_cast<int>(std::clamp<std::int64_t>(std::int64_t{r.right} - r.left, 0, INT32_MAX)),
                         static_cast<int>(std::clamp<std::int64_t>(std::int64_t{r.bottom} - r.top, 0, INT32_MAX))};
    copy_into_window(*window, area, area, fetch);
  }
  // Counts once for each call, however many rectangles were copied.
  system_.windows().note_presentation();
  return GpuResult::Ok;
}

// Nearest-neighbour enlargement by a whole factor: client pixel (x + i, y + j) shows
// back-buffer pixel (left + i / scale, top + j / scale).
GpuResult SoftwareGpuDevice::present_enlarged(const GpuRect& source, std::int32_t scale, std::int32_t x,
                                              std::int32_t y) {
  if (lost_) return GpuResult::DeviceLost;
  HeadlessWindows::Window* window = system_.windows().find(window_);
  if (window == nullptr) return GpuResult::Failed;
  // Blackens the whole client area first, so nothing of an earlier picture stays around the
  // enlarged one.
  std::fill(window->picture.begin(), window->picture.end(), 0xFF000000u);
  // A scale below 1 counts as 1. Being 64-bit, k also keeps the products below from overflowing
  // before side caps them: 640 × 480 at scale 2 gives 1280 × 960.
  const std::int64_t k = std::max(scale, 1);
  auto side = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, 0, INT32_MAX)); };
  const PixelRect from{source.left, source.top, side(std::int64_t{source.right} - source.left),
                       side(std::int64_t{source.bottom} - source.top)};
  const PixelRect to{x, y, side(from.width * k), side(from.height * k)};
  copy_into_window(*window, from, to,
                   [this](int px, int py, std::uint32_t& argb) { return back_buffer_pixel(px, py, argb); });
  system_.windows().note_presentation();
  return GpuResult::Ok;
}

std::unique_ptr<GpuTexture> SoftwareGpuDevice::create_texture(std::int32_t width, std::int32_t height) {
  if (lost_ || width <= 0 || height <= 0 || width > caps_.max_texture_width || height > caps_.max_texture_height)
    return nullptr;
  if (caps_.textures_square && width != height) return nullptr;
  // A power of two has a single bit set, so 256 & 255 is 0, while 96 & 95 is 64 and is refused.
  if (caps_.textures_pow2 && ((width & (width - 1)) != 0 || (height & (height - 1)) != 0)) return nullptr;
  auto image = std::shared_ptr<PixelImage>(new (std::nothrow) PixelImage);
  if (!image) return nullptr;
  // The pixels are a second, far larger allocation, and running out there also ends in a null
  // texture rather than an exception.
  try {
    *image = PixelImage(width, height);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return std::make_unique<SoftwareGpuTexture>(std::move(image));
}

void SoftwareGpuDevice::set_blend_factors(GpuBlendFactor source, GpuBlendFactor destination) {
  state_.source = source;
  state_.destination = destination;
}

void SoftwareGpuDevice::set_sampler(std::int32_t stage, const GpuSampler& sampler) {
  // A stage outside the range is ignored, which keeps the index inside the array; set_stage and
  // set_texture do the same.
  if (valid_stage(stage)) state_.samplers[static_cast<std::size_t>(stage)] = sampler;
}

void SoftwareGpuDevice::set_stage(std::int32_t stage, const GpuStage& setup) {
  if (valid_stage(stage)) state_.stages[static_cast<std::size_t>(stage)] = setup;
}

void SoftwareGpuDevice::set_texture(std::int32_t stage, GpuTexture* texture) {
  if (!valid_stage(stage)) return;
  // The cast gives null for a null pointer and for a texture of another kind, and both unbind the
  // stage.
  const auto* own = dynamic_cast<const SoftwareGpuTexture*>(texture);
  state_.textures[static_cast<std::size_t>(stage)] = own ? own->image() : nullptr;
}

void SoftwareGpuDevice::draw_triangle_strip(std::span<const GpuVertex> vertices, std::int32_t coordinate_pairs) {
  // Strips are dropped without an error outside begin_scene and end_scene, or while the device is
  // lost.
  if (!in_scene_ || lost_) return;
  rasterise_strip(back_buffer_, state_, vertices, coordinate_pairs);
}

GpuDevice::Picture SoftwareGpuDevice::read_back_buffer() {
  return {back_buffer_.width, back_buffer_.height, back_buffer_.pixels};
}

GpuCaps SoftwareGpuSystem::default_caps() {
  GpuCaps caps;
  caps.max_texture_width = 4096;
  caps.max_texture_height = 4096;
  caps.border_addressing = true;
  caps.texture_stages = kMaxTextureStages;
  return caps;
}

std::vector<GpuDisplayMode> SoftwareGpuSystem::adapter_modes() {
  // A list set by a test is returned as it is, without the 32-bit filter, and even an empty one
  // counts as set.
  if (modes_) return *modes_;
  std::vector<GpuDisplayMode> modes;
  for (const DisplayMode& m : display_.display_modes())
    if (m.bits == 32) modes.push_back({m.width, m.height, kRefreshRate});
  return modes;
}

GpuDisplayMode SoftwareGpuSystem::current_mode() {
  const DisplayMode m = display_.current_mode();
  return {m.width, m.height, kRefreshRate};
}

std::unique_ptr<GpuDevice> SoftwareGpuSystem::create_device(WindowHandle window, const GpuPresentParameters& params) {
  if (creation_fails_ || windows_.find(window) == nullptr) return nullptr;
  // The device takes its own copy of the capabilities, so set_caps does not alter devices that
  // already exist.
  auto device = std::make_unique<SoftwareGpuDevice>(*this, window, params, caps_);
  // The failed device is destroyed on return, which gives back a display mode it had changed. As
  // last_device_ is set only afterwards, it still names the earlier device.
  if (!device->made()) return nullptr;
  last_device_ = device.get();
  return device;
}

}  // namespace kobu::platform
