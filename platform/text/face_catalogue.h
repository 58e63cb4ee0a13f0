#pragma once
// The usable-face list and the name-to-file lookup, built from what the font library
// reports. The stand-ins for the standard Windows faces are chosen here and nowhere else.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fonts.h"

namespace kobu::platform {

// One installed face with Japanese coverage.
struct InstalledFace {
  // CP932 family names; the first is the one listed (the Japanese name when the font has
  // one). Empty when no name has a CP932 spelling.
  std::vector<std::string> names;
  FontFile file;
  bool fixed_pitch = false;
  // 0 for the regular upright style; larger is further from it. Of several files with the
  // same listed name, the one nearest regular (then the smallest path and index) is used.
  int style_rank = 0;
};

class FaceCatalogue {
 public:
  FaceCatalogue() = default;
  explicit FaceCatalogue(std::vector<InstalledFace> faces);

  // Fixed-pitch faces: first the standard names that have a stand-in ("ＭＳ ゴシック", then
  // "ＭＳ 明朝"), then every other listed name in byte order. Names starting with "@" and
  // faces without a CP932 name are left out.
  const std::vector<std::string>& usable_faces() const { return usable_; }
  // Any family name of an installed face (ASCII letters in any case), or a standard
  // Windows name: "ＭＳ ゴシック", "ＭＳ 明朝", "MS Gothic", "MS Mincho" resolve to the
  // fixed-pitch stand-ins, "ＭＳ Ｐゴシック", "ＭＳ Ｐ明朝", "MS PGothic", "MS PMincho" to a
  // proportional one when installed, else to the fixed-pitch stand-in.
  std::optional<FontFile> file_for(std::string_view name_cp932) const;

  // The face that draws text for a name file_for does not know, as the system's font mapper
  // draws a missing face with another Shift-JIS face: the first of `nearest` that is
  // installed (the font library's nearest faces for the name, nearest first), else the IPA
  // face of the name's pitch and kind (face_substitution.h), else another face of that
  // kind, else the first usable face, else any. Nothing when no face is installed.
  struct StandIn {
    std::string face;  // the listed name (CP932)
    FontFile file;
    bool operator==(const StandIn&) const = default;
  };
  std::optional<StandIn> stand_in_for(std::string_view name_cp932, const std::vector<std::string>& nearest) const;

 private:
  const InstalledFace* find_by_name(std::string_view name_cp932, bool fixed_only) const;

  std::vector<InstalledFace> faces_;  // one per listed name
  struct Alias {
    std::string name;  // CP932, folded
    FontFile file;
  };
  std::vector<Alias> aliases_;
  std::vector<std::string> usable_;
};

}  // namespace kobu::platform
