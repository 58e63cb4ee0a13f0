/*
 * Checks which font file a requested face name resolves to in a small catalogue, and what reaches
 * the trace when the name is not installed. Each test gives TextFaces the fixture's own trace,
 * asks file_for for names converted by sjis, then compares the trace lines as a whole, so an
 * unexpected extra line fails as well.
 */
#include "platform/text/text_faces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/trace/trace_log.h"
#include "platform/text/text_encoding.h"

namespace kobu::platform {
namespace {

InstalledFace face(const char* name_utf8, const char* path) { return {{sjis(name_utf8)}, {path, 0}, true, 0}; }

struct TextFacesTest : ::testing::Test {
  TraceLog trace;
};

TEST_F(TextFacesTest, AnInstalledFaceIsItsOwnAndNothingIsTold) {
  TextFaces faces(trace);
  const FaceCatalogue catalogue({face("IPA明朝", "/f/ipam.ttf")});
  EXPECT_EQ(faces.file_for(catalogue, sjis("IPA明朝")), (FontFile{"/f/ipam.ttf", 0}));
  EXPECT_EQ(faces.file_for(catalogue, sjis("@IPA明朝")), (FontFile{"/f/ipam.ttf", 0}));
  // This name is not in the catalogue, yet it resolves to IPA明朝 without a trace line, unlike the
  // HG names of the next test.
  EXPECT_EQ(faces.file_for(catalogue, sjis("ＭＳ 明朝")), (FontFile{"/f/ipam.ttf", 0}));
  EXPECT_EQ(trace.lines(), std::vector<std::string>{});
}

// Each missing name is told once, whichever writing direction asked for it first.
TEST_F(TextFacesTest, AStandInIsToldOncePerName) {
  std::vector<std::string> asked;
  TextFaces faces(trace, [&](std::string_view name) {
    asked.emplace_back(name);
    return std::vector<std::string>{};
  });
  const FaceCatalogue catalogue({face("IPA明朝", "/f/ipam.ttf"), face("IPAゴシック", "/f/ipag.ttf")});
  EXPECT_EQ(faces.file_for(catalogue, sjis("@HG明朝E")), (FontFile{"/f/ipam.ttf", 0}));
  EXPECT_EQ(faces.file_for(catalogue, sjis("HG明朝E")), (FontFile{"/f/ipam.ttf", 0}));
  EXPECT_EQ(faces.file_for(catalogue, sjis("hg明朝e")), (FontFile{"/f/ipam.ttf", 0}));
  EXPECT_EQ(faces.file_for(catalogue, sjis("HGゴシックE")), (FontFile{"/f/ipag.ttf", 0}));
  EXPECT_EQ(trace.lines(), (std::vector<std::string>{"[fonts] the font face HG明朝E is not installed: IPA明朝 draws its text",
                                                     "[fonts] the font face HGゴシックE is not installed: IPAゴシック draws its text"}));
  // The callback is asked again on a repeated lookup, without the leading @ but with the letter
  // case as given, although the trace tells the name once.
  EXPECT_EQ(asked, (std::vector<std::string>{sjis("HG明朝E"), sjis("HG明朝E"), sjis("hg明朝e"), sjis("HGゴシックE")}));
}

TEST_F(TextFacesTest, WithoutAnyFaceNothingIsDrawnAndThatIsTold) {
  TextFaces faces(trace);
  const FaceCatalogue none(std::vector<InstalledFace>{});
  EXPECT_EQ(faces.file_for(none, sjis("ＭＳ 明朝")), std::nullopt);
  EXPECT_EQ(faces.file_for(none, sjis("ＭＳ 明朝")), std::nullopt);
  EXPECT_EQ(trace.lines(),
            std::vector<std::string>{"[fonts] the font face ＭＳ 明朝 is not installed, nor any other: its text is not drawn"});
}

}  // namespace
}  // namespace kobu::platform
