/*
 * Lists the installed outline fonts that cover Japanese, and ranks substitutes for a face that is
 * asked for, both through fontconfig. The catalogue is built on first use, and that same step
 * loads the configuration nearest_families needs, so the latter calls catalogue() first. Family
 * names are turned into code page 932 on the way out, and text_faces_ calls back into
 * nearest_families.
 */
#include "platform/sdl/fontconfig_fonts.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <string>

#include "platform/text/face_substitution.h"
#include "platform/text/text_encoding.h"

namespace kobu::platform::sdl {
namespace {

// Family names in the order they are tried as the listed name: the Japanese one first,
// then the others as fontconfig gives them. Names without a CP932 spelling are dropped.
std::vector<std::string> family_names(FcPattern* font) {
  std::vector<std::string> japanese, others;
  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    FcChar8* lang = nullptr;
    // The language entry at index i belongs to the family name at the same index, so both are read
    // in step.
    const bool is_japanese = FcPatternGetString(font, FC_FAMILYLANG, i, &lang) == FcResultMatch &&
                             std::string(reinterpret_cast<const char*>(lang)).starts_with("ja");
    if (std::optional<std::string> name = utf8_to_cp932(reinterpret_cast<const char*>(family)))
      (is_japanese ? japanese : others).push_back(std::move(*name));
  }
  japanese.insert(japanese.end(), others.begin(), others.end());
  return japanese;
}

// Distance from an upright regular style, lower being nearer. Bold is 200 against 80 for regular
// and ranks 120; bold italic ranks 1120, so slant outweighs any weight difference. A weight that
// cannot be read counts as regular.
int style_rank(FcPattern* font) {
  double weight = FC_WEIGHT_REGULAR;
  int weight_int = 0;
  if (FcPatternGetInteger(font, FC_WEIGHT, 0, &weight_int) == FcResultMatch) {
    weight = weight_int;
  } else {
    FcPatternGetDouble(font, FC_WEIGHT, 0, &weight);
  }
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(font, FC_SLANT, 0, &slant);
  return std::abs(static_cast<int>(weight) - FC_WEIGHT_REGULAR) + (slant != FC_SLANT_ROMAN ? 1000 : 0);
}

bool is_outline_format(FcPattern* font) {
  FcChar8* format = nullptr;
  // A font that does not tell its format is left out.
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
  const std::string name = reinterpret_cast<const char*>(format);
  return name == "TrueType" || name == "CFF";
}

}  // namespace

FontconfigFonts::FontconfigFonts(Trace& trace)
    : text_faces_(trace, [this](std::string_view face) { return nearest_families(face); }) {}

FontconfigFonts::~FontconfigFonts() {
  if (config_ != nullptr) FcConfigDestroy(config_);
}

std::vector<std::string> FontconfigFonts::nearest_families(std::string_view face_cp932) {
  std::vector<std::string> nearest;
  // Called for its side effect of setting config_, which stays null when fontconfig cannot load.
  catalogue();
  if (config_ == nullptr) return nearest;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(cp932_to_utf8(face_cp932).c_str()));
  const char* generic = face_traits(face_cp932).serif ? "serif" : "sans-serif";
  // Added after the wanted face, so the generic family is the weaker wish and only steers the
  // choice when that face is missing.
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
  FcLangSet* japanese = FcLangSetCreate();
  FcLangSetAdd(japanese, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pattern, FC_LANG, japanese);
  // The pattern holds its own copy of the language set.
  FcLangSetDestroy(japanese);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  // Both substitutions must come before the sort, which expects a pattern completed by the
  // configuration's rules and the defaults.
  FcConfigSubstitute(config_, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // FcFalse keeps fonts that add no new characters, so the list is the full order of preference.
  FcFontSet* sorted = FcFontSort(config_, pattern, FcFalse, nullptr, &result);
  FcPatternDestroy(pattern);
  for (int i = 0; sorted != nullptr && i < sorted->nfont; ++i) {
    // A family with several styles can appear more than once.
    for (std::string& name : family_names(sorted->fonts[i])) nearest.push_back(std::move(name));
  }
  if (sorted != nullptr) FcFontSetDestroy(sorted);
  return nearest;
}

const FaceCatalogue& FontconfigFonts::catalogue() {
  // Built once, even when loading failed: the empty catalogue is kept and not tried again.
  if (catalogue_) return *catalogue_;
  std::vector<InstalledFace> faces;
  FcConfig* config = FcInitLoadConfigAndFonts();
  config_ = config;
  if (config != nullptr) {
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* japanese = FcLangSetCreate();
    FcLangSetAdd(japanese, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pattern, FC_LANG, japanese);
    FcLangSetDestroy(japanese);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // Only the properties named here are filled in, so anything read in the loop below must be
    // listed.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, FC_FILE, FC_INDEX, FC_FONTFORMAT,
                                            FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
      FcPattern* font = set->fonts[i];
      FcChar8* file = nullptr;
      if (!is_outline_format(font) || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
      InstalledFace face;
      face.names = family_names(font);
      face.file.path = reinterpret_cast<const char*>(file);
      FcPatternGetInteger(font, FC_INDEX, 0, &face.file.index);
      int spacing = FC_PROPORTIONAL;
      FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
      // Dual spacing counts as fixed pitch too: such fonts have two widths, one twice the other.
      face.fixed_pitch = spacing == FC_DUAL || spacing == FC_MONO;
      face.style_rank = style_rank(font);
      faces.push_back(std::move(face));
    }
    // The faces hold copies of their names and paths, so the set can go.
    if (set != nullptr) FcFontSetDestroy(set);
  }
  catalogue_.emplace(std::move(faces));
  return *catalogue_;
}

}  // namespace kobu::platform::sdl
