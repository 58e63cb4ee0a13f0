/*
 * Checks that cd_search finds the disc by its marker file and sets the media root through which
 * resources are loaded. A failed search clears the root, so a path from an earlier disc cannot
 * stay in use.
 */
#include "host/disc_search.h"

#include <gtest/gtest.h>

#include "host/runtime.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/temp_dir.h"

namespace kobu::host {
namespace {

TEST(CdSearch, TheDiscFolderWithTheMarkerBecomesTheMediaRoot) {
  testing::TempDir dir;
  dir.write("disc/Kobu/BGM256.ATM", "marker");
  dir.write("disc/bgm/title.ogg", "music");
  platform::PlatformOptions o;
  o.disc_folder = dir / "disc/";
  o.config_dir = dir / "config";
  platform::HeadlessPlatform p(o);
  Runtime r(p);
  ASSERT_TRUE(cd_search(r.settings, p, r.resources));
  // The root is the disc folder and not the marker's subfolder, and it ends in one backslash
  // although the option ended in a slash.
  EXPECT_EQ(r.resources.media_root(), p.files().engine_path(dir / "disc") + "\\");
  // Names are appended to the root as they are.
  std::unique_ptr<std::uint8_t[]> data;
  // The result is the size of the data: "music" has 5 bytes.
  EXPECT_EQ(r.resources.load_resource("bgm\\title.ogg", data), 5);

  r.settings.cd_marker = "other.atm";
  EXPECT_FALSE(cd_search(r.settings, p, r.resources));
  EXPECT_EQ(r.resources.media_root(), "");
}

TEST(CdSearch, NoDiscNoRoot) {
  platform::HeadlessPlatform p;
  Runtime r(p);
  // A root is set beforehand so that the empty result must come from the search.
  r.resources.set_media_root("left over\\");
  EXPECT_FALSE(cd_search(r.settings, p, r.resources));
  EXPECT_EQ(r.resources.media_root(), "");
}

TEST(RemotePaths, UncPathsAreRemoteLocalFoldersAreNot) {
  testing::TempDir dir;
  platform::HeadlessPlatform p;
  EXPECT_TRUE(p.system().is_remote_path("\\\\server\\share\\game"));
  EXPECT_FALSE(p.system().is_remote_path(p.files().engine_path(dir.path())));
}

}  // namespace
}  // namespace kobu::host
