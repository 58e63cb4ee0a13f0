#pragma once
// The installed fonts as the games see them: face names in code page 932, and the file
// behind each name for the glyph rasteriser.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kobu::platform {

// A font file on disk (UTF-8 path) and the face inside it (collections hold several).
struct FontFile {
  std::string path;
  int index = 0;
  bool operator==(const FontFile&) const = default;
};

class Fonts {
 public:
  virtual ~Fonts() = default;
  // The faces the games may choose from: TrueType or OpenType outlines covering Japanese,
  // fixed pitch, no vertical-writing ("@") names. The standard Windows faces "ＭＳ ゴシック"
  // and "ＭＳ 明朝" come first when an installed face stands in for them, then the
  // installed faces in byte order of their CP932 names. Names are CP932.
  virtual std::vector<std::string> usable_font_faces() = 0;
  // The file a face name (CP932) is drawn from, standard Windows names included;
  // std::nullopt when nothing installed answers to the name.
  virtual std::optional<FontFile> font_file_for_face(std::string_view face_cp932) = 0;
  // The file text in a face (CP932, "@" for vertical writing allowed) is drawn from. A name
  // nothing installed answers to is drawn with the face that stands in for it, as the system
  // draws a font record whose face it lacks with another Shift-JIS face, and the trace says
  // once which face stood in; std::nullopt only when no face at all is installed.
  virtual std::optional<FontFile> text_font_file(std::string_view face_cp932) = 0;
};

}  // namespace kobu::platform
