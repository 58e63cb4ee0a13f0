/*
 * Exercises opening, buffering, closing and failing of files through numeric handles, against a
 * real temporary folder on disk. A Fixture wires ScriptFiles to a headless platform, whose
 * recorded message boxes the tests read back, and to a file system wrapper that can be told to
 * fail writes. An open picks folder, encoding and direction from a mode number and yields a handle
 * or -1; written bytes stay in the record until close puts them on the disk. Failures of a save
 * therefore show up at close, while garbled input is reported at open.
 */
#include "data/script_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "data/scrambled_encoding.h"
#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "tests/support/bytes.h"
#include "tests/support/base_services.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/temp_dir.h"

namespace kobu::data {
namespace {

using testing::byte_span;
using testing::string_of;

using platform::sjis;
using testing::read_file;

std::string scrambled(const std::string& s) { return string_of(encode_scrambled(byte_span(s))); }

constexpr platform::WindowHandle kMainWindow = 7;

// The data folder is <dir>/game (also the install folder), the save folder
// <dir>/appdata/Pellorin/KOBU, which does not exist yet.
struct Fixture {
  // Declaration order matters, as members are built from top to bottom: platform takes its folders
  // from dir, and services, resources, faulty and files each refer to members above them.
  // Destruction runs the other way, so the temporary folder goes last.
  testing::TempDir dir;
  platform::HeadlessPlatform platform;
  testing::BaseServices services{platform};
  Resources resources{platform.files(), services.diagnostics};
  testing::FaultyFileSystem faulty{platform.files()};
  // ScriptFiles gets the faulty wrapper instead of the platform's own file system, so a test can
  // make its saves fail while the fixture's direct calls stay unaffected.
  ScriptFiles files{faulty, platform.dialogs(), services.settings, services.state, services.diagnostics, resources};

