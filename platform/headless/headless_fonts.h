#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/fonts.h"
#include "platform/text/face_catalogue.h"
#include "platform/text/text_faces.h"
#include "platform/trace.h"

namespace kobu::platform {

// The file every face is drawn from without a desktop: Debian's IPA Gothic
// (fonts-ipafont-gothic), a fixed-pitch Japanese face.
inline constexpr const char* kHeadlessFaceFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// A fixed face list, so that runs and tests do not depend on the machine's fonts. By
// default "ＭＳ ゴシック", "ＭＳ 明朝", "IPAゴシック", "IPA明朝" (CP932). No face has a file
// of its own: text in the listed faces, the standard Windows names their stand-ins answer
// to, and the faces that stand in for other names (by the desktop's rule, without a font
// library to ask) is drawn from kHeadlessFaceFile.
class HeadlessFonts final : public Fonts {
 public:
  explicit HeadlessFonts(Trace& trace);
  std::vector<std::string> usable_font_faces() override { return faces_; }
  std::optional<FontFile> font_file_for_face(std::string_view) override { return std::nullopt; }
  std::optional<FontFile> text_font_file(std::string_view face_cp932) override;

  void set_faces(std::vector<std::string> faces_cp932);

 private:
  std::vector<std::string> faces_;
  // The listed faces, each drawn from the headless file.
  FaceCatalogue catalogue_;
  TextFaces text_faces_;
};

}  // namespace kobu::platform
