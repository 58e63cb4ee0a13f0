/*
 * Reads the face's file on the first call and lends the same bytes to each atlas after that; a
 * missing or unfit file leaves them empty, which selects ImGui's default font and is not tried
 * again.
 */
#include "platform/sdl/imgui_japanese_face.h"

#include "platform/sdl/imgui_dialog_session.h"
#include "platform/text/text_encoding.h"

namespace kobu::platform::sdl {

const std::vector<char>& ImGuiJapaneseFace::data() {
  if (!looked_up_) {
    looked_up_ = true;
    if (std::optional<FontFile> file = fonts_.font_file_for_face(sjis("ＭＳ ゴシック"))) {
      index_ = file->index & 0xFFFF;  // the face in a collection
      data_ = read_file_bytes(file->path);
      if (!looks_like_font(data_, index_)) data_.clear();
    }
  }
  return data_;
}

void ImGuiJapaneseFace::add_to_atlas(float size, const ImWchar* ranges) {
  ImGuiIO& io = ImGui::GetIO();
  const std::vector<char>& bytes = data();
  ImFontConfig config;
  config.SizePixels = size;
  if (bytes.empty()) {
    io.Fonts->AddFontDefault(&config);
    return;
  }
  // The atlas only points into data_, so this object must outlive the atlases it was added to.
  config.FontDataOwnedByAtlas = false;
  config.FontNo = index_;
  config.OversampleH = config.OversampleV = 1;
  config.PixelSnapH = true;
  io.Fonts->AddFontFromMemoryTTF(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), size, &config, ranges);
}

}  // namespace kobu::platform::sdl
