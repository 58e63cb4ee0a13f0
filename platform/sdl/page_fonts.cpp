/*
 * Gives each face name the browser offers a catalogue entry, all of them pointing at one font
 * file.
 */
#include "platform/sdl/page_fonts.h"

#include "platform/text/text_encoding.h"

namespace kobu::platform::sdl {
namespace {

FaceCatalogue catalogue_of(const std::vector<std::string>& faces) {
  std::vector<InstalledFace> installed;
  for (const std::string& name : faces) installed.push_back({{name}, {kPageFaceFile, 0}, true, 0});
  return FaceCatalogue(std::move(installed));
}

}  // namespace

// faces_ is declared before catalogue_, so it is already filled when catalogue_of reads it.
PageFonts::PageFonts(Trace& trace)
    : faces_{sjis("ＭＳ ゴシック"), sjis("ＭＳ 明朝"), sjis("IPAゴシック"), sjis("IPA明朝")},
      catalogue_(catalogue_of(faces_)),
      text_faces_(trace) {}

}  // namespace kobu::platform::sdl
