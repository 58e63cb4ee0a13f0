#include "platform/text/text_faces.h"

#include "platform/text/text_encoding.h"

namespace kobu::platform {

std::optional<FontFile> TextFaces::file_for(const FaceCatalogue& catalogue, std::string_view face_cp932) {
  if (!face_cp932.empty() && face_cp932.front() == '@') face_cp932.remove_prefix(1);
  if (std::optional<FontFile> own = catalogue.file_for(face_cp932)) return own;
  const std::optional<FaceCatalogue::StandIn> stand_in =
      catalogue.stand_in_for(face_cp932, nearest_ ? nearest_(face_cp932) : std::vector<std::string>{});
  if (told_.insert(cp932_fold_case(face_cp932)).second) {
    const std::string name = cp932_to_utf8(face_cp932);
    trace_.write("fonts", stand_in ? "the font face " + name + " is not installed: " + cp932_to_utf8(stand_in->face) +
                               " draws its text"
                         : "the font face " + name + " is not installed, nor any other: its text is not drawn");
  }
  if (!stand_in) return std::nullopt;
  return stand_in->file;
}

}  // namespace kobu::platform
