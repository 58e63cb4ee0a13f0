/*
 * Checks that disassembling an image and assembling the text again restores the same bytes. The
 * shared check, expect_round_trip, is fed with fixture scripts, hand-written images, truncated
 * instructions and pseudo-random bytes. Other tests compare the disassembly statement by
 * statement, so that a correct but unreadable byte dump would not pass. The last test repeats the
 * trip through the command-line entry points.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/tools/asm_testing.h"
#include "tools/asm/command_line.h"
#include "tools/asm/disassembler.h"

namespace kobu::tools::assembly {
namespace {

namespace fs = std::filesystem;
using kobu::testing::read_file;
using kobu::testing::TempDir;
using testing::image;
using testing::statements;

// Uses EXPECT rather than ASSERT because it must return a value; after a failure the caller still
// compares the returned image, and both messages show the text.
std::vector<std::uint8_t> reassembled(const std::string& text, const std::string& what) {
  const AssemblyResult again = assemble_source(text, "<disassembly>");
  EXPECT_TRUE(again.ok()) << what << "\n" << again.error_text() << text;
  return again.image;
}

// Disassembling and assembling again gives the image back, byte for byte, and the decoded
// text does so on its own (the disassembler's last resort, a plain byte dump, is not used).
void expect_round_trip(const std::vector<std::uint8_t>& bytes, const std::string& what) {
  const std::string text = disassemble(bytes);
  EXPECT_EQ(reassembled(text, what), bytes) << what << "\n" << text;
  // The form with every width written out has to round-trip for any image. The WhereNeeded form is
  // not held to that here, since a reference may shrink and move its target.
  const std::string fixed = disassemble_decoded(bytes, OffsetWidths::Always);
  EXPECT_EQ(reassembled(fixed, what), bytes) << what << "\n" << fixed;
  // The public result must be one of the two decoded forms, which is what rules out the byte dump.
  EXPECT_TRUE(text == fixed || text == disassemble_decoded(bytes, OffsetWidths::WhereNeeded)) << what;
}

// Looks at the top directory without descending, and the order of the result is whatever the file
// system gives.
std::vector<fs::path> fixture_scripts() {
  std::vector<fs::path> scripts;
  for (const auto& entry : fs::directory_iterator(KOBU_TEST_SCRIPTS)) {
    if (entry.path().extension() == ".s") scripts.push_back(entry.path());
  }
  return scripts;
}

TEST(AsmRoundTrip, EveryFixtureScript) {
  const auto scripts = fixture_scripts();
  // A wrong or empty directory would otherwise let the loop below pass without testing anything.
  ASSERT_GE(scripts.size(), 3u);
  for (const fs::path& script : scripts) {
    const AssemblyResult r = assemble_file(script);
    ASSERT_TRUE(r.ok()) << r.error_text();
    ASSERT_FALSE(r.image.empty()) << script;
    expect_round_trip(r.image, script.string());
    // The build assembled the same file with kobu-asm.
    const fs::path built = fs::path(KOBU_TEST_SCRIPTS_BUILT) / script.filename().replace_extension(".o");
    // Compares the library's image with the object the build produced, so the tool and
    // assemble_file must agree.
    EXPECT_EQ(read_file(built.string()), std::string(r.image.begin(), r.image.end())) << built;
  }
}

TEST(AsmRoundTrip, FixtureCodeIsDecodedNotDumped) {
  // The opcode fixture's code runs from offset 0 to its `call end` as instructions; only the
  // deliberate data after it and the unreachable lines come back as .byte.
  const AssemblyResult r = assemble_file(fs::path(KOBU_TEST_SCRIPTS) / "opcodes.s");
  ASSERT_TRUE(r.ok()) << r.error_text();
  const auto lines = statements(disassemble(r.image));
  // Matches the whole statement. Without it the count below would have no end to stop at, so its
  // absence ends the test.
  const auto end = std::find(lines.begin(), lines.end(), "call end");
  ASSERT_NE(end, lines.end());
  EXPECT_EQ(std::count_if(lines.begin(), end, [](const std::string& l) { return l.starts_with(".byte"); }), 0);
  for (const char* expected : {"push.8 0", "push.16 4", "push nan(0x7FC00001)", "push str S_", "push.32 str S_",
                               "call.8 goto", "call bmploadbg", "call.16 goto", "gosub.32 L_", "op 0x82", "op \\",
                               ".string \"{var 7 width 2 mode 0 unused 9}{pop width -1 mode 1 unused 5}\""}) {
    // Compares prefixes, so that the offsets in generated names such as L_ and S_ may change when
    // the fixture is edited.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(expected); }))
        << expected;
  }
}

TEST(AsmRoundTrip, WhatTheDisassemblerWrites) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> lines;
  };
  // A reference becomes a label when its target starts a statement or lies in data. In the case
  // with 0x23 0x03, offset 3 falls inside the push.16 that starts at 2, so the number 3 stays. In
  // the record case the length 0x0A covers 'a', the five bytes of the variable, the pop, the brace
  // and two bytes of CP932 text, 10 in total. A length of 5 with one byte left makes no record, so
  // that target is named L_ and dumped.
  const Case kCases[] = {
      {"labels from a jump target and a subroutine",
       image({0x23, 0x05, 0xC1, 0x26, 0x06, 0xD1, 0xD2, 0xC3}),
       {"push L_0005", "ifgoto", "gosub L_0006", "L_0005:", "push 1", "L_0006:", "push 2", "return"}},
      {"widths the shortest choice would not take",
       image({0x20, 0x03, 0x10, 0x05, 0x00, 0x25, 0x22, 0x15, 0x80, 0x00, 0x27, 0x01, 0x05, 0x01, 0x00, 0x00, 0x00}),
       {"push.8 3", "push.16 5", "call.8 global", "call.16 abs", "push var 1", "call.32 goto"}},
      {"a string record and its escapes",
       image({0x22, 0x03, 0xC2, 0x0A, 0x00, 'a', 0x07, '0', '0', '1', '2', 0x09, '{', 0x82, 0xA0}),
       {"push str S_0003", "goto", "S_0003:", ".string \"a{var 12}{pop}\\{あ\""}},
      {"invalid opcodes and bytes after a goto are data",
       image({0xC2, 0x04, 0xC4, 0xFF}), {"goto", ".byte 0x04, 0xc4, 0xff"}},
      {"a truncated operand at the end", image({0xD1, 0x10, 0x01}), {"push 1", ".byte 0x10, 0x01"}},
      {"a label inside an instruction stays a number",
       image({0x23, 0x03, 0x10, 0x00, 0x01, 0xC2}), {"push label 3", "push 256", "goto"}},
      {"a label into data",
       image({0x23, 0x04, 0xC2, 0x04, 0x11, 0x12}), {"push L_0004", "goto", ".byte 0x04", "L_0004:", ".byte 0x11, 0x12"}},
      {"targets outside the image", image({0x26, 0x07, 0x22, 0x09, 0x13, 0x00, 0x01}),
       {"gosub 7", "push str 9", "push label 256"}},
      {"a record that runs past the end is no record", image({0x22, 0x02, 0x05, 0x00, 'a'}),
       {"push str L_0002", "L_0002:", ".byte 0x05, 0x00, 0x61"}},
      {"bytes that are no CP932 text", image({0x22, 0x02, 0x09, 0x00, 0x87, 0x90, 0x0D, 0x80, 0xA0, 0xFD, 0x7F, 0x08, 0x82}),
       {"push str S_0002", "S_0002:", ".string \"\\x87\\x90\\x0d\\x80\\xa0\\xfd\\x7f\\x08\\x82\""}},
      {"the empty image", image({}), {}},
  };
  for (const Case& c : kCases) {
    const std::string text = disassemble(c.bytes);
    EXPECT_EQ(statements(text), c.lines) << c.what << "\n" << text;
    // The expected statements alone do not prove that they assemble to the same bytes, so each
    // case makes the round trip as well.
    expect_round_trip(c.bytes, c.what);
  }
}

TEST(AsmRoundTrip, WidthsThatASmallerLayoutWouldAlsoHold) {
  // push.16 label 256 with its target at 256: written without a width, the assembler would
  // choose 8 bits and the target would move to 255, so the width must be written out.
  std::vector<std::uint8_t> bytes = image({0x13, 0x00, 0x01, 0xC2});
  // The filler follows a goto and is decoded as data, which puts the final push 1 exactly at
  // offset 256, the L_0100 below.
  bytes.resize(256, 0x04);
  bytes.push_back(0xD1);
  const std::string first_try = disassemble_decoded(bytes, OffsetWidths::WhereNeeded);
  ASSERT_FALSE(statements(first_try).empty());
  EXPECT_EQ(statements(first_try)[0], "push L_0100");
  // Shows that the trap is real: the shorter push gives 0x23 0xFF with the target at 255, so
  // disassemble has to fall back to written widths.
  EXPECT_NE(reassembled(first_try, "without widths"), bytes);
  const auto lines = statements(disassemble(bytes));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "push.16 L_0100");
  expect_round_trip(bytes, "a 16-bit label that 8 bits would hold after shrinking");
}

// The longest form is an opcode with a 4-byte operand, 5 bytes, so lengths 1 to 6 cover a missing
// operand, every partial one, a complete one and a byte following it.
TEST(AsmRoundTrip, EveryOpcodeWithEveryOperandCut) {
  for (int opcode = 0; opcode < 256; ++opcode) {
    for (std::size_t length = 1; length <= 6; ++length) {
      std::vector<std::uint8_t> bytes = image({opcode, 0x01, 0x00, 0x00, 0x80, 0x09});
      bytes.resize(length);
      expect_round_trip(bytes, "opcode " + std::to_string(opcode) + ", " + std::to_string(length) + " bytes");
    }
  }
}

TEST(AsmRoundTrip, ArbitraryImages) {
  // Pseudo-random bytes with a bias towards valid opcodes and small offsets, so that labels,
  // records and overlaps between them all occur.
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    // Takes bits 16 to 23, because the low bits of such a generator repeat after short periods.
    return static_cast<std::uint8_t>(state >> 16);
  };
  const std::uint8_t kCommon[] = {0x03, 0x23, 0x22, 0x12, 0x26, 0xC1, 0xC2, 0xC3, 0x20, 0x07, 0x95, 0x01, 0x08, 0x0A};
  for (int n = 0; n < 300; ++n) {
    // Lengths run from 8 to 97 bytes.
    std::vector<std::uint8_t> bytes(8 + n % 90);
    for (std::uint8_t& b : bytes) {
      const std::uint8_t r = next();
      // Half of the draws pick a common opcode or operand. Values 128 to 199 become an offset
      // inside the image, and the rest draw a fresh byte of any value.
      b = r < 128 ? kCommon[r % std::size(kCommon)] : r < 200 ? static_cast<std::uint8_t>(r % bytes.size()) : next();
    }
    expect_round_trip(bytes, "image " + std::to_string(n));
  }
}

TEST(AsmRoundTrip, TheDisassemblerTool) {
  TempDir dir;
  const std::string object = dir.write("x.o", std::string("\xD1\x23\x03\xC2", 4));
  std::ostringstream out, err;
  ASSERT_EQ(run_kobu_dis({object}, out, err), 0) << err.str();
  EXPECT_EQ(statements(out.str()), (std::vector<std::string>{"push 1", "push L_0003", "L_0003:", "goto"}));
  ASSERT_EQ(run_kobu_dis({object, "-o", dir / "x.s"}, out, err), 0) << err.str();
  ASSERT_EQ(run_kobu_asm({dir / "x.s", "-o", dir / "y.o"}, out, err), 0) << err.str();
  EXPECT_EQ(read_file(dir / "y.o"), read_file(object));
  EXPECT_EQ(run_kobu_dis({dir / "missing.o"}, out, err), 1);
  // err is shared by the runs above, so the exact match also shows that the successful ones wrote
  // nothing to it.
  EXPECT_EQ(err.str(), dir / "missing.o" + ": cannot read the file\n");
}

}  // namespace
}  // namespace kobu::tools::assembly
