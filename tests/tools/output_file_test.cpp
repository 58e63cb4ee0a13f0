/*
 * Checks how the tools write their output files, by calling the two writing functions directly and
 * by running the assembler, whose error text carries the same message. Both functions answer with
 * a string: empty on success, otherwise the reason for the failure. Each test works in its own
 * TempDir and its steps build on one another, so a file or folder made by one step is what the
 * next one meets.
 */
#include "tools/common/output_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/asm/command_line.h"

namespace kobu::tools {
namespace {

using testing::read_file;
using testing::TempDir;

TEST(OutputFile, MissingFoldersAreMadeAndFailuresSayTheSystemsReason) {
  TempDir dir;
  EXPECT_EQ(write_output_file(dir / "a/b/c.bin", "bytes"), "");
  EXPECT_EQ(read_file(dir / "a/b/c.bin"), "bytes");
  EXPECT_EQ(write_output_file(dir / "a/b/c.bin", ""), "");  // written over, empty
  EXPECT_EQ(read_file(dir / "a/b/c.bin"), "");
  // A file where a folder should be.
  dir.write("plain", "x");
  EXPECT_EQ(write_output_file(dir / "plain/out.bin", "bytes"),
            "cannot make " + dir / "plain" + ": Not a directory");
  EXPECT_EQ(write_output_file(dir.path(), "bytes"), "cannot write " + dir.path() + ": Is a directory");
}

TEST(OutputFile, TheAssemblerWritesIntoAFolderItMakes) {
  TempDir dir;
  dir.write("game.s", "    call end\n");
  // Both runs share err, so the exact match at the end also shows that the successful first run
  // wrote nothing there.
  std::ostringstream out, err;
  EXPECT_EQ(assembly::run_kobu_asm({dir / "game.s", "-o", dir / "build/obj/tarnwick.o"}, out, err), 0) << err.str();
  EXPECT_FALSE(read_file(dir / "build/obj/tarnwick.o").empty());
  dir.write("build/file", "");
  EXPECT_EQ(assembly::run_kobu_asm({dir / "game.s", "-o", dir / "build/file/x.o"}, out, err), 1);
  EXPECT_EQ(err.str(), "kobu-asm: cannot make " + dir / "build/file" + ": Not a directory\n");
}

TEST(OutputFile, AReplacedFileTakesTheNameAndNeverWritesThroughALink) {
  TempDir dir;
  const std::string victim = dir.write("victim", "kept");
  std::filesystem::create_directory(dir / "out");
  std::filesystem::create_symlink(victim, dir / "out/link.bin");
  EXPECT_EQ(replace_output_file(dir / "out/link.bin", "bytes"), "");
  EXPECT_EQ(read_file(victim), "kept");
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "out/link.bin"));
  EXPECT_EQ(read_file(dir / "out/link.bin"), "bytes");
  EXPECT_EQ(replace_output_file(dir / "out/new/file.bin", "new"), "");  // folders made
  EXPECT_EQ(read_file(dir / "out/new/file.bin"), "new");
  // A folder at the name stays; nothing is left beside it.
  std::filesystem::create_directory(dir / "out/folder");
  // rfind with start 0 can only match at the front, so this is a prefix test that leaves the
  // system's reason open.
  EXPECT_EQ(replace_output_file(dir / "out/folder", "x").rfind("cannot write " + dir / "out/folder" + ": ", 0), 0u);
  std::vector<std::string> names;
  // directory_iterator gives no fixed order, hence the sort; a leftover temporary file would show
  // up as a fourth name.
  for (const auto& e : std::filesystem::directory_iterator(dir / "out")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder", "link.bin", "new"}));
}

}  // namespace
}  // namespace kobu::tools
