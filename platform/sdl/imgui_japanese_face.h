#pragma once
// The dialogs' Japanese face (ＭＳ ゴシック, or what the font catalogue gives for it) for the
// pictures Dear ImGui draws over the game (the backlog, the menu of save states): looked up
// and read once, then added to each picture's own font atlas at its size.
#include <vector>

#include <imgui.h>

#include "platform/fonts.h"

namespace kobu::platform::sdl {

class ImGuiJapaneseFace {
 public:
  explicit ImGuiJapaneseFace(Fonts& fonts) : fonts_(fonts) {}
  // Adds the face at `size` pixels with the characters of `ranges` (kept by the caller until
  // the atlas is built) to the current context's atlas; ImGui's own face when there is none.
  void add_to_atlas(float size, const ImWchar* ranges);

 private:
  const std::vector<char>& data();

  Fonts& fonts_;
  bool looked_up_ = false;
  std::vector<char> data_;
  int index_ = 0;
};

}  // namespace kobu::platform::sdl