  Fixture()
      : platform([&] {
          platform::PlatformOptions o;
          o.app_data_dir = dir / "appdata";
          o.config_dir = dir / "config";
          return o;
        }()) {
    platform.dialogs().set_transcript(nullptr);
    // Writing the placeholder brings game and game/save into being: the current directory is set
    // to the first below, and log() reads from the second.
    dir.write("game/save/.keep", "");
    services.settings.data_folder = platform.files().engine_path(dir / "game").value();
    services.state.main_window = kMainWindow;
    // An ASSERT macro returns from its function with a value, which a constructor cannot do, hence
    // EXPECT.
    EXPECT_TRUE(platform.files().set_current_directory(services.settings.data_folder));
  }
  std::string data_folder() { return services.settings.data_folder; }
  // Put together by hand rather than asked of ScriptFiles, so that the tests have an independent
  // value to compare with.
  std::string save_folder() { return platform.files().engine_path(dir / "appdata").value() + "\\Pellorin\\KOBU"; }
  std::string log() { return read_file(dir / "game/save/kobu_error.log"); }
  const std::vector<platform::HeadlessDialogs::Record>& boxes() { return platform.dialogs().boxes(); }
  // A handle that names nothing gives a marker text, so a failed open appears as a mismatch and
  // not as a null dereference.
  std::string contents(std::int32_t handle) {
    const FileRecord* r = files.find(handle);
    return r ? string_of(r->contents()) : "<no file>";
  }
  // The handle must be open, since the result of find is dereferenced unchecked. A failed ASSERT
  // leaves only this helper; the calling test goes on.
  void write(std::int32_t handle, const std::string& bytes) { ASSERT_TRUE(write_bytes(*files.find(handle), byte_span(bytes))); }
};

TEST(ScriptFiles, ModesChooseTheFolderTheEncodingAndTheDirection) {
  Fixture f;
  f.dir.write("game/plain.dat", "data plain");
  f.dir.write("game/scr.dat", scrambled("data scrambled"));
  f.dir.write("appdata/Pellorin/KOBU/plain.dat", "save plain");
  f.dir.write("appdata/Pellorin/KOBU/scr.dat", scrambled("save scrambled"));
  struct Case {
    std::int32_t mode;
    const char* name;
    bool in_save_folder;
    std::int32_t record_mode;
    const char* contents;
  };
  // The mode is a sum: 1 writes, 2 scrambles, 4 chooses the save folder. Mode 6 = 4 + 2 thus reads
  // a scrambled file from the save folder.
  const Case kCases[] = {
      {0, "plain.dat", false, kPlainRead, "data plain"},     {1, "new.dat", false, kPlainWrite, ""},
      {2, "scr.dat", false, kScrambledRead, "data scrambled"}, {3, "new.dat", false, kScrambledWrite, ""},
      {4, "plain.dat", true, kPlainRead, "save plain"},      {5, "new.dat", true, kPlainWrite, ""},
      {6, "scr.dat", true, kScrambledRead, "save scrambled"},  {7, "new.dat", true, kScrambledWrite, ""},
  };
  for (const Case& c : kCases) {
    const std::int32_t h = f.files.open(c.name, c.mode);
    ASSERT_GT(h, 0) << c.mode;
    const FileRecord& r = *f.files.find(h);
    EXPECT_EQ(r.path, (c.in_save_folder ? f.save_folder() : f.data_folder()) + "\\" + c.name) << c.mode;
    EXPECT_EQ(r.mode, c.record_mode) << c.mode;
    EXPECT_EQ(r.position, 0) << c.mode;
    EXPECT_EQ(f.contents(h), c.contents) << c.mode;
  }
  // Reads of files that are not there fail; writes do not touch the disk until closed.
  for (const std::int32_t mode : {0, 2, 4, 6}) EXPECT_EQ(f.files.open("missing.dat", mode), -1) << mode;
  EXPECT_FALSE(std::filesystem::exists(f.dir / "game/new.dat"));
  EXPECT_FALSE(std::filesystem::exists(f.dir / "appdata/Pellorin/KOBU/new.dat"));
  // plain.dat exists in both folders, so only the range of the mode can refuse these. Looking at
  // the low three bits alone would let them in: -4 would become 4 and 8 would become 0, both plain
  // reads that succeed.
  for (const std::int32_t mode : {-4, -1, 8}) EXPECT_EQ(f.files.open("plain.dat", mode), -1) << mode;
  EXPECT_TRUE(f.boxes().empty());
}

TEST(ScriptFiles, AWriteFileLeavesTheOldFileUntilItIsClosed) {
  Fixture f;
  f.dir.write("game/save.dat", "old contents");
  const std::int32_t h = f.files.open("save.dat", 1);
  f.write(h, "new");
  EXPECT_EQ(read_file(f.dir / "game/save.dat"), "old contents");
  f.files.close(h);
  EXPECT_EQ(read_file(f.dir / "game/save.dat"), "new");
  EXPECT_EQ(f.files.find(h), nullptr);
  // An untouched plain write file replaces the file with an empty one.
  f.files.close(f.files.open("save.dat", 1));
  EXPECT_TRUE(std::filesystem::exists(f.dir / "game/save.dat"));
  EXPECT_EQ(read_file(f.dir / "game/save.dat"), "");
  // An untouched scrambled one leaves the header of no contents, which reads as no file.
  f.files.close(f.files.open("save.dat", 3));
  EXPECT_EQ(read_file(f.dir / "game/save.dat"), std::string(4, '\0'));
  // Empty contents fail like a missing file, without the box that garbled data brings; the check
  // on boxes below tells the two apart.
  EXPECT_EQ(f.files.open("save.dat", 2), -1);
  EXPECT_TRUE(f.boxes().empty());
}

TEST(ScriptFiles, SaveFolderFilesMakeTheirFoldersWhenOpened) {
  Fixture f;
  EXPECT_EQ(f.files.save_folder(), f.save_folder());
  EXPECT_FALSE(f.files.in_save_folder("sub\\slot1.dat"));
  const std::int32_t h = f.files.open("sub\\slot1.dat", 7);
  // Checked before the close: the folders are made by the open, although the file itself comes
  // later.
  EXPECT_TRUE(std::filesystem::is_directory(f.dir / "appdata/Pellorin/KOBU/sub"));
  EXPECT_TRUE(f.files.in_save_folder("sub"));
  f.write(h, "slot one");
  f.files.close(h);
  // The name was stored in lower case, so the lookup has to ignore case.
  EXPECT_TRUE(f.files.in_save_folder("SUB\\SLOT1.DAT"));
  const std::int32_t back = f.files.open("sub\\slot1.dat", 6);
  EXPECT_EQ(f.contents(back), "slot one");
}

TEST(ScriptFiles, HandlesAreNeverZeroOrMinusOneAndNeverComeBack) {
  Fixture f;
  f.dir.write("game/a.dat", "a");
  std::set<std::int32_t> seen;
  for (int i = 0; i < 5; ++i) {
    // Reads and writes take turns. The untouched write at i = 1 leaves a.dat empty, so the read at
    // i = 2 also shows that an empty plain file still opens.
    const std::int32_t h = f.files.open("a.dat", i % 2 == 0 ? 0 : 1);
    EXPECT_NE(h, 0);
    EXPECT_NE(h, -1);
    EXPECT_TRUE(seen.insert(h).second) << h;
    f.files.close(h);
    // A handle closed once names nothing, also when closed again.
    EXPECT_EQ(f.files.find(h), nullptr);
    f.files.close(h);
  }
  EXPECT_EQ(f.files.open_count(), 0u);
  // -1 is what a failed open returns, so closing it unchecked must do no harm.
  f.files.close(0);
  f.files.close(-1);
  EXPECT_EQ(f.files.find(0), nullptr);
}

TEST(ScriptFiles, APathLongerThanItsFieldOpensNothing) {
  Fixture f;
  // Folder, one backslash and this name come to exactly kMaxPathBytes, the longest path accepted;
  // one more byte is refused.
  const std::string room(kMaxPathBytes - f.data_folder().size() - 1, 'n');
  EXPECT_GT(f.files.open(room, 1), 0);
  EXPECT_EQ(f.files.open(room + "n", 1), -1);
}

const char* const kNotCreated =
    "ファイル『%s』のセーブに失敗しました\n\t１）ファイルが書き込み禁止属性になっている\n"
    "\t２）ドライブが書き込み禁止設定になっている（リムーバブルメディアなど）\n"
    "\t３）インストールフォルダに障害がある（ＣＤのインストーラでチェックしてください）\nといった原因が考えられます";
// Unlike kNotCreated, this text lists a full drive as the first cause.
const char* const kWriteFailed =
    "ファイル『%s』のセーブに失敗しました\n\t１）ドライブの空き容量が不足している\n"
    "\t２）ファイルが書き込み禁止属性になっている\n"
    "\t３）ドライブが書き込み禁止設定になっている（リムーバブルメディアなど）\n"
    "\t４）インストールフォルダに障害がある（ＣＤのインストーラでチェックしてください）\nといった原因が考えられます";

std::string filled(const char* utf8_format, const std::string& path) {
  // Only the format is converted, because the path is already in the engine's encoding. Searching
  // bytes for the percent sign cannot hit half a character, as second bytes in cp932 start at
  // 0x40.
  std::string text = sjis(utf8_format);
  return text.replace(text.find("%s"), 2, path);
}

TEST(ScriptFileMessages, AFailedPlainSaveShowsItsBoxEveryTime) {
  Fixture f;
  for (int i = 0; i < 2; ++i) {
    // A missing folder under the data folder is not made, and the open succeeds regardless; the
    // failure comes with the close.
    const std::int32_t h = f.files.open("missing\\save.dat", 1);
    f.files.close(h);
  }
  ASSERT_EQ(f.boxes().size(), 2u);
  for (const auto& box : f.boxes()) {
    EXPECT_EQ(box.owner, kMainWindow);
    EXPECT_EQ(box.caption, "error on writefile");
    EXPECT_EQ(box.text, filled("ファイル『%s』のセーブに失敗しました", f.data_folder() + "\\missing\\save.dat"));
    EXPECT_EQ(box.type, platform::MB_OK);
  }
  EXPECT_EQ(f.log(), "");  // a plain box, not logged
}

TEST(ScriptFileMessages, ScrambledSaveWarningsAppearOncePerRun) {
  Fixture f;
  f.dir.write("game/save.dat", scrambled("kept"));
  f.faulty.fail_writes_after(10);
  const std::int32_t h = f.files.open("save.dat", 3);
  f.write(h, "new contents");
  f.files.close(h);
  // This save fails for another reason, yet stays silent: both scrambled warnings share the one
  // showing.
  f.files.close(f.files.open("missing\\save.dat", 3));
  f.faulty.fail_writes_after(-1);
  f.files.close(f.files.open("missing\\save.dat", 3));
  ASSERT_EQ(f.boxes().size(), 1u);
  const auto& box = f.boxes()[0];
  EXPECT_EQ(box.caption, sjis("セーブデータの保存"));
  EXPECT_EQ(box.text, filled(kWriteFailed, f.data_folder() + "\\save.dat"));
  EXPECT_EQ(box.owner, kMainWindow);
  EXPECT_EQ(box.type, platform::MB_OK | platform::MB_ICONWARNING);
  // Also logged, with the line ends of a text file.
  std::string logged = box.text;
  // Stepping by 2 passes the inserted pair; a smaller step would find the same line feed again and
  // never finish.
  for (std::size_t at = 0; (at = logged.find('\n', at)) != std::string::npos; at += 2) logged.replace(at, 1, "\r\n");
  EXPECT_NE(f.log().find(logged), std::string::npos);
  // The save that failed left the old one.
  EXPECT_EQ(f.contents(f.files.open("save.dat", 2)), "kept");
}

TEST(ScriptFileMessages, AScrambledFileThatCannotBeCreatedHasItsOwnWarning) {
  Fixture f;
  const std::int32_t h = f.files.open("missing\\save.dat", 3);
  f.write(h, "x");
  f.files.close(h);
  ASSERT_EQ(f.boxes().size(), 1u);
  EXPECT_EQ(f.boxes()[0].caption, sjis("セーブデータの保存"));
  EXPECT_EQ(f.boxes()[0].text, filled(kNotCreated, f.data_folder() + "\\missing\\save.dat"));
}

TEST(ScriptFileMessages, GarbledDataIsReportedAndOpensNothing) {
  Fixture f;
  std::string stored = scrambled("some data");
  // The whole encoding takes 270 bytes: 4 of header, 9 distances, 256 list ends and a final 0.
  // Cutting at 100 keeps the header but ends among the lists.
  stored.resize(100);
  f.dir.write("game/bad.dat", stored);
  EXPECT_EQ(f.files.open("bad.dat", 2), -1);
  ASSERT_EQ(f.boxes().size(), 1u);
  EXPECT_EQ(f.boxes()[0].caption, sjis("ゲームデータの読み込み"));
  EXPECT_EQ(f.boxes()[0].text, sjis("データが化けています"));
  EXPECT_EQ(f.boxes()[0].type, platform::MB_OK | platform::MB_ICONWARNING);
  EXPECT_EQ(f.files.open_count(), 0u);
  // Each garbled read says so.
  EXPECT_EQ(f.files.open("bad.dat", 2), -1);
  EXPECT_EQ(f.boxes().size(), 2u);
}

}  // namespace
}  // namespace kobu::data
