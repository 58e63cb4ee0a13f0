#include "platform/posix/posix_file_system.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>

#include "platform/text/text_encoding.h"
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
  dir.write("ab/x", "1");
  dir.write("AB/x", "2");
  dir.write("Ab/x", "3");
  EXPECT_EQ(resolve_engine_path("Ab\\x", dir.path()), dir / "Ab/x");
  EXPECT_EQ(resolve_engine_path("aB\\x", dir.path()), dir / "AB/x");  // smallest in byte order
}

TEST(ResolveEnginePath, AbsolutePathsStartAtTheRoot) {
  TempDir dir;
  dir.write("Folder/File", "1");
  std::string engine = dir.path();
  std::replace(engine.begin(), engine.end(), '/', '\\');
  EXPECT_EQ(resolve_engine_path(engine + "\\folder\\file", "/nowhere"), dir / "Folder/File");
}

TEST(PosixFileSystem, RelativePathsFollowTheCurrentDirectory) {
  TempDir dir;
  dir.write("Install/ゲーム/Obj/Main.o", "code");
  PosixFileSystem files(dir / "appdata");
  ASSERT_TRUE(files.set_current_directory(files.engine_path(dir / "install").value()));
  EXPECT_EQ(files.current_directory(), files.engine_path(dir / "Install").value());
  EXPECT_EQ(files.file_attributes(sjis("ゲーム\\obj")), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(files.file_attributes(sjis("ゲーム\\obj\\main.o")), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(files.file_attributes("missing"), INVALID_FILE_ATTRIBUTES);
  std::FILE* f = files.open_file(sjis("ゲーム\\OBJ\\MAIN.O"), "rb");
  ASSERT_NE(f, nullptr);
  char buffer[8] = {};
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, f), 4u);
  std::fclose(f);
  EXPECT_STREQ(buffer, "code");
  EXPECT_FALSE(files.set_current_directory("missing"));
  EXPECT_EQ(files.app_data_folder(), files.engine_path(dir / "appdata").value());
}

// The game's folder and the application-data folder of a player whose home folder code page
// 932 cannot spell: each is a drive, every file call reaches it by that name, and no name
// climbs out of it.
struct DriveFolders {
  TempDir dir;
  std::string game = dir / "José Straße 한국 😀/Spiel";
  std::string appdata = dir / "José Straße 한국 😀/.local/share";
  PosixFileSystem files{appdata};
};

