#pragma once
// What a face name says about the face, for choosing another one when it is not installed:
// the system's font mapper draws a font record whose face it does not have with another
// Shift-JIS face, the nearest it has by pitch and family.
#include <string>
#include <string_view>
#include <vector>

namespace kobu::platform {

struct FaceTraits {
  // A proportional face: "P" right before the kind word ("ＭＳ Ｐゴシック", "MS PMincho",
  // "IPA P明朝", "HGPゴシックE").
  bool proportional = false;
  // Mincho (serif) rather than Gothic (sans serif): by the name's kind word ("明朝",
  // "Mincho", "Serif" against "ゴシック", "Gothic", "Sans"). A name without one is taken as
  // serif, since the text's font records ask for the Roman family.
  bool serif = true;
  bool operator==(const FaceTraits&) const = default;
};

FaceTraits face_traits(std::string_view name_cp932);

// The IPA faces' names (CP932, both spellings of each) for these traits, the nearest first:
// the same pitch and kind, then the other pitch of the same kind.
std::vector<std::string> ipa_faces_for(const FaceTraits& traits);

// Whether a name (CP932) carries a kind word of Gothic faces, or of Mincho faces.
bool names_gothic(std::string_view name_cp932);
bool names_mincho(std::string_view name_cp932);

}  // namespace kobu::platform
