#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fonts.h"
#include "platform/text/face_catalogue.h"
#include "platform/text/text_faces.h"
#include "platform/trace.h"

namespace kobu::platform::sdl {

// The face file the web page carries in its data: Debian's IPA Gothic, at the path it has on
// the machine that built the page.
inline constexpr const char* kPageFaceFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// The faces of the browser, which has no font library to ask: "ＭＳ ゴシック", "ＭＳ 明朝",
// "IPAゴシック", "IPA明朝" (CP932), every one drawn from kPageFaceFile, as the
// headless platform draws them, so a page shows the text of the headless pictures.
class PageFonts final : public Fonts {
 public:
  explicit PageFonts(Trace& trace);
  std::vector<std::string> usable_font_faces() override { return faces_; }
  std::optional<FontFile> font_file_for_face(std::string_view) override { return FontFile{kPageFaceFile, 0}; }
  std::optional<FontFile> text_font_file(std::string_view face_cp932) override {
    return text_faces_.file_for(catalogue_, face_cp932);
  }

 private:
  std::vector<std::string> faces_;
  FaceCatalogue catalogue_;
  TextFaces text_faces_;
};

}  // namespace kobu::platform::sdl