TEST(PosixFileSystem, TheInstallFolderIsTheDriveCWhateverItsNameHolds) {
  DriveFolders f;
  f.dir.write("José Straße 한국 😀/Spiel/Obj/Tarnwick.o", "code");
  ASSERT_EQ(f.files.enter_install_folder(f.game), "C:");
  EXPECT_EQ(f.files.current_directory(), "C:");
  EXPECT_EQ(f.files.engine_path(f.game), "C:");
  struct Case {
    std::string engine;
    std::string native;
  };
  const Case kCases[] = {
      {"obj\\tarnwick.o", f.game + "/Obj/Tarnwick.o"},
      {"C:\\OBJ\\tarnwick.o", f.game + "/Obj/Tarnwick.o"},
      {"c:obj\\new.o", f.game + "/Obj/new.o"},
      {"C:", f.game},
      // "\x" starts at the root of the current directory's drive, and ".." stops there.
      {"\\obj\\tarnwick.o", f.game + "/Obj/Tarnwick.o"},
      {"..\\..\\obj", f.game + "/Obj"},
      {"C:\\..\\x", f.game + "/x"},
      {"obj\\..\\..\\x", f.game + "/x"},
      {"Z:\\tmp", "/tmp"},
      // A drive without a folder holds nothing.
      {"Q:\\obj", ""},
  };
  for (const Case& c : kCases) EXPECT_EQ(f.files.native_path(c.engine), c.native) << c.engine;
  std::FILE* file = f.files.open_file("C:\\obj\\TARNWICK.O", "rb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_EQ(f.files.open_file("Q:\\x", "wb"), nullptr);
  EXPECT_FALSE(f.files.create_directory("Q:\\x"));
  EXPECT_EQ(f.files.enter_install_folder(f.dir / "missing"), std::nullopt);
  EXPECT_EQ(f.files.current_directory(), "C:");  // stays
}

TEST(PosixFileSystem, TheApplicationDataFolderIsTheDriveUAndIsMadeWhenUsed) {
  DriveFolders f;
  EXPECT_EQ(f.files.app_data_folder(), "U:");
  EXPECT_EQ(f.files.engine_path(f.appdata + "/Pellorin/KOBU"), "U:\\Pellorin\\KOBU");
  // ~/.local/share of a new account is missing until something goes into it.
  EXPECT_TRUE(f.files.create_directory("U:\\Pellorin"));
  EXPECT_TRUE(f.files.create_directory(sjis("U:\\Pellorin\\ゲーム")));
  std::FILE* file = f.files.open_file(sjis("u:\\pellorin\\ゲーム\\save.dat"), "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_EQ(kobu::testing::read_file(f.appdata + "/Pellorin/ゲーム/save.dat"), "");
  EXPECT_EQ(f.files.list_directory(sjis("U:\\Pellorin\\ゲーム")), std::vector<std::string>{"save.dat"});
  // Only the application-data folder is made so: a folder below the install folder is not.
  ASSERT_EQ(f.files.enter_install_folder(f.dir.path()), "C:");
  EXPECT_FALSE(f.files.create_directory("C:\\missing\\x"));
}

// A name the engine cannot form is refused, never shortened: there is no engine path for it,
// and a folder's listing leaves it out.
TEST(PosixFileSystem, ANameThatCannotBeFormedIsRefused) {
  DriveFolders f;
  f.dir.write("José Straße 한국 😀/Spiel/café é/x", "");
  f.dir.write("José Straße 한국 😀/Spiel/a¥b", "");
  f.dir.write("José Straße 한국 😀/Spiel/plain", "");
  ASSERT_EQ(f.files.enter_install_folder(f.game), "C:");
  EXPECT_EQ(f.files.engine_path(f.game + "/café é"), std::nullopt);
  EXPECT_EQ(f.files.engine_path(f.dir / "José Straße 한국 😀"), std::nullopt);  // above the drive
  EXPECT_EQ(f.files.engine_path("relative"), std::nullopt);
  EXPECT_EQ(f.files.list_directory(""), std::vector<std::string>{"plain"});
  EXPECT_EQ(f.files.current_directory(), "C:");
}

TEST(PosixFileSystem, ANameWithANulByteNamesNoFile) {
  TempDir dir;
  dir.write("game/a", "a");
  dir.write("game/a.dat", "dat");
  PosixFileSystem files;
  ASSERT_TRUE(files.set_current_directory(files.engine_path(dir / "game").value()));
  // The calls would stop at the NUL and open "a".
  const std::string with_nul("a\0.dat", 6);
  EXPECT_EQ(files.native_path(with_nul), "");
  EXPECT_EQ(files.open_file(with_nul, "rb"), nullptr);
  EXPECT_EQ(files.file_attributes(with_nul), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(files.create_directory(std::string("new\0dir", 7)));
  EXPECT_FALSE(files.remove_file(with_nul));
  EXPECT_TRUE(files.list_directory(std::string(".\0", 2)).empty());
  EXPECT_FALSE(files.set_current_directory(std::string(".\0", 2)));
  EXPECT_EQ(dir.write("game/check", ""), dir / "game/check");  // the folder is as it was
  EXPECT_EQ(files.file_attributes("a"), FILE_ATTRIBUTE_ARCHIVE);
}

TEST(PosixFileSystem, CreatesListsAndRemoves) {
  TempDir dir;
  PosixFileSystem files;
  ASSERT_TRUE(files.set_current_directory(files.engine_path(dir.path()).value()));
  EXPECT_TRUE(files.create_directory(sjis("セーブ")));
  EXPECT_FALSE(files.create_directory(sjis("セーブ")));  // exists already
  std::FILE* f = files.open_file(sjis("セーブ\\B.dat"), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  dir.write("セーブ/a.dat", "");
  EXPECT_EQ(files.list_directory(sjis("せーぶ")), std::vector<std::string>{});  // hiragana is not a case
  EXPECT_EQ(files.list_directory(sjis("セーブ")), (std::vector<std::string>{"B.dat", "a.dat"}));
  EXPECT_TRUE(files.remove_file(sjis("セーブ\\b.DAT")));
  EXPECT_EQ(files.list_directory(sjis("セーブ")), std::vector<std::string>{"a.dat"});
}

TEST(PosixFileSystem, RenameReplacesTheFileInOneStep) {
  TempDir dir;
  dir.write("Save.dat", "old");
  dir.write("save.new", "new");
  PosixFileSystem files;
  ASSERT_TRUE(files.set_current_directory(files.engine_path(dir.path()).value()));
  ASSERT_TRUE(files.rename_file("SAVE.NEW", "save.DAT"));
  EXPECT_EQ(kobu::testing::read_file(dir / "Save.dat"), "new");
  EXPECT_EQ(files.file_attributes("save.new"), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(files.rename_file("missing", "save.dat"));
  EXPECT_EQ(kobu::testing::read_file(dir / "Save.dat"), "new");
}

TEST(PosixFileSystem, SyncsFilesAndFolders) {
  TempDir dir;
  PosixFileSystem files;
  ASSERT_TRUE(files.set_current_directory(files.engine_path(dir.path()).value()));
  std::FILE* f = files.open_file("a.dat", "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_NE(std::fputs("buffered", f), EOF);
  EXPECT_TRUE(files.sync_file(f));
  // What the stream held is in the file before it is closed.
  EXPECT_EQ(kobu::testing::read_file(dir / "a.dat"), "buffered");
  std::fclose(f);
  EXPECT_TRUE(files.sync_directory(""));
  EXPECT_TRUE(files.sync_directory(files.engine_path(dir.path()).value()));
  EXPECT_FALSE(files.sync_directory("missing"));
}

// A pipe, a device or a folder planted in a game folder must not hang the program in
// open() or read as an empty file: only regular files open, in every mode.
TEST(PosixFileSystem, OnlyRegularFilesOpen) {
  TempDir dir;
  dir.write("game/plain.dat", "plain");
  const std::string fifo = dir / "game/pipe.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Held open at both ends, so an open that takes the pipe returns instead of waiting.
  const int held = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(held, 0);
  std::filesystem::create_symlink("/dev/null", dir / "game/device.dat");
  std::filesystem::create_symlink(dir / "game/plain.dat", dir / "game/link.dat");
  std::filesystem::create_directory(dir / "game/folder.dat");
  PosixFileSystem files;
  ASSERT_TRUE(files.set_current_directory(files.engine_path(dir / "game").value()));
  for (const char* mode : {"rb", "ab", "wb", "r+b"}) {
    for (const char* name : {"pipe.dat", "device.dat", "folder.dat"}) {
      std::FILE* f = files.open_file(name, mode);
      EXPECT_EQ(f, nullptr) << name << " " << mode;
      if (f) std::fclose(f);
    }
  }
  std::FILE* f = files.open_file("link.dat", "rb");  // a link to a file is that file
  ASSERT_NE(f, nullptr);
  char buffer[8] = {};
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, f), 5u);
  std::fclose(f);
  EXPECT_STREQ(buffer, "plain");
  // Writing goes to the name itself, never through a link to another file.
  for (const char* mode : {"ab", "wb", "r+b"}) EXPECT_EQ(files.open_file("link.dat", mode), nullptr) << mode;
  f = files.open_file("plain.dat", "ab");
  ASSERT_NE(f, nullptr);
  EXPECT_NE(std::fputs(" more", f), EOF);
  std::fclose(f);
  EXPECT_EQ(kobu::testing::read_file(dir / "game/plain.dat"), "plain more");
  f = files.open_file("new.dat", "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "game/new.dat"));
  ::close(held);
}

// The superuser may write any file, so only the permission bits say that a file is
// write-protected: its owner has taken the write permission away.
TEST(PosixFileSystem, WriteProtectionIsTheOwnersWritePermission) {
  TempDir dir;
  struct Case {
    const char* name;
    ::mode_t mode;
    std::uint32_t attributes;
  };
  const Case kCases[] = {
      {"open.dat", 0644, FILE_ATTRIBUTE_ARCHIVE},
      {"protected.dat", 0444, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
      {"owner_protected.dat", 0464, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
      {"nothing.dat", 0000, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
  };
  for (const Case& c : kCases) {
    const std::string path = dir.write(c.name, "x");
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
  }
  PosixFileSystem files;
  ASSERT_TRUE(files.set_current_directory(files.engine_path(dir.path()).value()));
  for (const Case& c : kCases) EXPECT_EQ(files.file_attributes(c.name), c.attributes) << c.name;
}

TEST(PosixFileSystem, UniqueFilesAreNewFilesBesideTheirPrefix) {
  TempDir dir;
  dir.write("Saves/x", "");
  PosixFileSystem files;
  ASSERT_TRUE(files.set_current_directory(files.engine_path(dir.path()).value()));
  std::string first, second;
  std::FILE* a = files.create_unique_file("saves\\slot.dat.new-", first);
  std::FILE* b = files.create_unique_file("saves\\slot.dat.new-", second);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(std::fputs("first", a), EOF);
  std::fclose(a);
  std::fclose(b);
  EXPECT_NE(first, second);
  for (const std::string& created : {first, second}) {
    ASSERT_EQ(created.size(), std::string("saves\\slot.dat.new-").size() + 6) << created;
    EXPECT_TRUE(created.starts_with("saves\\slot.dat.new-")) << created;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / ("Saves/" + created.substr(6)))) << created;
  }
  EXPECT_EQ(kobu::testing::read_file(files.native_path(first)), "first");
  EXPECT_EQ(kobu::testing::read_file(files.native_path(second)), "");
  std::string none = "untouched";
  EXPECT_EQ(files.create_unique_file("missing\\slot.dat.new-", none), nullptr);
  EXPECT_EQ(files.create_unique_file(std::string("saves\\a\0b", 9), none), nullptr);
  EXPECT_EQ(none, "untouched");
}

TEST(PosixFileSystem, TheLastWriteTimeIsLocalTime) {
  TempDir dir;
  dir.write("Stamp.dat", "x");
  // Sunday 14 March 2021, 15:09:26.535 in this machine's time zone.
  std::tm tm{};
  tm.tm_year = 2021 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 14;
  tm.tm_hour = 15;
  tm.tm_min = 9;
  tm.tm_sec = 26;
  tm.tm_isdst = -1;
  const struct timespec times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 535'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "Stamp.dat").c_str(), times, 0), 0);
  PosixFileSystem files;
  ASSERT_TRUE(files.set_current_directory(files.engine_path(dir.path()).value()));
  const std::optional<LocalTime> t = files.last_write_time("stamp.DAT");
  ASSERT_TRUE(t);
  EXPECT_EQ((std::array{t->year, t->month, t->day, t->hour, t->minute, t->second, t->millisecond}),
            (std::array{2021, 3, 14, 15, 9, 26, 535}));
  EXPECT_FALSE(files.last_write_time("missing"));
}

}  // namespace
}  // namespace kobu::platform
