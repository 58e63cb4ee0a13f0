/*
 * Writes small source trees into a temporary directory, assembles their main file and checks how
 * .include is resolved and reported. Most tests call assemble_file directly and compare the image,
 * the list of sources or the error text. The last one goes through run_kobu_asm and reads the
 * written files back.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/tools/asm_testing.h"
#include "tools/asm/command_line.h"

namespace kobu::tools::assembly {
namespace {

using kobu::testing::read_file;
using kobu::testing::TempDir;
using testing::image;

TEST(AsmInclude, FilesAreFoundBesideTheFileThatIncludesThem) {
  TempDir dir;
  const std::string main = dir.write("main.s", ".include \"lib/vars.s\"\npush $x\ngosub helper\n");
  dir.write("lib/vars.s", ".var x 5\n.include \"helper.s\"\n");
  dir.write("lib/helper.s", "# beside vars.s, not beside main.s\nhelper:\n    push 7\n");
  const AssemblyResult r = assemble_file(main);
  ASSERT_TRUE(r.ok()) << r.error_text();
  // The included text is assembled at the place of the .include, so helper's push 7 comes first at
  // offset 0. That is why gosub helper ends in 0x00 and $x is already known as 5.
  EXPECT_EQ(r.image, image({0x20, 0x07, 0x27, 0x05, 0x26, 0x00}));
  EXPECT_EQ(r.sources, (std::vector<std::string>{main, dir / "lib/vars.s", dir / "lib/helper.s"}));
}

TEST(AsmInclude, IncludeDirectoriesAreSearchedNext) {
  TempDir dir;
  const std::string main = dir.write("src/main.s", ".include \"shared.s\"\n");
  dir.write("first/shared.s", "push 1\n");
  dir.write("second/shared.s", "push 2\n");
  dir.write("src/shared.s", "push 3\n");
  AssemblyOptions options;
  options.include_dirs = {dir / "first", dir / "second"};
  EXPECT_EQ(assemble_file(main, options).image, image({0xD3}));  // beside main.s first
  std::filesystem::remove(dir / "src/shared.s");
  // Same options as before. With the neighbour gone, first/ wins over second/ because it is listed
  // earlier.
  EXPECT_EQ(assemble_file(main, options).image, image({0xD1}));
  options.include_dirs = {dir / "second"};
  EXPECT_EQ(assemble_file(main, options).image, image({0xD2}));
}

TEST(AsmInclude, ErrorsNameTheIncludedFileAndItsLine) {
  TempDir dir;
  const std::string main = dir.write("main.s", "push 1\n.include \"inc.s\"\n.include \"missing.s\"\n");
  dir.write("inc.s", "push 1\n\npusj 300\n");
  // Assembly goes on after the error in inc.s, so both mistakes are reported in source order, with
  // line numbers counted per file.
  EXPECT_EQ(assemble_file(main).error_text(), dir / "inc.s" + ":3: unknown instruction 'pusj'\n" + main +
                                                  ":3: cannot find the include file 'missing.s'\n");
}

TEST(AsmInclude, AFileCannotIncludeItself) {
  TempDir dir;
  const std::string main = dir.write("main.s", ".include \"a.s\"\n");
  dir.write("a.s", "push 1\n.include \"b.s\"\n");
  dir.write("b.s", "\n.include \"main.s\"\n");
  // The cycle runs main.s, a.s, b.s, main.s, and is reported once, at the .include that would
  // close it.
  EXPECT_EQ(assemble_file(main).error_text(),
            dir / "b.s" + ":2: including 'main.s' here would include it in itself\n");
}

TEST(AsmInclude, TheToolWritesTheObjectAndADependencyFile) {
  TempDir dir;
  const std::string main = dir.write("main.s", ".include \"inc.s\"\npush 5\n");
  dir.write("inc/inc.s", "push 1\n");
  std::ostringstream out, err;
  ASSERT_EQ(run_kobu_asm({main, "-I", dir / "inc", "-o", dir / "main.o", "--depfile", dir / "main.d"}, out, err), 0)
      << err.str();
  EXPECT_EQ(read_file(dir / "main.o"), std::string("\xD1\x20\x05", 3));
  // The rule names the object as target, then the sources in the order they were opened.
  EXPECT_EQ(read_file(dir / "main.d"), dir / "main.o" + ": " + main + " " + dir / "inc/inc.s" + "\n");
  // Without -o the object goes beside the source.
  ASSERT_EQ(run_kobu_asm({main, "-I" + dir / "inc"}, out, err), 0) << err.str();
  EXPECT_EQ(read_file(dir / "main.o"), std::string("\xD1\x20\x05", 3));
}

}  // namespace
}  // namespace kobu::tools::assembly
