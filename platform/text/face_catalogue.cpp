#include "platform/text/face_catalogue.h"

#include <algorithm>
#include <tuple>

#include "platform/text/cp932_search.h"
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

// Words that mark a family name as one kind or the other (compared in lower case).
constexpr std::string_view kGothicWords[] = {"gothic", "ゴシック", "sans"};
constexpr std::string_view kMinchoWords[] = {"mincho", "明朝", "serif"};

std::string folded(std::string_view cp932) { return cp932_fold_case(cp932); }

bool has_word_of(const InstalledFace& face, Kind kind) {
  const auto& words = kind == Kind::Gothic ? kGothicWords : kMinchoWords;
  for (const std::string& name : face.names) {
    const std::string name_folded = folded(name);
    for (std::string_view word : words) {
      if (cp932_find(name_folded, sjis(word)) != std::string_view::npos) return true;
    }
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
