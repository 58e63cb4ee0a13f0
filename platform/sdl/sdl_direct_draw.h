#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display.h"
#include "platform/sdl/sdl_display.h"

namespace kobu::platform::sdl {

// The renderer of the window the DirectDraw-like object draws on, shared by the object and
// its surfaces so that they may go in any order. It remembers the last blit, which is what
// the window shows.
struct SdlRendererHolder {
  SDL_Renderer* renderer = nullptr;
  SDL_Window* window = nullptr;
  SDL_Texture* shown = nullptr;  // the back surface's texture last blitted
  SDL_Rect shown_at{};           // where all of it went in the client area
  SDL_Texture* video = nullptr;  // a movie's picture on its way to the window
  Size video_size;
  ~SdlRendererHolder() {
    if (video != nullptr) SDL_DestroyTexture(video);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  }
};

// The DirectDraw-like object through SDL_Renderer: the primary surface is the window's
// renderer, the back surface a streaming texture in the display's format with a copy in
// memory (a streaming texture's pixels are write-only, and only the changed region is
// written each time). A renderer does not keep what it showed, so a blit draws the whole
// back surface, whose pixels outside the region are those of earlier presentations anyway.
class SdlDirectDraw final : public DirectDraw {
 public:
  explicit SdlDirectDraw(SdlDisplay& display);
  ~SdlDirectDraw() override;

  DrawResult set_cooperative_level(WindowHandle window, CooperativeLevel level) override;
  DrawResult display_modes(std::vector<DisplayMode>& modes) override;
  DrawResult set_display_mode(const DisplayMode& mode) override;
  DrawResult restore_display_mode() override;
  DrawResult create_primary_surface(std::unique_ptr<PrimarySurface>& surface) override;
  DrawResult create_back_surface(int width, int height, std::unique_ptr<BackSurface>& surface) override;
  void flip_to_gdi_surface() override {}

  // Presents the back surface last blitted again, with the movies' pictures of the moment.
  void show_again();
  // What the window shows, read back from the renderer; false when nothing was shown.
  bool read_picture(std::vector<std::uint32_t>& picture, Size& size);

 private:
  bool ensure_renderer();

  SdlDisplay& display_;
  WindowHandle window_ = kNoWindow;
  std::shared_ptr<SdlRendererHolder> holder_;
};

}  // namespace kobu::platform::sdl
