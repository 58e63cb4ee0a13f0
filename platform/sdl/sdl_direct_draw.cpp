#include "platform/sdl/sdl_direct_draw.h"

#include <algorithm>
#include <cstring>

#include "platform/sdl/sdl_window_picture.h"

namespace kobu::platform::sdl {
namespace {

// The largest back surface made; a hostile screen size cannot ask for gigabytes.
constexpr std::int64_t kMaxSurfacePixels = std::int64_t{1} << 26;

// A movie's picture drawn through the holder's one video texture.
void draw_video_part(SdlRendererHolder& holder, const VideoPart& part, SDL_ScaleMode mode) {
  if (holder.video == nullptr || !(holder.video_size == part.size)) {
    if (holder.video != nullptr) SDL_DestroyTexture(holder.video);
    holder.video = SDL_CreateTexture(holder.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     part.size.width, part.size.height);
    holder.video_size = part.size;
    if (holder.video == nullptr) return;
  }
  SDL_UpdateTexture(holder.video, nullptr, part.pixels.data(), part.size.width * 4);
  SDL_SetTextureScaleMode(holder.video, mode);
  SDL_RenderCopy(holder.renderer, holder.video, nullptr, &part.to);
}

// Black, then the back surface last blitted where it went, enlarged as the window shows the
// client area, and the movies over it.
void draw_shown(SdlRendererHolder& holder, SdlDisplay& display) {
  // The whole window: a size change (full screen) may not have reached the renderer yet.
  SDL_RenderSetViewport(holder.renderer, nullptr);
  SDL_RenderSetClipRect(holder.renderer, nullptr);
  SDL_SetRenderDrawColor(holder.renderer, 0, 0, 0, 255);
  SDL_RenderClear(holder.renderer);
  Size output;
  if (SDL_GetRendererOutputSize(holder.renderer, &output.width, &output.height) != 0) return;
  const WindowView view = display.windows().view(holder.window, output);
  const SDL_ScaleMode mode = view.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
  // What lies outside the client area stays in the bars' black.
  const SDL_Rect client = to_sdl(view.in_drawable.place);
  SDL_RenderSetClipRect(holder.renderer, &client);
  if (holder.shown != nullptr) {
    const SDL_Rect& at = holder.shown_at;
    const SDL_Rect to = to_sdl(picture_to_area(view.in_drawable, view.client, {at.x, at.y, at.w, at.h}));
    SDL_SetTextureScaleMode(holder.shown, mode);
    SDL_RenderCopy(holder.renderer, holder.shown, nullptr, &to);
  }
  for_each_video_part(display.video_areas(), view, [&](const VideoPart& part) { draw_video_part(holder, part, mode); });
  SDL_RenderSetClipRect(holder.renderer, nullptr);
}

class SdlBackSurface final : public BackSurface {
 public:
  SdlBackSurface(std::shared_ptr<SdlRendererHolder> holder, SDL_Texture* texture, int width, int height,
                 const SurfaceFormat& format)
      : holder_(std::move(holder)), texture_(texture), width_(width), height_(height), format_(format) {
    // Bytes per row without padding: 640 pixels take 1280 bytes at 16 bits and 2560 at 32. The
    // same pitch goes to the caller in lock() and to SDL with the upload, so the two must stay
    // equal.
    pitch_ = width * (format.bits / 8);
    pixels_.assign(static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(height), 0);
  }
  ~SdlBackSurface() override {
    // Without this, the next draw_shown() would copy from a destroyed texture. The texture goes
    // before holder_ is released, so its renderer still exists here even when this surface is the
    // last owner.
    if (holder_->shown == texture_) holder_->shown = nullptr;
    SDL_DestroyTexture(texture_);
  }

  bool lost() override { return false; }
  DrawResult restore() override { return kDrawOk; }
  DrawResult lock(SurfaceLock& lock) override {
    // Lends out the memory copy, which keeps its contents between locks, so a caller may rewrite
    // just a part of it. The pointer is valid as long as the surface lives.
    lock = {pixels_.data(), pitch_, width_, height_, format_};
    return kDrawOk;
  }
  // Uploads the whole copy. The window does not change until the next blit().
  void unlock() override { SDL_UpdateTexture(texture_, nullptr, pixels_.data(), pitch_); }
  DrawResult fill_black() override {
    std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
    SDL_UpdateTexture(texture_, nullptr, pixels_.data(), pitch_);
    return kDrawOk;
  }
  SDL_Texture* texture() const { return texture_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  std::shared_ptr<SdlRendererHolder> holder_;
  SDL_Texture* texture_;
  int width_, height_;
  SurfaceFormat format_;
  std::int32_t pitch_ = 0;
  std::vector<std::uint8_t> pixels_;
};

class SdlPrimarySurface final : public PrimarySurface {
 public:
  SdlPrimarySurface(SdlDisplay& display, std::shared_ptr<SdlRendererHolder> holder)
      : display_(display), holder_(std::move(holder)) {}

