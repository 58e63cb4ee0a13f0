// Script files written by the kobu program: the data folder follows the settings store's
// InstPath, saves go to the save folder under --appdata.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/scrambled_encoding.h"
#include "tests/e2e/kobu_runner.h"
#include "tests/support/bytes.h"
#include "tests/support/temp_dir.h"

namespace {

using kobu::testing::bytes;
using kobu::testing::read_file;
using kobu::testing::run_kobu;
using kobu::testing::TempDir;

// Runs the script that writes the files from dir's Game folder and returns what the program
// printed, which the tests expect to be empty. Files a test wants in place at start-up, such as
// the settings store, must be written before this call. The exit code check is an EXPECT, so the
// output is still returned after a failure.
std::string run_game(const TempDir& dir) {
  dir.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/write_files.o"));
  const kobu::testing::KobuResult r = run_kobu("--headless --backend gdi --run-for 60000 --config-dir " +
                                               dir / "config" + " --appdata " + dir / "appdata " + dir / "Game");
  EXPECT_EQ(r.exit_code, 0);
  return r.output;
}

// ASSERT cannot be used in a function that returns a value, so a failed decode is recorded and the
// caller's comparison still runs.
std::string decoded(const std::string& stored) {
  std::vector<std::uint8_t> contents;
  EXPECT_EQ(kobu::data::decode_scrambled(kobu::testing::byte_span(stored), contents), kobu::data::DecodeResult::Decoded);
  return {contents.begin(), contents.end()};
}

// With no InstPath stored, the game folder is the data folder. 1234 is 0x04D2, so the record ends
// in D2 04 00 00, lowest byte first.
TEST(KobuFiles, DataFilesGoToTheInstallFolderSavesToTheSaveFolder) {
  TempDir dir;
  EXPECT_EQ(run_game(dir), "");
  EXPECT_EQ(read_file(dir / "Game/notes.txt"), "hello");
  // 1234 as the record of a scalar integer.
  EXPECT_EQ(decoded(read_file(dir / "appdata/Pellorin/KOBU/progress.dat")),
            bytes({0, 0, 0, 0, 1, 0, 0, 0, 0xD2, 0x04, 0, 0}));
}

TEST(KobuFiles, TheSettingsStoresInstPathIsTheDataFolder) {
  TempDir dir;
  dir.write("data/.keep", "");
  // One InstPath=value line, in a text file whose path follows the settings key.
  dir.write("config/registry/software/Pellorin/Kobu Stage Shell.txt", "InstPath=" + dir / "data" + "\n");
  EXPECT_EQ(run_game(dir), "");
  EXPECT_EQ(read_file(dir / "data/notes.txt"), "hello");
  // Shows the file moved, not that it was written in both folders.
  EXPECT_FALSE(std::filesystem::exists(dir / "Game/notes.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir / "appdata/Pellorin/KOBU/progress.dat"));
}

}  // namespace
