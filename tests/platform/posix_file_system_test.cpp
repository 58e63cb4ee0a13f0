#include "platform/posix_file_system.h"

#include <gtest/gtest.h>

#include "platform/text_encoding.h"
#include "tests/support/temp_dir.h"

namespace kobu::platform {
namespace {

using kobu::testing::TempDir;

// Game data copied from a Windows disc keeps whatever letter case the copy gave it; the
// engine names files in its own spelling with backslashes.
TEST(ResolveEnginePath, MatchesEachComponentWithoutRegardToCase) {
  TempDir dir;
  dir.write("Game/OBJ/Tarnwick.O", "x");
  dir.write("Game/データ/絵/背景.BMP", "y");
  // 表 is 0x95 0x5C: its second byte is a backslash that must not split the name.
  dir.write("Game/表示/a.txt", "z");
  struct Case {
    std::string engine_path;
    std::string native;
  };
  // Both kinds of slash separate components, and "." and ".." are folded away, so the third path
  // ends up at the same file as the first two.
  const Case kCases[] = {
      {"game\\obj\\tarnwick.o", "Game/OBJ/Tarnwick.O"},
      {"GAME/obj\\TARNWICK.o", "Game/OBJ/Tarnwick.O"},
      {"game\\.\\obj\\..\\obj\\tarnwick.o", "Game/OBJ/Tarnwick.O"},
      {sjis("game\\データ\\絵\\背景.bmp"), "Game/データ/絵/背景.BMP"},
      {sjis("game\\表示\\A.TXT"), "Game/表示/a.txt"},
      // Missing components are kept as written, so a file can be created there.
      {"game\\obj\\new\\File.o", "Game/OBJ/new/File.o"},
      {"GAME\\Save", "Game/Save"},
  };
  for (const Case& c : kCases) EXPECT_EQ(resolve_engine_path(c.engine_path, dir.path()), dir / c.native) << c.native;
}

TEST(ResolveEnginePath, ExactNameWinsOverOtherCases) {
  TempDir dir;
  // Three folders that differ only in case need a case-sensitive file system. "AB" sorts before
  // "Ab" and "ab" because capitals have the lower byte values, so the choice does not depend on
  // the order in which the directory is read.
  dir.write("ab/x", "1");
  dir.write("AB/x", "2");
  dir.write("Ab/x", "3");
  EXPECT_EQ(resolve_engine_path("Ab\\x", dir.path()), dir / "Ab/x");
  EXPECT_EQ(resolve_engine_path("aB\\x", dir.path()), dir / "AB/x");  // smallest in byte order
}

TEST(ResolveEnginePath, AbsolutePathsStartAtTheRoot) {
  TempDir dir;
  dir.write("Folder/File", "1");
  PosixFileSystem files;
  const std::string engine = files.engine_path(dir.path());
  ASSERT_EQ(engine.find('/'), std::string::npos);  // backslashes only
  // An absolute path ignores the base folder, so "/nowhere" must not appear in the result.
  EXPECT_EQ(resolve_engine_path(engine + "\\folder\\file", "/nowhere"), dir / "Folder/File");
}

TEST(PosixFileSystem, RelativePathsFollowTheCurrentDirectory) {
  TempDir dir;
  dir.write("Install/ゲーム/Obj/Main.o", "code");
  PosixFileSystem files(dir / "appdata");
  // The folder is named "install" here and reported as "Install" below: the current directory
  // takes the spelling found on disk.
  ASSERT_TRUE(files.set_current_directory(files.engine_path(dir / "install")));
  EXPECT_EQ(files.current_directory(), files.engine_path(dir / "Install"));
  EXPECT_EQ(files.file_attributes(sjis("ゲーム\\obj")), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(files.file_attributes(sjis("ゲーム\\obj\\main.o")), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(files.file_attributes("missing"), INVALID_FILE_ATTRIBUTES);
  std::FILE* f = files.open_file(sjis("ゲーム\\OBJ\\MAIN.O"), "rb");
  ASSERT_NE(f, nullptr);
  char buffer[8] = {};
  // The zeroed buffer is longer than the four bytes read, so the text ends in a NUL for the string
  // comparison.
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, f), 4u);
  std::fclose(f);
  EXPECT_STREQ(buffer, "code");
  EXPECT_FALSE(files.set_current_directory("missing"));
  EXPECT_EQ(files.app_data_folder(), files.engine_path(dir / "appdata"));
}

TEST(PosixFileSystem, ANameWithANulByteNamesNoFile) {
  TempDir dir;
  dir.write("game/a", "a");
  dir.write("game/a.dat", "dat");
  PosixFileSystem files;
  ASSERT_TRUE(files.set_current_directory(files.engine_path(dir / "game")));
  // The calls would stop at the NUL and open "a".
  const std::string with_nul("a\0.dat", 6);
  EXPECT_EQ(files.native_path(with_nul), "");
  EXPECT_EQ(files.open_file(with_nul, "rb"), nullptr);
  EXPECT_EQ(files.file_attributes(with_nul), INVALID_FILE_ATTRIBUTES);
  // The explicit length keeps the bytes after the NUL; a plain literal would become just "new".
  EXPECT_FALSE(files.create_directory(std::string("new\0dir", 7)));
  EXPECT_FALSE(files.remove_file(with_nul));
  EXPECT_TRUE(files.list_directory(std::string(".\0", 2)).empty());
  EXPECT_FALSE(files.set_current_directory(std::string(".\0", 2)));
  EXPECT_EQ(dir.write("game/check", ""), dir / "game/check");  // the folder is as it was
  // The refused remove_file must not have deleted "a" in place of the name it was given.
  EXPECT_EQ(files.file_attributes("a"), FILE_ATTRIBUTE_ARCHIVE);
}

TEST(PosixFileSystem, CreatesListsAndRemoves) {
  TempDir dir;
  PosixFileSystem files;
  ASSERT_TRUE(files.set_current_directory(files.engine_path(dir.path())));
  EXPECT_TRUE(files.create_directory(sjis("セーブ")));
  EXPECT_FALSE(files.create_directory(sjis("セーブ")));  // exists already
  std::FILE* f = files.open_file(sjis("セーブ\\B.dat"), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  dir.write("セーブ/a.dat", "");
  EXPECT_EQ(files.list_directory(sjis("せーぶ")), std::vector<std::string>{});  // hiragana is not a case
  // The expected order is that of the bytes, capitals first: 'B' is 0x42 and 'a' is 0x61.
  EXPECT_EQ(files.list_directory(sjis("セーブ")), (std::vector<std::string>{"B.dat", "a.dat"}));
  EXPECT_TRUE(files.remove_file(sjis("セーブ\\b.DAT")));
  EXPECT_EQ(files.list_directory(sjis("セーブ")), std::vector<std::string>{"a.dat"});
}

}  // namespace
}  // namespace kobu::platform
