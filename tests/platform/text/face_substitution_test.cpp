/*
 * Checks the naming rules that guide substitution: a face's pitch and kind are read from its name
 * alone, and such a pair of traits is turned into an ordered list of IPA faces to try. Names go in
 * and come out as CP932.
 */
#include "platform/text/face_substitution.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/text_encoding.h"

namespace kobu::platform {
namespace {

TEST(FaceTraits, PitchAndKindFromTheName) {
  struct Case {
    const char* name_utf8;
    bool proportional, serif;
  };
  // The P counts in full or half width and in either case, but only directly before the kind word:
  // "HGPゴシックE" is proportional, "Pop Gothic" is not.
  const Case kCases[] = {
      {"ＭＳ ゴシック", false, false},   {"ＭＳ Ｐゴシック", true, false}, {"ＭＳ 明朝", false, true},
      {"ＭＳ Ｐ明朝", true, true},       {"MS PGothic", true, false},      {"MS Mincho", false, true},
      {"IPAPMincho", true, true},        {"IPAGothic", false, false},      {"IPA Pゴシック", true, false},
      {"HGPゴシックE", true, false},     {"HG明朝E", false, true},         {"Noto Sans CJK JP", false, false},
      {"Noto Serif CJK JP", false, true}, {"sans-serif", false, false},     {"ｐゴシック", true, false},
      // No kind word: the font records of text ask for the Roman family.
      {"Kobu Type", false, true},        {"", false, true},
      // A "P" elsewhere in the name says nothing.
      {"Pop Gothic", false, false},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(face_traits(sjis(c.name_utf8)), (FaceTraits{c.proportional, c.serif})) << c.name_utf8;
}

TEST(FaceTraits, TheIpaFacesOfThePitchAndKindComeFirst) {
  const auto names = [](std::vector<const char*> utf8) {
    std::vector<std::string> out;
    for (const char* n : utf8) out.push_back(sjis(n));
    return out;
  };
  // The traits are {proportional, serif}. The other pitch follows as a second choice, but the kind
  // is kept: no gothic face appears in the mincho list.
  EXPECT_EQ(ipa_faces_for({false, true}), names({"IPAMincho", "IPA明朝", "IPAPMincho", "IPA P明朝"}));
  EXPECT_EQ(ipa_faces_for({true, false}), names({"IPAPGothic", "IPA Pゴシック", "IPAGothic", "IPAゴシック"}));
}

}  // namespace
}  // namespace kobu::platform
