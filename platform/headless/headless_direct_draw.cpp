/*
 * Stands in for a DirectDraw object in memory: the program locks a back surface, writes raw pixels
 * into its byte buffer, and a blit to the primary surface decodes them into the window's picture.
 * The display's configuration supplies the results, and a configured failure ends a mode change or
 * blit before the display is touched. Surfaces compare the display's loss counter with the value
 * they last saw; while the two differ, locks, fills and blits are refused until a restore
 * succeeds. Surfaces hold a reference to the display, which must outlive them.
 */
#include "platform/headless/headless_direct_draw.h"

#include <cstring>
#include <new>

namespace kobu::platform {
namespace {

// 2^26 pixels is 8192 × 8192, or 256 MiB at 32 bits a pixel.
constexpr std::int64_t kMaxSurfacePixels = std::int64_t{1} << 26;

// A surface is lost when the display lost its surfaces after it was made or restored.
class LossTracker {
 public:
  explicit LossTracker(HeadlessDisplay& display) : display_(display), seen_(display.losses()) {}
  bool lost() const { return seen_ != display_.losses(); }
  DrawResult restore() {
    const DrawResult result = display_.direct_draw_config().restore_result;
    // Only a successful restore catches up with the counter; after a failed one the surface stays
    // lost. The pixels are not touched either way.
    if (result == kDrawOk) seen_ = display_.losses();
    return result;
  }

 protected:
  HeadlessDisplay& display_;

 private:
  std::uint64_t seen_;
};

class HeadlessBackSurface final : public BackSurface, public LossTracker {
 public:
  // The format is copied, so a later change of the configuration does not alter how this surface's
  // bytes are read. As an example of the pitch, 10 pixels at 24 bits take 30 bytes, and (30 + 15)
  // / 16 * 16 gives 32.
  HeadlessBackSurface(HeadlessDisplay& display, int width, int height)
      : LossTracker(display), width_(width), height_(height), format_(display.direct_draw_config().format) {
    // Rows are padded to 16 bytes, so the pitch differs from the row's pixel bytes.
    pitch_ = (width * (format_.bits / 8) + 15) / 16 * 16;
    // Both factors are widened first, so the byte count is not computed in int.
    pixels_.assign(static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(height), 0);
  }

  bool lost() override { return LossTracker::lost(); }
  DrawResult restore() override { return LossTracker::restore(); }
  DrawResult lock(SurfaceLock& lock) override {
    if (lost()) return kDrawSurfaceLost;
    // The caller gets a pointer straight into the buffer. The buffer is never resized, so the
    // pointer holds for as long as the surface exists.
    lock = {pixels_.data(), pitch_, width_, height_, format_};
    return kDrawOk;
  }
  // Nothing to copy back, since a lock hands out the surface's own memory.
  void unlock() override {}
  DrawResult fill_black() override {
    if (lost()) return kDrawSurfaceLost;
    std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
    return kDrawOk;
  }

  // The pixel at (x, y) as 0xFFRRGGBB; false outside the surface.
  bool pixel(int x, int y, std::uint32_t& argb) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    const int bytes = format_.bits / 8;
    const std::uint8_t* p = pixels_.data() + static_cast<std::size_t>(y) * pitch_ + static_cast<std::size_t>(x) * bytes;
    std::uint32_t value = 0;
    // Bytes are joined lowest first: F8 at offset 1 of a 16-bit pixel becomes 0xF800, which the
    // format's masks then take apart.
    for (int i = 0; i < bytes && i < 4; ++i) value |= std::uint32_t{p[i]} << (8 * i);
    argb = decode_surface_pixel(value, format_);
    return true;
  }

 private:
  int width_, height_;
  SurfaceFormat format_;
  std::int32_t pitch_ = 0;
  std::vector<std::uint8_t> pixels_;
};

class HeadlessPrimarySurface final : public PrimarySurface, public LossTracker {
 public:
  using LossTracker::LossTracker;

