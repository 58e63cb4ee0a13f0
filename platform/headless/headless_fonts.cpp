/*
 * Keeps a replaceable list of face names and answers text font lookups through a catalogue built
 * from it.
 */
#include "platform/headless/headless_fonts.h"

#include "platform/text/text_encoding.h"

namespace kobu::platform {
namespace {

FaceCatalogue catalogue_of(const std::vector<std::string>& faces) {
  std::vector<InstalledFace> installed;
  for (const std::string& name : faces) installed.push_back({{name}, {kHeadlessFaceFile, 0}, true, 0});
  return FaceCatalogue(std::move(installed));
}

}  // namespace

// The catalogue is built from faces_, so faces_ must stay declared before catalogue_ in the class.
HeadlessFonts::HeadlessFonts(Trace& trace)
    : faces_{sjis("ＭＳ ゴシック"), sjis("ＭＳ 明朝"), sjis("IPAゴシック"), sjis("IPA明朝")},
      catalogue_(catalogue_of(faces_)),
      text_faces_(trace) {}

void HeadlessFonts::set_faces(std::vector<std::string> faces_cp932) {
  faces_ = std::move(faces_cp932);
  // faces_ was just replaced; without this rebuild, lookups would still search the old names.
  catalogue_ = catalogue_of(faces_);
}

std::optional<FontFile> HeadlessFonts::text_font_file(std::string_view face_cp932) {
  return text_faces_.file_for(catalogue_, face_cp932);
}

}  // namespace kobu::platform
