/*
 * Runs the disc search against headless platforms with and without a disc folder, and checks the
 * media root it leaves in Resources. A hit sets a root ending in a backslash, which loads then put
 * before the resource name; a miss leaves it empty. The last test only sorts paths into remote and
 * local.
 */
#include "data/disc_search.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "tests/support/base_services.h"
#include "tests/support/temp_dir.h"

namespace kobu::data {
namespace {

TEST(CdSearch, TheDiscFolderWithTheMarkerBecomesTheMediaRoot) {
  testing::TempDir dir;
  // The next test spells the marker's path in other letter case and is found with the same
  // settings, so case does not matter.
  dir.write("disc/Kobu/BGM256.ATM", "marker");
  dir.write("disc/bgm/title.ogg", "music");
  platform::PlatformOptions o;
  o.disc_folder = dir / "disc/";
  o.config_dir = dir / "config";
  platform::HeadlessPlatform p(o);
  testing::BaseServices services(p);
  Resources resources(p.files(), services.diagnostics);
  ASSERT_TRUE(cd_search(services.settings, p, resources));
  EXPECT_EQ(resources.media_root(), p.files().engine_path(dir / "disc").value() + "\\");
  // Names are appended to the root as they are.
  std::unique_ptr<std::uint8_t[]> data;
  EXPECT_EQ(resources.load_resource("bgm\\title.ogg", data), 5);

  // Reuses the Resources that already has a root, so a failed search must clear it.
  services.settings.cd_marker = "other.atm";
  EXPECT_FALSE(cd_search(services.settings, p, resources));
  EXPECT_EQ(resources.media_root(), "");
}

// A disc folder whose name code page 932 cannot spell is the drive D:.
TEST(CdSearch, ADiscFolderCodePage932CannotNameIsTheDriveD) {
  testing::TempDir dir;
  dir.write("Disc é ß 한 😀/KOBU/bgm256.atm", "marker");
  dir.write("Disc é ß 한 😀/bgm/title.ogg", "music");
  platform::PlatformOptions o;
  o.disc_folder = dir / "Disc é ß 한 😀";
  o.config_dir = dir / "config";
  platform::HeadlessPlatform p(o);
  testing::BaseServices services(p);
  Resources resources(p.files(), services.diagnostics);
  ASSERT_TRUE(cd_search(services.settings, p, resources));
  EXPECT_EQ(resources.media_root(), "D:\\");
  // Loading through D: shows that the drive really leads to the disc folder.
  std::unique_ptr<std::uint8_t[]> data;
  EXPECT_EQ(resources.load_resource("bgm\\title.ogg", data), 5);
}

TEST(CdSearch, NoDiscNoRoot) {
  platform::HeadlessPlatform p;
  testing::BaseServices services(p);
  Resources resources(p.files(), services.diagnostics);
  // A stale root makes the empty result below proof of clearing, not just the initial value.
  resources.set_media_root("left over\\");
  EXPECT_FALSE(cd_search(services.settings, p, resources));
  EXPECT_EQ(resources.media_root(), "");
}

TEST(RemotePaths, UncPathsAreRemoteLocalFoldersAreNot) {
  testing::TempDir dir;
  platform::HeadlessPlatform p;
  EXPECT_TRUE(p.system().is_remote_path("\\\\server\\share\\game"));
  EXPECT_FALSE(p.system().is_remote_path(p.files().engine_path(dir.path()).value()));
}

}  // namespace
}  // namespace kobu::data
