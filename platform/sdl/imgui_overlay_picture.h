#pragma once
// A picture drawn by ImGui for the runtime's overlays (the backlog, the menu of states):
// one borderless window over the whole picture, in an ImGui context of its own on SDL's
// software renderer, read back as pixels. The caller fills the font atlas and draws.
#include <functional>
#include <imgui.h>

#include "platform/movie_player.h"

namespace kobu::platform::sdl {

struct OverlayDrawing {
  // Adds the faces the window draws with to the context's atlas, before the frame starts;
  // their glyph ranges go in `ranges`, which lives until the picture is drawn (the atlas
  // reads them only when it is built).
  std::function<void(ImGuiIO&, ImVector<ImWchar>& ranges)> fill_atlas;
  // Draws into the window, whose draw list and default font are given.
  std::function<void(ImDrawList&, ImFont&)> draw;
};

// Draws a width × height picture into `picture` (0xAARRGGBB); false when SDL cannot make the
// surface or its renderer, and `picture` is left as it was.
bool draw_overlay_picture(int width, int height, const char* name, const ImVec4& background,
                          const OverlayDrawing& drawing, MovieFrame& picture);

}  // namespace kobu::platform::sdl
