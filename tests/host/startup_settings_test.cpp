/*
 * Tests the settings gathered before the game starts: from the command line, the game's strings
 * file, the registry, the configuration file and the DirectX version, and the configuration file's
 * writing. Each reader takes a Settings, changes what its source names and leaves the rest at the
 * values it had, so many cases check defaults as well. The sources are real files below a
 * temporary folder, read through the headless platform. Text for the game is in code page 932,
 * while notes and problems for the user are in UTF-8.
 */
#include "host/startup_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "tests/support/temp_dir.h"

namespace kobu::host {
namespace {

using platform::sjis;

// The folder must be declared before the platform, whose initialiser reads it to place the
// application data and the settings store inside it.
struct Fixture {
  testing::TempDir dir;
  platform::HeadlessPlatform platform{[this] {
    platform::PlatformOptions o;
    o.app_data_dir = dir / "appdata";
    o.config_dir = dir / "config";
    return o;
  }()};
  base::Settings settings;
  Fixture() {
    // Writing a file creates the game folder, which has to exist before it becomes the current
    // directory.
    dir.write("game/.keep", "");
    platform.files().set_current_directory(platform.files().engine_path(dir / "game").value());
  }
  // The bytes are stored as given, so a case decides its own line ends and encoding.
  void write_config(const std::string& bytes) { dir.write("appdata/Pellorin/KOBU/tarnwick.cfg", bytes); }
};

TEST(ParseCommandLine, OptionsQuotesAndFolder) {
  Fixture f;
  f.dir.write("other folder/.keep", "");
  // The folder is an engine path, as the game's own command line names it.
  const std::string folder = f.platform.files().engine_path(f.dir / "other folder").value();
  // Quotes keep a blank inside one argument, the unknown -x passes without a note, and the
  // argument that is no option becomes the current directory.
  const std::vector<std::string> notes =
      parse_command_line("-cd \"my disc.atm\" -v 100 -x -w \"" + folder + "\"", f.settings, f.platform.files());
  EXPECT_EQ(notes, std::vector<std::string>{});
  EXPECT_EQ(f.settings.cd_marker, "my disc.atm");
  EXPECT_EQ(f.settings.value_pool_size, 100);
  EXPECT_EQ(f.settings.startup_warning, 0);
  EXPECT_EQ(f.platform.files().current_directory(), folder);

  // Fresh settings show what stays when an option is not given: the warning is on and the disc
  // marker has its default name.
  base::Settings s;
  // A tab parts the option from its value just as a blank does, and reading stops at the first
  // character that is no digit.
  parse_command_line("-v\t12abc", s, f.platform.files());  // read as atoi does
  EXPECT_EQ(s.value_pool_size, 12);
  EXPECT_EQ(s.startup_warning, 1);
  EXPECT_EQ(s.cd_marker, "bgm256.atm");
}

// The number is still read as atoi reads it; standard error is told when it was none.
TEST(ParseCommandLine, AValueCountThatIsNotANumberIsReadLikeAtoiAndNamed) {
  Fixture f;
  struct Case {
    std::string text;
    std::int32_t pool;
    std::vector<std::string> notes;
  };
  // The number is stored even when a note is given, so the two are checked apart. 2147483648 is
  // 0x80000000, which as a signed 32-bit value is -2147483648. That is written as -2147483647 - 1
  // because the literal 2147483648 does not fit an int.
  const Case kCases[] = {
      {"-v 4096", 4096, {}},
      {"-v +50", 50, {}},
      {"-v -3", -3, {}},
      {"-v abc", 0, {"-v abc is not a number; the game takes it as 0 script values"}},
      {"-v 12abc", 12, {"-v 12abc is not a number; the game takes it as 12 script values"}},
      {"-v \"\"", 0, {"-v  is not a number; the game takes it as 0 script values"}},
      {"-v " + sjis("百"), 0, {"-v 百 is not a number; the game takes it as 0 script values"}},
      // The C library's atoi keeps the low 32 bits of what it read.
      {"-v 2147483648", -2147483647 - 1,
       {"-v 2147483648 is out of the range of a number; the game takes it as -2147483648 script values"}},
  };
  for (const Case& c : kCases) {
    base::Settings s;
    EXPECT_EQ(parse_command_line(c.text, s, f.platform.files()), c.notes) << c.text;
    EXPECT_EQ(s.value_pool_size, c.pool) << c.text;
  }
}

TEST(ReadGameStrings, LinesAreCutAtTheirFirstBlank) {
  struct Case {
    std::string file;
    std::string title, game, folder, disc;
  };
  // The lines are, in order, title, game, folder and disc folder. A line that is there but empty
  // gives an empty name, while a missing one keeps the default, KOBU for both folders. "My Game"
  // ends at its blank and "STORY\tx" at its tab.
  const Case kCases[] = {
      {"My Game\r\nmygame\r\n", "My", "mygame", "KOBU", "KOBU"},
      {sjis("物語 二\nstory\nSTORY\tx\nDISC\n"), sjis("物語"), "story", "STORY", "DISC"},
      {"\n\n", "", "", "KOBU", "KOBU"},
  };
  for (const Case& c : kCases) {
    Fixture f;
    f.dir.write("game/GAMESTR.TXT", c.file);
    read_game_strings(f.settings, f.platform.files());
    EXPECT_EQ(f.settings.title_name, c.title);
    EXPECT_EQ(f.settings.game_name, c.game);
    EXPECT_EQ(f.settings.folder_name, c.folder);
    EXPECT_EQ(f.settings.disc_folder_name, c.disc);
  }
  // Without the file nothing is changed, so the title keeps its default.
  Fixture missing;
  read_game_strings(missing.settings, missing.platform.files());
  EXPECT_EQ(missing.settings.title_name, "Kobu Stage Shell");
}

TEST(ReadRegistry, ValuesOfTheTitleKey) {
  Fixture f;
  // With no key stored there is no problem to report: the mode stays -1 and the data folder falls
  // back to the install folder.
  f.settings.install_folder = "install";
  EXPECT_EQ(read_registry(f.settings, f.platform.system(), f.platform.files()), "");
  EXPECT_EQ(f.settings.inst_mode, -1);
  EXPECT_EQ(f.settings.data_folder, "install");
  // Value names are matched whatever their case, 2x is read as 2, and a name the program does not
  // know is passed over.
  f.dir.write("config/registry/software/Pellorin/Kobu Stage Shell.txt", "instmode=1\nINSTPATH=/data\nMV_Mode=2x\nOther=5\n");
  EXPECT_EQ(read_registry(f.settings, f.platform.system(), f.platform.files()), "");
  EXPECT_EQ(f.settings.inst_mode, 1);
  EXPECT_EQ(f.settings.data_folder, "Z:\\data");  // a disk path, named below the disk's root
  EXPECT_EQ(f.settings.movie_mode, 2);
}

// InstPath as an installer on this system writes it, a disk path, or as an engine path. A
// disk path inside a folder the program names by a drive is named through that drive,
// whatever the folder's own disk name holds; one that cannot be named is refused by name,
// and the data folder stays the install folder.
TEST(ReadRegistry, InstPathIsNamedThroughTheDriveThatHoldsIt) {
  testing::TempDir dir;
  platform::PlatformOptions o;
  // The folder's own name holds characters that code page 932 lacks. Paths inside it can still be
  // named, because drive U: stands for the whole folder.
  o.app_data_dir = dir / "José Straße 한국 😀";
  o.config_dir = dir / "config";
  platform::HeadlessPlatform p(o);
  struct Case {
    std::string written;  // UTF-8, as in the settings store's file
    std::string data_folder;
    std::string problem;
  };
  // This folder lies outside the one that U: names, so its ß would have to appear in the name
  // itself, and the code page has none.
  const std::string elsewhere = dir / "ß/data";
  // Dots are resolved before the drive is chosen, so the path that passes through config/.. still
  // ends up on U:. Engine paths keep their drive, and a relative name is only converted to code
  // page 932.
  const Case kCases[] = {
      {dir / "José Straße 한국 😀/セーブ", sjis("U:\\セーブ"), ""},
      {dir / "José Straße 한국 😀", "U:", ""},
      {dir / "config/../José Straße 한국 😀/./save", "U:\\save", ""},
      {"C:\\save-data", "C:\\save-data", ""},
      {"セーブ", sjis("セーブ"), ""},
      {elsewhere, "install",
       "the data folder " + elsewhere + " (InstPath in the settings store) has no name in code page 932"},
      {"données", "install",
       "the data folder données (InstPath in the settings store) has no name in code page 932"},
  };
  // New settings for each case, so a data folder left by the case before cannot pass for the
  // result of this one.
  for (const Case& c : kCases) {
    dir.write("config/registry/software/Pellorin/Kobu Stage Shell.txt", "InstPath=" + c.written + "\n");
    base::Settings settings;
    settings.install_folder = "install";
    EXPECT_EQ(read_registry(settings, p.system(), p.files()), c.problem) << c.written;
    EXPECT_EQ(settings.data_folder, c.data_folder) << c.written;
  }
}

std::string config(const std::string& line1, const std::string& version, const std::string& directx,
                   const std::string& joystick, const std::string& font = "") {
  return line1 + "\r\n" + version + "...\r\n" + directx + "...\r\n" + joystick + "...\r\n0...\r\n0...\r\n1...\r\n1...\r\n0...\r\n" + font;
}

TEST(ReadConfigFile, LinesAndTheirEffects) {
  struct Case {
    std::string file;
    int inst_mode;
    int config_state, use_directx, use_direct3d, joystick, fullscreen, midi;
    std::string font;
  };
  const Case kCases[] = {
      {config("#", "004", "2", "1", sjis("ＭＳ 明朝")), -1, 1, 1, 1, 0, 1, 0, sjis("ＭＳ 明朝")},
      {config("#", "004", "1", "2"), -1, 1, 1, 0, -1, 1, 0, ""},
      {config("#", "004", "0", "0"), -1, 1, 0, 1, -1, 1, 0, ""},
      {config("#", "004", "2", "1"), 3, 1, 1, 1, 0, 1, 0, ""},  // InstMode present: line 3 ignored
      {config("#", "003", "0", "1"), -1, 0, 1, 1, 0, -1, 1, ""},  // wrong version: nothing changes
      {sjis("! 実行中です\n"), -1, 2, 1, 1, 0, -1, 1, ""},
  };
  for (const Case& c : kCases) {
    Fixture f;
    f.settings.inst_mode = c.inst_mode;
    f.write_config(c.file);
    read_config_file(f.settings, f.platform.files());
    EXPECT_EQ(f.settings.config_state, c.config_state) << c.file;
    EXPECT_EQ(f.settings.use_directx, c.use_directx) << c.file;
    EXPECT_EQ(f.settings.use_direct3d, c.use_direct3d) << c.file;
    EXPECT_EQ(f.settings.joystick_mode, c.joystick) << c.file;
    EXPECT_EQ(f.settings.configured_fullscreen, c.fullscreen) << c.file;
    EXPECT_EQ(f.settings.midi_switch, c.midi) << c.file;
    EXPECT_EQ(f.settings.font_face, c.font) << c.file;
  }
}

TEST(WriteConfigFile, TenLinesByteForByteAndReadBack) {
  Fixture f;
  // The file is written only where the save folder already exists, so the folder is made first.
  f.dir.write("appdata/Pellorin/KOBU/.keep", "");
  f.settings.use_directx = 1;
  f.settings.use_direct3d = 1;
  f.settings.joystick_mode = 0;
  f.settings.font_face = sjis("ＭＳ ゴシック");
  write_config_file(f.settings, 1, 1, f.platform.files());
  const std::string expected = sjis(
      "# 残念ですが、正常終了しました\r\n004...環境ファイルバージョン\r\n2...DirectX 使用フラグ\r\n1...ジョイスティック\r\n"
      "1...MIDIスイッチ\r\n0...PCM音源スイッチ\r\n2...DirectSoundスイッチ\r\n1...ウィンドウモード\r\n0...ＶＳＹＮＣに同期\r\n"
      "ＭＳ ゴシック");
  EXPECT_EQ(testing::read_file(f.dir / "appdata/Pellorin/KOBU/tarnwick.cfg"), expected);

  base::Settings back;
  // The default is 1, so it is cleared first. Otherwise the 1 expected below would not show that
  // the value came from the file.
  back.use_direct3d = 0;
  read_config_file(back, f.platform.files());
  EXPECT_EQ(back.config_state, 1);
  EXPECT_EQ(back.use_directx, 1);
  EXPECT_EQ(back.use_direct3d, 1);
  EXPECT_EQ(back.joystick_mode, 0);
  EXPECT_EQ(back.configured_fullscreen, 1);
  EXPECT_EQ(back.font_face, sjis("ＭＳ ゴシック"));

  // The marker takes the place of the whole file, so no settings are left in it until
  // write_config_file runs again.
  write_running_marker(f.settings, f.platform.files());
  EXPECT_EQ(testing::read_file(f.dir / "appdata/Pellorin/KOBU/tarnwick.cfg"),
            sjis("! 実行中です（実行中で無いなら、異常終了です）\n"));
}

// The configuration file is saved the way the game's own files are: a new file renamed
// over the old one. A link planted at its name is replaced, never written through.
TEST(WriteConfigFile, ALinkAtItsNameIsReplacedNotWrittenThrough) {
  Fixture f;
  const std::string victim = f.dir.write("victim.txt", "not the settings");
  f.dir.write("appdata/Pellorin/KOBU/.keep", "");
  const std::string config = f.dir / "appdata/Pellorin/KOBU/tarnwick.cfg";
  std::filesystem::create_symlink(victim, config);
  write_running_marker(f.settings, f.platform.files());
  EXPECT_EQ(testing::read_file(victim), "not the settings");
  EXPECT_FALSE(std::filesystem::is_symlink(config));
  EXPECT_EQ(testing::read_file(config), sjis("! 実行中です（実行中で無いなら、異常終了です）\n"));
  // The first write left a plain file at this name, and a link cannot be created where something
  // already is.
  std::filesystem::remove(config);
  std::filesystem::create_symlink(victim, config);
  write_config_file(f.settings, 0, 0, f.platform.files());
  EXPECT_EQ(testing::read_file(victim), "not the settings");
  EXPECT_FALSE(std::filesystem::is_symlink(config));
  // The first line is 32 bytes long: "# ", fourteen characters of two bytes each, and the line
  // end.
  EXPECT_EQ(testing::read_file(config).substr(0, 32), sjis("# 残念ですが、正常終了しました\r\n"));
  // Nothing else is left beside it.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(f.dir / "appdata/Pellorin/KOBU"))
    names.push_back(e.path().filename().string());
  // The order in which a directory is listed is not specified, so the names are sorted before they
  // are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".keep", "tarnwick.cfg"}));
}

// Neither writer may create the save folder. INVALID_FILE_ATTRIBUTES is the answer for a path that
// does not exist.
TEST(WriteConfigFile, NothingWithoutTheSaveFolder) {
  Fixture f;
  write_config_file(f.settings, 0, 0, f.platform.files());
  write_running_marker(f.settings, f.platform.files());
  EXPECT_EQ(f.platform.files().file_attributes(save_folder(f.settings, f.platform.files())), platform::INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace kobu::host

namespace kobu::host {
namespace {

TEST(CheckDirectxVersion, VersionsFromTheDisplayLayer) {
  struct Case {
    bool known;
    std::uint32_t version;
    std::string box_text;  // UTF-8; empty when no box
    std::int32_t use_directx;
  };
  // The high 16 bits are the major version and the low 16 the minor one, so 0x40007 is 4.7, the
  // lowest accepted. One below it turns DirectX off with -1. An unknown version only brings up a
  // box and leaves the switch on. The box prints the version in hexadecimal, filled with blanks to
  // eight places.
  const Case kCases[] = {
      {true, 0x40009, "", 1},
      {true, 0x40007, "", 1},
      {true, 0x40006, "DirectXが入っていない、あるいはバージョンが７未満です(   40006)\n音声など一部機能に制限が入ります", -1},
      {false, 0, "インストールが不完全なのでDirectXバージョンをチェックしません", 1},
  };
  for (const Case& c : kCases) {
    Fixture f;
    f.platform.dialogs().set_transcript(nullptr);
    f.platform.set_directx_version(c.known, c.version, 902);
    check_directx_version(f.settings, f.platform);
    EXPECT_EQ(f.settings.use_directx, c.use_directx) << c.version;
    // The version and revision are checked only for the cases that show no box.
    if (c.box_text.empty()) {
      EXPECT_TRUE(f.platform.dialogs().boxes().empty());
      EXPECT_EQ(f.settings.directx_version, c.version);
      EXPECT_EQ(f.settings.directx_revision, 902u);
    } else {
      ASSERT_EQ(f.platform.dialogs().boxes().size(), 1u);
      EXPECT_EQ(f.platform.dialogs().boxes()[0].text, sjis(c.box_text));
      EXPECT_EQ(f.platform.dialogs().boxes()[0].caption, "tarnwick");
    }
  }
}

}  // namespace
}  // namespace kobu::host
