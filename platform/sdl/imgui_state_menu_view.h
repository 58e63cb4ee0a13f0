#pragma once
// The menu of save-state slots on the desktop: a panel over the game's window, inset from
// its edges, drawn by Dear ImGui in the dialogs' Japanese face into a picture of its own,
// which the display shows over the game's as it shows a video area. The thumbnails are
// drawn into that picture afterwards, each pixel the state's picture's nearest one, so that
// what the menu shows of a state is exactly the state's own picture made smaller.
// Main thread only.
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/movie/video_areas.h"
#include "platform/sdl/imgui_japanese_face.h"
#include "platform/sdl/sdl_window_system.h"
#include "platform/sdl/state_menu_layout.h"
#include "platform/state_menu_view.h"

namespace kobu::platform::sdl {

class ImGuiStateMenuView final : public StateMenuView, public OverlayPicture {
 public:
  ImGuiStateMenuView(SdlWindowSystem& windows, Fonts& fonts, VideoAreas& areas);
  ~ImGuiStateMenuView() override;
  ImGuiStateMenuView(const ImGuiStateMenuView&) = delete;
  ImGuiStateMenuView& operator=(const ImGuiStateMenuView&) = delete;

  void show(WindowHandle window, const StateMenuPage& page) override;
  void hide() override;
  StateMenuHit hit(Point client) override;

  bool visible() const override { return shown_; }
  WindowHandle owner() const override { return owner_; }
  PixelRect area() const override { return layout_.panel; }
  bool current_frame(MovieFrame& frame) override;

 private:
  // Draws the page into picture_; false when it cannot.
  bool draw(const StateMenuPage& page);

  SdlWindowSystem& windows_;
  VideoAreas& areas_;
  bool shown_ = false;
  WindowHandle owner_ = kNoWindow;
  StateMenuLayout layout_;
  MovieFrame picture_;
  ImGuiJapaneseFace face_;
};

}  // namespace kobu::platform::sdl
