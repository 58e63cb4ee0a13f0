#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fonts.h"
#include "platform/text/face_catalogue.h"
#include "platform/text/text_faces.h"
#include "platform/trace.h"

struct _FcConfig;

namespace kobu::platform::sdl {

// The installed faces as fontconfig knows them: outline fonts (TrueType or OpenType)
// covering Japanese. A face is listed by its Japanese family name when it has one, else by
// its first; fixed pitch means fontconfig's spacing "dual" (90) or "mono" (100). The faces
// are read once, on first use, through a fontconfig configuration of our own, and kept.
// For text in a face that is not installed fontconfig names the nearest faces: the name
// itself through its aliases, then the serif or sans-serif faces for Japanese by the kind
// the name says.
class FontconfigFonts final : public Fonts {
 public:
  explicit FontconfigFonts(Trace& trace);
  ~FontconfigFonts() override;
  FontconfigFonts(const FontconfigFonts&) = delete;
  FontconfigFonts& operator=(const FontconfigFonts&) = delete;

  std::vector<std::string> usable_font_faces() override { return catalogue().usable_faces(); }
  std::optional<FontFile> font_file_for_face(std::string_view face_cp932) override {
    return catalogue().file_for(face_cp932);
  }
  std::optional<FontFile> text_font_file(std::string_view face_cp932) override {
    return text_faces_.file_for(catalogue(), face_cp932);
  }

 private:
  const FaceCatalogue& catalogue();
  // Family names (CP932) of the faces fontconfig sorts nearest to the name, nearest first.
  std::vector<std::string> nearest_families(std::string_view face_cp932);

  _FcConfig* config_ = nullptr;
  std::optional<FaceCatalogue> catalogue_;
  TextFaces text_faces_;
};

}  // namespace kobu::platform::sdl
