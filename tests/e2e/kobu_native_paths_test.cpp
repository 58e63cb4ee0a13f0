// Folders whose disk names code page 932 cannot spell (a home folder /home/josé, a game
// copied into a folder named in Korean or with an emoji): the program plays, saves and
// loads there, scripts see the save folder by a name they can use, and a path that cannot
// be named is refused by name, never shortened to a path at the disk's root.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/demo_game.h"
#include "tests/e2e/golden.h"
#include "tests/e2e/kobu_runner.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using kobu::testing::DemoFolders;
using kobu::testing::DemoRun;
using kobu::testing::read_file;
using kobu::testing::run_kobu;
using kobu::testing::shell_quoted;
using kobu::testing::TempDir;

// é and ß have no code page 932 spelling, nor have Hangul and emoji.
const std::string kUnnamable = "José Straße 한국 😀";

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

DemoFolders unnamable_folders() {
  DemoFolders folders;
  folders.game = kUnnamable + "/Spiele ß/Démo 한 😀";
  folders.disc = kUnnamable + "/Disc é ß 한 😀";
  folders.config = kUnnamable + "/.config é ß 한 😀";
  folders.appdata = kUnnamable + "/.local é ß 한 😀/share";
  return folders;
}

TEST(NativePaths, TheDemoSavesAndLoadsInFoldersCodePage932CannotName) {
  const DemoFolders folders = unnamable_folders();
  DemoRun demo(folders);
  demo.screenshot("gdi", 5000, kobu::testing::kDemoKeys);  // the answer is saved
  EXPECT_EQ(names_in(demo.save_folder()), (std::vector<std::string>{"KobuStageShellDemo.cfg", "demo.sav"}));
  EXPECT_FALSE(read_file(demo.save_file()).empty());
  EXPECT_EQ(names_in(demo.folder(folders.config)), (std::vector<std::string>{"KOBU.lock"}));
  // The next start reads the save: its title says where the story goes on.
  kobu::testing::expect_golden(demo.screenshot("gdi", 1200, ""), "demo_day_saved_gdi.png");
}

// The whole story, its movie, the MIDI file and the disc's tracks: the same sound, sample for
// sample, as from folders with plain names.
TEST(NativePaths, TheDemoSoundsTheSameFromFoldersCodePage932CannotName) {
  DemoRun plain;
  DemoRun unnamable(unnamable_folders());
  const std::string heard = unnamable.audio(9000, kobu::testing::kDemoKeys);
  EXPECT_GT(heard.size(), 1'000'000u);
  EXPECT_TRUE(heard == plain.audio(9000, kobu::testing::kDemoKeys));
}

// Writes the save folder's path (fopen -3) into the data folder, a file into the save folder,
// and reads that file back by the path and its name. The path is written with the string's
// terminating NUL.
std::string with_nul(const std::string& text) { return text + '\0'; }

std::string run_path_script(const TempDir& dir, const std::string& game, const std::string& appdata) {
  dir.write(game + "/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/save_folder_path.o"));
  const kobu::testing::KobuResult r =
      run_kobu("--headless --backend gdi --run-for 60000 --config-dir " + shell_quoted(dir / "config") +
               " --appdata " + shell_quoted(dir / appdata) + " " + shell_quoted(dir / game));
  EXPECT_EQ(r.exit_code, 0) << r.output;
  return r.output;
}

TEST(NativePaths, TheSaveFolderScriptsSeeIsTheApplicationDataDrive) {
  TempDir dir;
  const std::string game = kUnnamable + "/game", appdata = kUnnamable + "/appdata";
  EXPECT_EQ(run_path_script(dir, game, appdata), "");
  EXPECT_EQ(read_file(dir / (game + "/where.txt")), with_nul("U:\\Pellorin\\KOBU"));
  EXPECT_EQ(read_file(dir / (game + "/read-back.txt")), "probe");
  EXPECT_EQ(names_in(dir / (appdata + "/Pellorin/KOBU")), (std::vector<std::string>{"probe.txt", "tarnwick.cfg"}));
}

// The same drive wherever the folder is, also when every byte of its path converts.
TEST(NativePaths, TheSaveFolderKeepsItsDriveForAPlainFolder) {
  TempDir dir;
  EXPECT_EQ(run_path_script(dir, "game", "appdata"), "");
  EXPECT_EQ(read_file(dir / "game/where.txt"), with_nul("U:\\Pellorin\\KOBU"));
  EXPECT_EQ(read_file(dir / "game/read-back.txt"), "probe");
}

// A data folder (the settings store's InstPath) outside every folder the program names by a
// drive, whose disk name has no code page 932 spelling: the program says which path it
// cannot name and ends, writing nothing anywhere.
TEST(NativePaths, AnInstPathCodePage932CannotNameIsRefusedByName) {
  TempDir dir;
  const std::string data = dir / (kUnnamable + "/data");
  fs::create_directories(data);
  dir.write("config/registry/software/Pellorin/Kobu Stage Shell.txt", "InstPath=" + data + "\n");
  dir.write("game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/save_folder_path.o"));
  const kobu::testing::KobuResult r =
      run_kobu("--headless --backend gdi --run-for 60000 --config-dir " + shell_quoted(dir / "config") +
               " --appdata " + shell_quoted(dir / "appdata") + " " + shell_quoted(dir / "game"));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.output, "kobu: the data folder " + data + " (InstPath in the settings store) has no name in code page 932\n");
  EXPECT_EQ(names_in(data), std::vector<std::string>{});
  EXPECT_EQ(names_in(dir / "game"), std::vector<std::string>{"obj"});
}

}  // namespace
