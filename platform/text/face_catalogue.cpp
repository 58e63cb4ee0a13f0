#include "platform/text/face_catalogue.h"

#include <algorithm>
#include <tuple>

#include "platform/text/face_substitution.h"
#include "platform/text/text_encoding.h"

namespace kobu::platform {
namespace {

enum class Kind { Gothic, Mincho };

// The faces every Japanese Windows has, which games name directly. Each is answered by
// the installed face that looks most like it: the real one when it is installed, else the
// usual free replacement, else any installed face of the same kind. Names are UTF-8.
struct StandardFace {
  std::string_view name;
  Kind kind;
  bool proportional;
  bool listed;  // shown among the usable faces (the fixed-pitch Japanese names)
  std::string_view preferred[2];
};

constexpr StandardFace kStandardFaces[] = {
    {"ＭＳ ゴシック", Kind::Gothic, false, true, {"IPAGothic", "IPAゴシック"}},
    {"ＭＳ 明朝", Kind::Mincho, false, true, {"IPAMincho", "IPA明朝"}},
    {"MS Gothic", Kind::Gothic, false, false, {"IPAGothic", "IPAゴシック"}},
    {"MS Mincho", Kind::Mincho, false, false, {"IPAMincho", "IPA明朝"}},
    {"ＭＳ Ｐゴシック", Kind::Gothic, true, false, {"IPAPGothic", "IPA Pゴシック"}},
    {"ＭＳ Ｐ明朝", Kind::Mincho, true, false, {"IPAPMincho", "IPA P明朝"}},
    {"MS PGothic", Kind::Gothic, true, false, {"IPAPGothic", "IPA Pゴシック"}},
    {"MS PMincho", Kind::Mincho, true, false, {"IPAPMincho", "IPA P明朝"}},
};

std::string folded(std::string_view cp932) { return cp932_fold_case(cp932); }

// Whether any of the face's names has a word of the kind ("ゴシック", "Mincho", ...).
bool has_word_of(const InstalledFace& face, Kind kind) {
  for (const std::string& name : face.names) {
    if (kind == Kind::Gothic ? names_gothic(name) : names_mincho(name)) return true;
  }
  return false;
}

}  // namespace

FaceCatalogue::FaceCatalogue(std::vector<InstalledFace> faces) {
  std::erase_if(faces, [](const InstalledFace& f) { return f.names.empty() || f.names.front().empty(); });
  std::sort(faces.begin(), faces.end(), [](const InstalledFace& a, const InstalledFace& b) {
    return std::tie(a.names.front(), a.style_rank, a.file.path, a.file.index) <
           std::tie(b.names.front(), b.style_rank, b.file.path, b.file.index);
  });
  for (InstalledFace& face : faces) {
    if (faces_.empty() || faces_.back().names.front() != face.names.front()) faces_.push_back(std::move(face));
  }

  for (const StandardFace& standard : kStandardFaces) {
    const std::string name = sjis(standard.name);
    const InstalledFace* stand_in = find_by_name(name, !standard.proportional);
    for (std::string_view preferred : standard.preferred) {
      if (stand_in == nullptr) stand_in = find_by_name(sjis(preferred), !standard.proportional);
    }
    std::optional<FontFile> file;
    if (stand_in != nullptr) {
      file = stand_in->file;
    } else if (standard.proportional) {
      // No proportional face of that kind: the fixed-pitch stand-in still draws the text.
      file = file_for(sjis(standard.kind == Kind::Gothic ? "ＭＳ ゴシック" : "ＭＳ 明朝"));
    } else {
      for (const InstalledFace& face : faces_) {
        if (face.fixed_pitch && face.names.front()[0] != '@' && has_word_of(face, standard.kind)) {
          file = face.file;
          break;
        }
      }
    }
    if (!file) continue;
    aliases_.push_back({folded(name), *file});
    if (standard.listed) usable_.push_back(name);
  }

  for (const InstalledFace& face : faces_) {
    const std::string& name = face.names.front();
    if (!face.fixed_pitch || name[0] == '@') continue;
    if (std::find(usable_.begin(), usable_.end(), name) != usable_.end()) continue;
    usable_.push_back(name);
  }
}

std::optional<FaceCatalogue::StandIn> FaceCatalogue::stand_in_for(std::string_view requested_cp932,
                                                                  const std::vector<std::string>& nearest) const {
  if (!requested_cp932.empty() && requested_cp932.front() == '@') requested_cp932.remove_prefix(1);
  auto listed = [](const InstalledFace& face) { return StandIn{face.names.front(), face.file}; };
  for (const std::string& name : nearest) {
    if (const InstalledFace* face = find_by_name(name, false)) return listed(*face);
  }
  const FaceTraits traits = face_traits(requested_cp932);
  for (const std::string& name : ipa_faces_for(traits)) {
    if (const InstalledFace* face = find_by_name(name, false)) return listed(*face);
  }
  // Any face of the same kind, fixed pitch first; then the first usable face; then any.
  const Kind kind = traits.serif ? Kind::Mincho : Kind::Gothic;
  for (const bool fixed : {true, false}) {
    for (const InstalledFace& face : faces_) {
      if (face.fixed_pitch == fixed && face.names.front()[0] != '@' && has_word_of(face, kind)) return listed(face);
    }
  }
  if (!usable_.empty()) {
    if (const std::optional<FontFile> file = file_for(usable_.front())) return StandIn{usable_.front(), *file};
  }
  for (const InstalledFace& face : faces_) {
    if (face.names.front()[0] != '@') return listed(face);
  }
  return std::nullopt;
}

const InstalledFace* FaceCatalogue::find_by_name(std::string_view name_cp932, bool fixed_only) const {
  const std::string wanted = folded(name_cp932);
  for (const InstalledFace& face : faces_) {
    if (fixed_only && !face.fixed_pitch) continue;
    for (const std::string& name : face.names) {
      if (folded(name) == wanted) return &face;
    }
  }
  return nullptr;
}

std::optional<FontFile> FaceCatalogue::file_for(std::string_view name_cp932) const {
  // "@" asks for the same face turned for vertical writing: the file is the same.
  if (!name_cp932.empty() && name_cp932.front() == '@') name_cp932.remove_prefix(1);
  if (const InstalledFace* face = find_by_name(name_cp932, false)) return face->file;
  const std::string wanted = folded(name_cp932);
  for (const Alias& alias : aliases_) {
    if (alias.name == wanted) return alias.file;
  }
  return std::nullopt;
}

}  // namespace kobu::platform
