#include "platform/text/face_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/text_encoding.h"

namespace kobu::platform {
namespace {

// The order of the names matters: the expected listings show the first one, while lookups also
// find the others. A rank of 0 means regular, and larger ranks lie further from it.
InstalledFace face(std::vector<const char*> names_utf8, const char* path, bool fixed, int rank = 0, int index = 0) {
  InstalledFace f;
  for (const char* name : names_utf8) f.names.push_back(sjis(name));
  // The index selects one face inside a collection file such as a .ttc; plain font files keep 0.
  f.file = {path, index};
  f.fixed_pitch = fixed;
  f.style_rank = rank;
  return f;
}

// Builds an expected listing in the catalogue's encoding. Vectors compare element by element, so
// the order of the names is tested along with their presence.
std::vector<std::string> names(std::vector<const char*> utf8) {
  std::vector<std::string> out;
  for (const char* name : utf8) out.push_back(sjis(name));
  return out;
}

// What a Debian machine with the IPA and VL fonts reports.
std::vector<InstalledFace> debian_faces() {
  // The set is uneven on purpose for the tests below: two files share one name pair, VL Gothic is
  // proportional, and there is a proportional gothic but no proportional mincho, which forces the
  // fall back to the fixed one.
  return {
      face({"VL ゴシック", "VL Gothic"}, "/f/VL-Gothic-Regular.ttf", false),
      face({"IPA明朝", "IPAMincho"}, "/f/ipam.ttf", true),
      face({"IPA Pゴシック", "IPAPGothic"}, "/f/ipagp.ttf", false),
      face({"IPAゴシック", "IPAGothic"}, "/f/ipag.ttf", true),
      face({"IPAゴシック", "IPAGothic"}, "/f/truetype/fonts-japanese-gothic.ttf", true),
  };
}

TEST(FaceCatalogue, StandardNamesFirstThenInstalledFixedFacesInByteOrder) {
  const FaceCatalogue catalogue(debian_faces());
  // Neither standard name is installed; both appear because a face can stand in for them. The
  // proportional faces are left out, and IPAゴシック appears once despite its two files. Byte order is
  // that of CP932: after "IPA", ゴ starts with 0x83 and 明 with 0x96.
  EXPECT_EQ(catalogue.usable_faces(), names({"ＭＳ ゴシック", "ＭＳ 明朝", "IPAゴシック", "IPA明朝"}));
}

TEST(FaceCatalogue, NamesResolveToFiles) {
  const FaceCatalogue catalogue(debian_faces());
  struct Case {
    const char* name;
    const char* path;  // nullptr: not found
  };
  const Case kCases[] = {
      {"IPAゴシック", "/f/ipag.ttf"},  // of two files the one with the smaller path
      {"IPAGothic", "/f/ipag.ttf"},
      {"ipagothic", "/f/ipag.ttf"},
      {"ＭＳ ゴシック", "/f/ipag.ttf"},
      {"MS Gothic", "/f/ipag.ttf"},
      {"ms gothic", "/f/ipag.ttf"},
      {"@ＭＳ ゴシック", "/f/ipag.ttf"},
      {"ＭＳ 明朝", "/f/ipam.ttf"},
      {"MS Mincho", "/f/ipam.ttf"},
      {"ＭＳ Ｐゴシック", "/f/ipagp.ttf"},
      {"MS PGothic", "/f/ipagp.ttf"},
      {"ＭＳ Ｐ明朝", "/f/ipam.ttf"},  // no proportional mincho: the fixed one
      {"VL Gothic", "/f/VL-Gothic-Regular.ttf"},  // proportional, not listed, still drawn
      {"Arial", nullptr},
      {"", nullptr},
  };
  for (const Case& c : kCases) {
    const std::optional<FontFile> file = catalogue.file_for(sjis(c.name));
    if (c.path == nullptr) {
      EXPECT_FALSE(file.has_value()) << c.name;
    } else {
      // ASSERT ends the test here, because the next line dereferences the optional.
      ASSERT_TRUE(file.has_value()) << c.name;
      EXPECT_EQ(file->path, c.path) << c.name;
    }
  }
}

TEST(FaceCatalogue, OfOneNameTheStyleNearestRegularIsUsed) {
  // By path alone /f/a-bold.ttf would win. The rank is compared first, so 0 beats 120 and 1000
  // although its path sorts last.
  const FaceCatalogue catalogue({
      face({"Kobu Gothic"}, "/f/a-bold.ttf", true, 120),
      face({"Kobu Gothic"}, "/f/z-regular.ttc", true, 0, 2),
      face({"Kobu Gothic"}, "/f/b-italic.ttf", true, 1000),
  });
  // An ASCII name has the same bytes in CP932, so it needs no sjis(). The index 2 must survive the
  // lookup, or another face of the collection would be opened.
  EXPECT_EQ(catalogue.file_for("Kobu Gothic"), (FontFile{"/f/z-regular.ttc", 2}));
  EXPECT_EQ(catalogue.usable_faces(), names({"ＭＳ ゴシック", "Kobu Gothic"}));
}

TEST(FaceCatalogue, WithoutTheIpaFacesAnyFaceOfTheKindStandsIn) {
  const FaceCatalogue catalogue({
      face({"Zen Sans Mono"}, "/f/zen.ttf", true),
      face({"Alpha Gothic"}, "/f/alpha-p.ttf", false),  // proportional: cannot stand in
      face({"Beta Gothic"}, "/f/beta.ttf", true),
      face({"Plain Mono"}, "/f/plain.ttf", true),
  });
  // Of the gothic ones the first in byte order; nothing looks like a mincho face.
  EXPECT_EQ(catalogue.usable_faces(), names({"ＭＳ ゴシック", "Beta Gothic", "Plain Mono", "Zen Sans Mono"}));
  EXPECT_EQ(catalogue.file_for(sjis("ＭＳ ゴシック"))->path, "/f/beta.ttf");
  // Pitch gives way here: the proportional standard name also gets the fixed Beta Gothic, even
  // though the proportional Alpha Gothic is installed.
  EXPECT_EQ(catalogue.file_for(sjis("ＭＳ Ｐゴシック"))->path, "/f/beta.ttf");
  // file_for() does not cross from one kind to the other, so the mincho names stay unresolved;
  // stand_in_for() is the call that goes further.
  EXPECT_FALSE(catalogue.file_for(sjis("ＭＳ 明朝")).has_value());
  EXPECT_FALSE(catalogue.file_for(sjis("ＭＳ Ｐ明朝")).has_value());
}

TEST(FaceCatalogue, TheRealStandardFaceIsListedOnceAndAnswersForItself) {
  const FaceCatalogue catalogue({
      face({"IPAゴシック", "IPAGothic"}, "/f/ipag.ttf", true),
      face({"ＭＳ ゴシック", "MS Gothic"}, "/f/msgothic.ttc", true),
  });
  EXPECT_EQ(catalogue.usable_faces(), names({"ＭＳ ゴシック", "IPAゴシック"}));
  EXPECT_EQ(catalogue.file_for(sjis("ＭＳ ゴシック"))->path, "/f/msgothic.ttc");
  EXPECT_EQ(catalogue.file_for("MS Gothic")->path, "/f/msgothic.ttc");
}

TEST(FaceCatalogue, VerticalAndNamelessFacesAreNotListed) {
  InstalledFace nameless = face({}, "/f/nameless.ttf", true);
  const FaceCatalogue catalogue({
      face({"@Kobu Mono"}, "/f/vertical.ttf", true),
      nameless,
      face({"Kobu Mono"}, "/f/mono.ttf", true),
  });
  // No standard name is listed either, since neither "Kobu Mono" nor the others look like a gothic
  // or mincho face.
  EXPECT_EQ(catalogue.usable_faces(), names({"Kobu Mono"}));
}

TEST(FaceCatalogue, NoFacesNoNames) {
  const FaceCatalogue catalogue(std::vector<InstalledFace>{});
  EXPECT_TRUE(catalogue.usable_faces().empty());
  EXPECT_FALSE(catalogue.file_for(sjis("ＭＳ ゴシック")).has_value());
  // A suggested name helps only if it is installed; with an empty catalogue there is nothing to
  // fall back on.
  EXPECT_FALSE(catalogue.stand_in_for(sjis("ＭＳ ゴシック"), {"IPAGothic"}).has_value());
}

// A face that is not installed is drawn with the nearest the font library names, else the
// IPA face of its pitch and kind.
TEST(FaceCatalogue, AFaceThatIsNotInstalledHasAStandIn) {
  const FaceCatalogue catalogue(debian_faces());
  struct Case {
    const char* requested;
    std::vector<std::string> nearest;
    const char* face;
    const char* path;
  };
  const Case kCases[] = {
      {"HG明朝E", {}, "IPA明朝", "/f/ipam.ttf"},
      {"@HG明朝E", {}, "IPA明朝", "/f/ipam.ttf"},
      {"HGPゴシックE", {}, "IPA Pゴシック", "/f/ipagp.ttf"},
      {"HGゴシックE", {}, "IPAゴシック", "/f/ipag.ttf"},
      // No proportional mincho here: the fixed one.
      {"HGP明朝B", {}, "IPA明朝", "/f/ipam.ttf"},
      {"Kobu Type", {}, "IPA明朝", "/f/ipam.ttf"},
      // The library's answer comes first, when it is installed.
      {"HG明朝E", {"Not Here", sjis("VL ゴシック")}, "VL ゴシック", "/f/VL-Gothic-Regular.ttf"},
      {"HG明朝E", {"Not Here"}, "IPA明朝", "/f/ipam.ttf"},
  };
  for (const Case& c : kCases) {
    // The suggestions are tried in order: "Not Here" is skipped, then VL ゴシック is taken. When none
    // is installed, the choice rests on the requested name alone.
    const auto stand_in = catalogue.stand_in_for(sjis(c.requested), c.nearest);
    ASSERT_TRUE(stand_in.has_value()) << c.requested;
    EXPECT_EQ(cp932_to_utf8(stand_in->face), c.face) << c.requested;
    EXPECT_EQ(stand_in->file.path, c.path) << c.requested;
  }
}

TEST(FaceCatalogue, WithoutTheIpaFacesAFaceOfTheKindOrAnyStandsIn) {
  const FaceCatalogue catalogue({
      face({"Alpha Gothic"}, "/f/alpha-p.ttf", false),
      face({"Plain Mono"}, "/f/plain.ttf", true),
      face({"Beta Mincho"}, "/f/beta-p.ttf", false),
  });
  // Kind outweighs pitch: the request is for a fixed mincho, yet the proportional Beta Mincho is
  // preferred to the fixed Plain Mono.
  EXPECT_EQ(catalogue.stand_in_for(sjis("HG明朝E"), {})->file.path, "/f/beta-p.ttf");
  EXPECT_EQ(catalogue.stand_in_for(sjis("HGゴシックE"), {})->file.path, "/f/alpha-p.ttf");
  const FaceCatalogue plain({face({"Plain Mono"}, "/f/plain.ttf", true), face({"Round"}, "/f/round.ttf", false)});
  // With no face of the kind, a fixed face comes before a proportional one; the next case shows
  // that a proportional face is still used when it is all there is.
  EXPECT_EQ(plain.stand_in_for(sjis("HG明朝E"), {}), (FaceCatalogue::StandIn{"Plain Mono", {"/f/plain.ttf", 0}}));
  const FaceCatalogue proportional_only({face({"Round"}, "/f/round.ttf", false)});
  EXPECT_EQ(proportional_only.stand_in_for(sjis("HG明朝E"), {}), (FaceCatalogue::StandIn{"Round", {"/f/round.ttf", 0}}));
}

}  // namespace
}  // namespace kobu::platform