  bool lost() override { return LossTracker::lost(); }
  DrawResult restore() override { return LossTracker::restore(); }
  DrawResult fill_window_black(WindowHandle window) override {
    if (lost()) return kDrawSurfaceLost;
    // The oversized rectangle is clipped to the client area, so the window's size need not be
    // looked up here.
    display_.fill_black(window, {0, 0, 1 << 30, 1 << 30});
    return kDrawOk;
  }
  DrawResult blit(BackSurface& back, const PixelRect& source, const PixelRect& destination,
                  WindowHandle window) override {
    // The two surfaces track losses separately, so restoring one is not enough for a blit.
    if (lost() || back.lost()) return kDrawSurfaceLost;
    const DrawResult result = display_.direct_draw_config().blit_result;
    if (result != kDrawOk) return result;
    HeadlessWindows::Window* w = display_.windows().find(window);
    auto* memory = dynamic_cast<HeadlessBackSurface*>(&back);
    // A back surface of another implementation has no pixel reader to fetch from, so it is refused
    // like an unknown window.
    if (!w || !memory) return kDrawFailed;
    // The primary surface is the desktop: the window's client area starts at its origin.
    const PixelRect client{destination.x - w->position.x, destination.y - w->position.y, destination.width,
                           destination.height};
    // With the client area at (100, 50) on the desktop, a destination at (110, 70) lands at (10,
    // 20) of the picture.
    copy_into_window(*w, source, client, [&](int x, int y, std::uint32_t& argb) {
      return x >= source.x && y >= source.y && x < source.x + source.width && y < source.y + source.height &&
             memory->pixel(x, y, argb);
    });
    display_.windows().note_presentation();
    return kDrawOk;
  }
};

}  // namespace

bool headless_surface_size_ok(int width, int height) {
  // The product is taken in 64 bits: 65536 × 65536 would not fit an int and could slip under the
  // limit.
  return width > 0 && height > 0 && std::int64_t{width} * height <= kMaxSurfacePixels;
}

DrawResult HeadlessDirectDraw::set_cooperative_level(WindowHandle /*window*/, CooperativeLevel /*level*/) {
  return display_.direct_draw_config().cooperative_result;
}

DrawResult HeadlessDirectDraw::display_modes(std::vector<DisplayMode>& modes) {
  const DrawResult result = display_.direct_draw_config().modes_result;
  // On failure the caller's list is emptied, so no modes from an earlier call remain in it.
  modes = result == kDrawOk ? display_.display_modes() : std::vector<DisplayMode>{};
  return result;
}

DrawResult HeadlessDirectDraw::set_display_mode(const DisplayMode& mode) {
  const DrawResult result = display_.direct_draw_config().set_mode_result;
  if (result == kDrawOk) display_.set_mode(mode);
  return result;
}

DrawResult HeadlessDirectDraw::restore_display_mode() {
  const DrawResult result = display_.direct_draw_config().restore_mode_result;
  if (result == kDrawOk) display_.restore_display_mode();
  return result;
}

DrawResult HeadlessDirectDraw::create_primary_surface(std::unique_ptr<PrimarySurface>& surface) {
  HeadlessDirectDrawConfig& config = display_.direct_draw_config();
  // A countdown: with 2 configured, two calls fail and the third makes the surface.
  if (config.primary_failures > 0) {
    --config.primary_failures;
    surface.reset();
    return kDrawFailed;
  }
  surface = std::make_unique<HeadlessPrimarySurface>(display_);
  return kDrawOk;
}

DrawResult HeadlessDirectDraw::create_back_surface(int width, int height, std::unique_ptr<BackSurface>& surface) {
  // Cleared first, so each failure below leaves the caller with null; it also frees the old
  // surface before the new one is allocated.
  surface.reset();
  const HeadlessDirectDrawConfig& config = display_.direct_draw_config();
  if (config.back_result != kDrawOk) return config.back_result;
  const int bits = config.format.bits;
  // These depths fill whole bytes, which the pitch and the pixel reader rely on when they divide
  // the bits by 8.
  if (!headless_surface_size_ok(width, height) || (bits != 16 && bits != 24 && bits != 32)) return kDrawFailed;
  try {
    surface = std::make_unique<HeadlessBackSurface>(display_, width, height);
  } catch (const std::bad_alloc&) {
    // No memory for the pixels: a failed creation, as the system reports one.
    return kDrawFailed;
  }
  return kDrawOk;
}

}  // namespace kobu::platform
