// The line map kobu-asm writes beside an object file: each instruction's source line, the
// labels and the variable names, read back as written; the object's bytes do not change.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tests/tools/asm_testing.h"
#include "tools/asm/assembler.h"
#include "tools/asm/command_line.h"
#include "tools/asm/line_map.h"

namespace kobu::tools::assembly {
namespace {

using kobu::testing::read_file;
using kobu::testing::TempDir;

// The included file is placed between two instructions of the main one, so the map has to switch
// to source 1 and back. Comments, the .var line and the .include line itself produce no code and
// get no place.
TEST(AsmLineMap, EachInstructionHasItsLineAndLabelsAndVariablesTheirValues) {
  TempDir dir;
  const std::string main = dir.write("main.s",
                                     "# a comment\n"
                                     "    push $count\n"
                                     "    push 300\n"
                                     "again: op =\n"
                                     "    .include \"part.s\"\n"
                                     "    push again\n"
                                     "    goto\n");
  const std::string part = dir.write("part.s", ".var total 7\n    push $total\n");
  const AssemblyResult r = assemble_file(main);
  ASSERT_TRUE(r.ok()) << r.error_text();
  LineMap expected;
  expected.sources = {std::filesystem::path(main).lexically_normal().string(),
                      std::filesystem::path(part).lexically_normal().string()};
  // push $count (2 bytes), push 300 (3), op = (1), push $total (2), push again (2), goto (1)
  expected.places = {{0, 0, 2}, {2, 0, 3}, {5, 0, 4}, {6, 1, 2}, {8, 0, 6}, {10, 0, 7}};
  // Labels are held by offset and variables by id: "again" stands after 2 + 3 bytes, "count" got
  // the first free id, 0, and "total" its declared 7.
  expected.labels = {{5, "again"}};
  expected.variables = {{0, "count"}, {7, "total"}};
  EXPECT_EQ(r.line_map, expected);
  EXPECT_EQ(parse_line_map(line_map_text(r.line_map)), expected);
  // Offset 7 is the second byte of "push $total", which starts at 6; any byte of an instruction
  // must lead to its place.
  EXPECT_EQ(r.line_map.place_of(7)->line, 2);
  EXPECT_EQ(r.line_map.place_of(7)->source, 1u);
  // A line without code lands on the next one that has some.
  EXPECT_EQ(r.line_map.first_at_or_after(0, 5)->line, 6);
  EXPECT_FALSE(r.line_map.first_at_or_after(0, 8));
}

TEST(AsmLineMap, KobuAsmWritesTheMapBesideTheObjectAndTheObjectStaysAsItWas) {
  TempDir dir;
  const std::string source = dir.write("s.s", "    push 1\n    call end\n");
  std::ostringstream out, err;
  ASSERT_EQ(run_kobu_asm({source, "-o", dir / "s.o"}, out, err), 0) << err.str();
  const AssemblyResult r = assemble_file(source);
  EXPECT_EQ(read_file(dir / "s.o"), std::string(r.image.begin(), r.image.end()));
  // The map takes the object's name with ".map" added. An "at" record holds offset, source index
  // and line: "push 1" is one byte long, so the second instruction is at offset 1.
  EXPECT_EQ(read_file(dir / "s.o.map"), "kobu line map 1\nsource 0 " + std::filesystem::path(source).lexically_normal().string() +
                                           "\nat 0 0 1\nat 1 0 2\n");
}

// The header line decides whether a text is a map at all: an empty text or another number after
// "map" gives no result. After a good header, a bad record is dropped alone and reading goes on.
TEST(AsmLineMap, TextsThatAreNoMapOrHoldBadRecordsAreReadAsFarAsTheyGo) {
  EXPECT_FALSE(parse_line_map(""));
  EXPECT_FALSE(parse_line_map("kobu line map 2\n"));
  // Dropped here are a source whose index isn't the next one (5 after 0), an offset that goes back
  // from 4 to 2, a place in the unlisted source 3, an offset that is no number, and an unknown
  // kind of record. The label after them is still read.
  const std::optional<LineMap> m = parse_line_map(
      "kobu line map 1\nsource 0 /a.s\nsource 5 /skipped.s\nat 4 0 1\nat 2 0 9\nat 6 3 1\nat x 0 1\nlabel 4 top\nfuture 1\n");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->sources, std::vector<std::string>{"/a.s"});
  EXPECT_EQ(m->places, (std::vector<LineMap::Place>{{4, 0, 1}}));
  EXPECT_EQ(m->labels, (std::vector<LineMap::Name>{{4, "top"}}));
  // The first place begins at offset 4, so nothing covers offset 3.
  EXPECT_EQ(m->place_of(3), nullptr);
}

}  // namespace
}  // namespace kobu::tools::assembly
