#include "data/save_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "tests/support/temp_dir.h"

namespace kobu::data {
namespace {

using platform::sjis;

TEST(SaveFolder, IsTheApplicationDataFolderThenPellorinAndTheFolderName) {
  testing::TempDir dir;
  platform::PlatformOptions o;
  o.app_data_dir = dir / "appdata";
  platform::HeadlessPlatform p(o);
  base::Settings settings;
  settings.folder_name = sjis("ゲーム");
  EXPECT_EQ(save_folder(settings, p.files()), p.files().engine_path(dir / "appdata").value() + sjis("\\Pellorin\\ゲーム"));
}

// A home folder such as /home/josé: the save folder is named through the application-data
// folder's drive, and what a save writes there reaches that folder on the disk.
TEST(SaveFolder, IsReachedThroughItsDriveWhateverTheDiskNameHolds) {
  testing::TempDir dir;
  platform::PlatformOptions o;
  o.app_data_dir = dir / "José Straße 한국 😀";
  platform::HeadlessPlatform p(o);
  base::Settings settings;
  settings.folder_name = sjis("ゲーム");
  const std::string folder = save_folder(settings, p.files());
  ASSERT_EQ(folder, sjis("U:\\Pellorin\\ゲーム"));
  create_folders_of(p.files(), folder + "\\save.dat");
  std::FILE* file = p.files().open_file(folder + "\\save.dat", "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "José Straße 한국 😀/Pellorin/ゲーム/save.dat"));
}

TEST(PathSeparators, ABackslashSeparatesUnlessItEndsADoubleByteCharacter) {
  struct Case {
    std::string path;
    std::size_t separator;
  };
  constexpr std::size_t npos = std::string::npos;
  const Case kCases[] = {
      {"a\\b", 1},
      {"a\\b\\c", 3},
      {"\\root", 0},
      {"name", npos},
      {sjis("ソ"), npos},             // 83 5C
      {sjis("a\\ソ"), 1},
      {sjis("ソ\\表"), 2},            // 表 is 95 5C
      {"C:\\a\\b", 4},
      {"C:\\", 2},
      {"C:", npos},                   // the scan stops at the colon
      {"a\\C:b", npos},
      {"\x81", npos},                 // a lone lead byte at the end
      {"\x81\\\\x", 2},
  };
  for (const Case& c : kCases) EXPECT_EQ(last_separator(c.path), c.separator) << platform::cp932_to_utf8(c.path);
  EXPECT_EQ(folder_of("a\\b\\c.dat"), "a\\b");
  EXPECT_EQ(folder_of("c.dat"), "");
}

TEST(CreateFolders, EveryMissingFolderOfThePathIsMadeOnce) {
  testing::TempDir dir;
  platform::HeadlessPlatform p;
  platform::FileSystem& files = p.files();
  // A parent whose name ends in a double-byte character with a backslash as second byte,
  // beside one whose naive cut would fall inside it.
  const std::string base = files.engine_path(dir.path()).value();
  create_folders_of(files, base + sjis("\\ソ表\\Pellorin\\ゲーム\\save.dat"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "ソ表/Pellorin/ゲーム"));
  EXPECT_FALSE(std::filesystem::exists(dir / "ソ表/Pellorin/ゲーム/save.dat"));
  std::vector<std::string> top;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) top.push_back(e.path().filename().string());
  EXPECT_EQ(top, std::vector<std::string>{"ソ表"});
  // Folders that exist stop the climb; nothing else changes.
  create_folders_of(files, base + sjis("\\ソ表\\Pellorin\\other\\x"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "ソ表/Pellorin/other"));
}

TEST(CreateFolders, ADriveIsNeverMade) {
  testing::TempDir dir;
  platform::HeadlessPlatform p;
  ASSERT_TRUE(p.files().set_current_directory(p.files().engine_path(dir.path()).value()));
  create_folders_of(p.files(), "Q:\\save.dat");
  create_folders_of(p.files(), "Q:save.dat");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // Below a drive that is not there nothing can be made either.
  create_folders_of(p.files(), "Q:\\games\\save.dat");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace kobu::data
