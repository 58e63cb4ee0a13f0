#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/window/picture_fit.h"
#include "platform/movie/video_areas.h"
#include "platform/sdl/sdl_window_system.h"

namespace kobu::platform::sdl {

class SdlDirectDraw;

// The display through SDL: the display modes of display 0, full screen with
// SDL_SetWindowFullscreen (the desktop's own size without a mode change), the window
// surface for the GDI-like transfer and an SDL_Renderer streaming texture for the
// DirectDraw-like surfaces (sdl_direct_draw.cpp). Main thread only.
class SdlDisplay final : public Display {
 public:
  explicit SdlDisplay(SdlWindowSystem& windows) : windows_(windows) {}
  ~SdlDisplay() override;
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  std::vector<DisplayMode> display_modes() override;
  DisplayMode current_mode() override;
  DisplayChange change_display_mode(WindowHandle window, const DisplayMode& mode) override;
  void restore_display_mode() override;

  FrameMetrics frame_metrics(WindowHandle window) override;
  Size maximized_area() override;
  void move_window(WindowHandle window, const PixelRect& outer) override;
  WindowStyles window_styles(WindowHandle window) override;
  void set_window_styles(WindowHandle window, const WindowStyles& styles) override;
  void set_topmost(WindowHandle window, bool topmost) override;
  Point client_origin(WindowHandle window) override;

  void fill_black(WindowHandle window, const PixelRect& area) override;
  void transfer(WindowHandle window, const PictureView& picture, const PixelRect& source,
                const PixelRect& destination) override;

  std::unique_ptr<DirectDraw> create_direct_draw(DrawResult& result) override;
  void keep_window_picture(WindowHandle window) override;
  void keep_window_picture(WindowHandle window, const std::vector<std::uint32_t>& picture, Size size) override;

  // Writes the picture kept last as a PNG; false when none was kept.
  bool write_kept_picture(const std::string& disk_path) const;
  // The same picture as PNG bytes; empty when none was kept.
  std::vector<std::uint8_t> kept_picture_png() const;
  // The movies' video areas, drawn over the window after each transfer (null for none).
  void set_video_areas(VideoAreas* areas) { video_areas_ = areas; }
  VideoAreas* video_areas() const { return video_areas_; }
  // The movies' pictures of the moment drawn again on the windows the GDI-like and
  // DirectDraw-like calls draw into: a playing movie moves on while the game's screen stays
  // as it is.
  void show_video_areas_again();
  // The picture kept last (top-down 0xAARRGGBB rows) and its size.
  const std::vector<std::uint32_t>& kept_picture(Size& size) const {
    size = kept_size_;
    return kept_picture_;
  }

  // How a window the GPU draws into goes black: through its device, which must keep the
  // window for itself (asking for its surface would take it away). Answers false for a
  // window no device draws into.
  using GpuBlackFill = std::function<bool(SDL_Window* window, const PixelRect& area)>;
  void set_gpu_black_fill(GpuBlackFill fill) { gpu_black_fill_ = std::move(fill); }

  SdlWindowSystem& windows() { return windows_; }
  // The DirectDraw-like object in use, so that its picture can be kept.
  void set_direct_draw(SdlDirectDraw* direct_draw) { direct_draw_ = direct_draw; }
  SdlDirectDraw* direct_draw() const { return direct_draw_; }

 private:
  // What the GDI-like calls drew into a window, at the client size the game sees, in the
  // window surface's format; the window shows it enlarged. Kept so that a window resized by
  // the user shows the whole picture again at once.
  struct ClientPicture {
    SDL_Surface* picture = nullptr;
    SDL_Surface* target = nullptr;  // the window surface it was last shown on
    PictureFit fit;                 // and where
  };
  // The window's surface for the GDI-like calls (SDL makes it on first use).
  SDL_Surface* window_surface(SDL_Window* window);
  // The window's client picture, made anew (black) when the client size or the surface's
  // format changed; null when it cannot be made.
  ClientPicture* client_picture(SDL_Window* window, const WindowView& view, SDL_Surface* target);
  // Shows `changed` (client coordinates) of the client picture on the window, with the video
  // areas over it; everything, bars included, when the window's place for it moved.
  void show_client_picture(SDL_Window* window, const SDL_Rect& changed);

  VideoAreas* video_areas_ = nullptr;
  std::map<SDL_Window*, ClientPicture> client_pictures_;

  SdlWindowSystem& windows_;
  std::set<SDL_Window*> surface_windows_;
  std::map<WindowHandle, WindowStyles> styles_;
  WindowHandle fullscreen_window_ = kNoWindow;
  SdlDirectDraw* direct_draw_ = nullptr;
  GpuBlackFill gpu_black_fill_;
  std::vector<std::uint32_t> kept_picture_;
  Size kept_size_;
};

}  // namespace kobu::platform::sdl
