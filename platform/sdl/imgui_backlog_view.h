#pragma once
// The backlog on the desktop: a panel over the game's window, inset from its edges, drawn
// by Dear ImGui in the dialogs' Japanese face into a picture of its own, which the display
// shows over the game's as it shows a video area (whichever presenter draws the window).
// Main thread only.
#include <string>
#include <vector>

#include "platform/backlog_view.h"
#include "platform/fonts.h"
#include "platform/movie/video_areas.h"
#include "platform/sdl/backlog_panel.h"
#include "platform/sdl/imgui_japanese_face.h"
#include "platform/sdl/sdl_window_system.h"

namespace kobu::platform::sdl {

class ImGuiBacklogView final : public BacklogView, public OverlayPicture {
 public:
  ImGuiBacklogView(SdlWindowSystem& windows, Fonts& fonts, VideoAreas& areas);
  ~ImGuiBacklogView() override;
  ImGuiBacklogView(const ImGuiBacklogView&) = delete;
  ImGuiBacklogView& operator=(const ImGuiBacklogView&) = delete;

  std::size_t page_lines() override;
  void show(WindowHandle window, const BacklogPage& page) override;
  void hide() override;

  bool visible() const override { return shown_; }
  WindowHandle owner() const override { return owner_; }
  PixelRect area() const override { return area_; }
  bool current_frame(MovieFrame& frame) override;

 private:
  // The panel's area over a window of that client size.
  static PixelRect panel(Size client);
  // Draws the page into picture_; false when it cannot.
  bool draw(const BacklogPage& page);

  SdlWindowSystem& windows_;
  VideoAreas& areas_;
  bool shown_ = false;
  WindowHandle owner_ = kNoWindow;
  PixelRect area_;
  MovieFrame picture_;
  ImGuiJapaneseFace face_;
};

}  // namespace kobu::platform::sdl
