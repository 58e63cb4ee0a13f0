#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/fonts.h"

namespace kobu::platform {

// The file every face is drawn from without a desktop: Debian's IPA Gothic
// (fonts-ipafont-gothic), a fixed-pitch Japanese face.
inline constexpr const char* kHeadlessFaceFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// A fixed face list, so that runs and tests do not depend on the machine's fonts. By
// default "ＭＳ ゴシック", "ＭＳ 明朝", "IPAゴシック", "IPA明朝" (CP932). No face has a file.
class HeadlessFonts final : public Fonts {
 public:
  HeadlessFonts();
  std::vector<std::string> usable_font_faces() override { return faces_; }
  std::optional<FontFile> font_file_for_face(std::string_view) override { return std::nullopt; }

  void set_faces(std::vector<std::string> faces_cp932) { faces_ = std::move(faces_cp932); }

 private:
  std::vector<std::string> faces_;
};

}  // namespace kobu::platform
