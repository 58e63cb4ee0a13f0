// The faces fontconfig finds on this machine. The project's packages install the IPA
// fonts (fonts-ipafont-gothic, fonts-ipafont-mincho).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text/text_encoding.h"

#ifdef KOBU_WITH_FONTCONFIG
#include "platform/trace/trace_log.h"
#include "platform/sdl/fontconfig_fonts.h"
#endif

namespace kobu::platform {
namespace {

#ifdef KOBU_WITH_FONTCONFIG

// False for a missing path as well as for a folder, since stat must succeed and report a regular
// file.
bool is_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class FontconfigFacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected results name this exact file, so without it the tests are skipped, not failed.
    if (!is_file("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"))
      GTEST_SKIP() << "fonts-ipafont-gothic is not installed (ipag.ttf is missing)";
  }
  // Declared before fonts_, which reports into it: members are built in this order and destroyed
  // in reverse, so the trace outlives its user.
  TraceLog trace_;
  sdl::FontconfigFonts fonts_{trace_};
};

// Cuts the path after its last slash. With no slash, rfind gives npos, and adding 1 wraps to 0,
// which keeps the whole path. A missing file becomes readable text in a failure message.
std::string file_name(const std::optional<FontFile>& file) {
  return file ? file->path.substr(file->path.rfind('/') + 1) : std::string("(none)");
}

// Text in a face this machine lacks is drawn with the face fontconfig finds nearest for
// the name and its kind, and the trace says so once.
TEST_F(FontconfigFacesTest, TextInAFaceThatIsNotInstalledIsDrawnWithTheNearestFace) {
  // The mincho font is a separate package, so the fixture's check does not cover it.
  if (!is_file("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf"))
    GTEST_SKIP() << "fonts-ipafont-mincho is not installed (ipam.ttf is missing)";
  // The standard gothic name has a file of its own here, so both lookups agree and nothing is
  // traced.
  EXPECT_EQ(fonts_.text_font_file(sjis("ＭＳ ゴシック")), fonts_.font_file_for_face(sjis("ＭＳ ゴシック")));
  EXPECT_EQ(trace_.lines(), std::vector<std::string>{});
  EXPECT_EQ(file_name(fonts_.text_font_file(sjis("HG明朝E"))), "ipam.ttf");
  EXPECT_EQ(file_name(fonts_.text_font_file(sjis("@HG明朝E"))), "ipam.ttf");
  EXPECT_EQ(file_name(fonts_.text_font_file(sjis("HGゴシックE"))), "ipag.ttf");
  // Three lookups leave two lines: the name with the leading @ shares the line of the plain name.
  // Names go in as code page 932 and appear in the trace as UTF-8.
  EXPECT_EQ(trace_.lines(), (std::vector<std::string>{"[fonts] the font face HG明朝E is not installed: IPA明朝 draws its text",
                                                      "[fonts] the font face HGゴシックE is not installed: IPAゴシック draws its text"}));
}

TEST_F(FontconfigFacesTest, ListsTheStandardGothicAndTheIpaFace) {
  const std::vector<std::string> faces = fonts_.usable_font_faces();
  ASSERT_FALSE(faces.empty());
  EXPECT_EQ(faces.front(), sjis("ＭＳ ゴシック"));
  EXPECT_NE(std::find(faces.begin(), faces.end(), sjis("IPAゴシック")), faces.end());
  if (is_file("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf")) {
    // The standard mincho name takes second place only when its font is there to draw it.
    EXPECT_EQ(faces.at(1), sjis("ＭＳ 明朝"));
    EXPECT_NE(std::find(faces.begin(), faces.end(), sjis("IPA明朝")), faces.end());
  }
}

TEST_F(FontconfigFacesTest, EveryFaceHasAFileAndNoneIsVertical) {
  for (const std::string& face : fonts_.usable_font_faces()) {
    EXPECT_NE(face.front(), '@') << cp932_to_utf8(face);
    // A listed name must survive the trip to UTF-8 and back, so that code page 932 can spell it.
    EXPECT_TRUE(utf8_to_cp932(cp932_to_utf8(face)).has_value()) << cp932_to_utf8(face);
    const std::optional<FontFile> file = fonts_.font_file_for_face(face);
    ASSERT_TRUE(file.has_value()) << cp932_to_utf8(face);
    EXPECT_TRUE(is_file(file->path)) << file->path;
  }
}

TEST_F(FontconfigFacesTest, TheStandardGothicIsDrawnWithTheIpaGothicFile) {
  const std::optional<FontFile> ipa = fonts_.font_file_for_face(sjis("IPAゴシック"));
  ASSERT_TRUE(ipa.has_value());
  EXPECT_EQ(ipa->path.substr(ipa->path.rfind('/') + 1), "ipag.ttf");
  // The full-width name, the ASCII name and the English family name all lead to one file.
  EXPECT_EQ(fonts_.font_file_for_face(sjis("ＭＳ ゴシック")), ipa);
  EXPECT_EQ(fonts_.font_file_for_face("MS Gothic"), ipa);
  EXPECT_EQ(fonts_.font_file_for_face("IPAGothic"), ipa);
  // An unknown name gives no file here, whereas text_font_file falls back to the nearest face.
  EXPECT_FALSE(fonts_.font_file_for_face("No Such Face Here").has_value());
}

TEST_F(FontconfigFacesTest, TheOrderIsStable) {
  const std::vector<std::string> faces = fonts_.usable_font_faces();
  EXPECT_EQ(fonts_.usable_font_faces(), faces);
  // A second object must list the same order, so the order cannot depend on what one object has
  // cached.
  sdl::FontconfigFonts again{trace_};
  EXPECT_EQ(again.usable_font_faces(), faces);
  // After the standard names, byte order.
  auto installed = std::find_if(faces.begin(), faces.end(),
                                [](const std::string& f) { return f != sjis("ＭＳ ゴシック") && f != sjis("ＭＳ 明朝"); });
  // Strings compare as unsigned bytes, so a name starting with a Japanese lead byte such as 0x82
  // sorts after ASCII names. An empty rest counts as sorted.
  EXPECT_TRUE(std::is_sorted(installed, faces.end()));
}

#else

// The fixture and its tests are compiled only with KOBU_WITH_FONTCONFIG; otherwise one skipped
// test gives the reason.
TEST(FontconfigFaces, NeedsTheSdlBuild) { GTEST_SKIP() << "built without the SDL platform, which carries fontconfig"; }

#endif

}  // namespace
}  // namespace kobu::platform
