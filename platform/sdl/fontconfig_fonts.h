#pragma once
#include <optional>

#include "platform/fonts.h"
#include "platform/text/face_catalogue.h"

namespace kobu::platform::sdl {

// The installed faces as fontconfig knows them: outline fonts (TrueType or OpenType)
// covering Japanese. A face is listed by its Japanese family name when it has one, else by
// its first; fixed pitch means fontconfig's spacing "dual" (90) or "mono" (100). The faces
// are read once, on first use, through a fontconfig configuration of our own, and kept.
class FontconfigFonts final : public Fonts {
 public:
  std::vector<std::string> usable_font_faces() override { return catalogue().usable_faces(); }
  std::optional<FontFile> font_file_for_face(std::string_view face_cp932) override {
    return catalogue().file_for(face_cp932);
  }

 private:
  const FaceCatalogue& catalogue();

  std::optional<FaceCatalogue> catalogue_;
};

}  // namespace kobu::platform::sdl