  bool lost() override { return false; }
  DrawResult restore() override { return kDrawOk; }
  DrawResult fill_window_black(WindowHandle /*window*/) override {
    holder_->shown = nullptr;
    draw_shown(*holder_, display_);
    SDL_RenderPresent(holder_->renderer);
    return kDrawOk;
  }
  DrawResult blit(BackSurface& back, const PixelRect& source, const PixelRect& destination,
                  WindowHandle window) override {
    auto* surface = dynamic_cast<SdlBackSurface*>(&back);
    if (surface == nullptr || source.width <= 0 || source.height <= 0) return kDrawFailed;
    // Desktop coordinates to the window's; the whole surface goes where the region's
    // placement puts it.
    const Point origin = display_.client_origin(window);
    const int scale_x = std::max(1, destination.width / source.width);
    const int scale_y = std::max(1, destination.height / source.height);
    holder_->shown = surface->texture();
    holder_->shown_at = {destination.x - origin.x - source.x * scale_x, destination.y - origin.y - source.y * scale_y,
                         surface->width() * scale_x, surface->height() * scale_y};
    draw_shown(*holder_, display_);
    SDL_RenderPresent(holder_->renderer);
    display_.windows().note_presentation();
    return kDrawOk;
  }

 private:
  SdlDisplay& display_;
  std::shared_ptr<SdlRendererHolder> holder_;
};

SurfaceFormat display_format(const DisplayMode& mode) {
  // These masks must match the texture format chosen in create_back_surface(): RGB565 for 16 bits,
  // and 32-bit pixels for any other depth.
  if (mode.bits == 16) return {16, 0xF800, 0x07E0, 0x001F};
  return {32, 0x00FF0000, 0x0000FF00, 0x000000FF};
}

}  // namespace

SdlDirectDraw::SdlDirectDraw(SdlDisplay& display) : display_(display) { display_.set_direct_draw(this); }

SdlDirectDraw::~SdlDirectDraw() {
  // A newer object may have registered itself before this one is destroyed; its registration must
  // survive.
  if (display_.direct_draw() == this) display_.set_direct_draw(nullptr);
}

DrawResult SdlDirectDraw::set_cooperative_level(WindowHandle window, CooperativeLevel /*level*/) {
  // SDL has one way to share the display; the level only names the window.
  if (display_.windows().sdl_window(window) == nullptr) return kDrawFailed;
  window_ = window;
  return kDrawOk;
}

DrawResult SdlDirectDraw::display_modes(std::vector<DisplayMode>& modes) {
  modes = display_.display_modes();
  return kDrawOk;
}

DrawResult SdlDirectDraw::set_display_mode(const DisplayMode& mode) {
  return display_.change_display_mode(window_, mode) == DisplayChange::Successful ? kDrawOk : kDrawFailed;
}

DrawResult SdlDirectDraw::restore_display_mode() {
  display_.restore_display_mode();
  return kDrawOk;
}

bool SdlDirectDraw::ensure_renderer() {
  if (holder_) return true;
  SDL_Window* window = display_.windows().sdl_window(window_);
  if (window == nullptr) return false;
  // The back surface is copied and enlarged once a frame: SDL's software renderer does that
  // into the window's own picture at a fraction of what an OpenGL texture costs where the
  // OpenGL is software, and about as fast where it is not.
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) return false;
  holder_ = std::make_shared<SdlRendererHolder>();
  holder_->renderer = renderer;
  holder_->window = window;
  return true;
}

DrawResult SdlDirectDraw::create_primary_surface(std::unique_ptr<PrimarySurface>& surface) {
  surface.reset();
  if (!ensure_renderer()) return kDrawFailed;
  surface = std::make_unique<SdlPrimarySurface>(display_, holder_);
  return kDrawOk;
}

DrawResult SdlDirectDraw::create_back_surface(int width, int height, std::unique_ptr<BackSurface>& surface) {
  surface.reset();
  // The product is taken in 64 bits so that it cannot overflow before the comparison. The limit is
  // 67,108,864 pixels, so 8192 by 8192 still passes.
  if (width <= 0 || height <= 0 || std::int64_t{width} * height > kMaxSurfacePixels || !ensure_renderer())
    return kDrawFailed;
  const SurfaceFormat format = display_format(display_.current_mode());
  const Uint32 sdl_format = format.bits == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
  SDL_Texture* texture = SDL_CreateTexture(holder_->renderer, sdl_format, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (texture == nullptr) return kDrawFailed;
  surface = std::make_unique<SdlBackSurface>(holder_, texture, width, height, format);
  return kDrawOk;
}

void SdlDirectDraw::show_again() {
  if (!holder_ || holder_->shown == nullptr) return;
  draw_shown(*holder_, display_);
  SDL_RenderPresent(holder_->renderer);
}

bool SdlDirectDraw::read_picture(std::vector<std::uint32_t>& picture, Size& size) {
  if (!holder_ || holder_->shown == nullptr) return false;
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(holder_->renderer, &width, &height) != 0 || width <= 0 || height <= 0) return false;
  // What was presented is gone from the renderer; it is drawn once more to be read.
  draw_shown(*holder_, display_);
  picture.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  size = {width, height};
  return SDL_RenderReadPixels(holder_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, picture.data(), width * 4) == 0;
}

}  // namespace kobu::platform::sdl
