/*
 * Checks what the assembler says about wrong sources, and what the command-line tool does with
 * them. Most tests pass a text to errors_of, which also requires that no image is returned, and
 * compare the complete error text, so an extra, missing or misplaced message fails as well. The
 * remaining tests run the tool in-process with string streams, and check the exit status: 1 when a
 * source can't be read or assembled, 2 when the arguments are wrong, 0 for help.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/tools/asm_testing.h"
#include "tools/asm/command_line.h"

namespace kobu::tools::assembly {
namespace {

using testing::errors_of;

// Sources are assembled under the name "test.s", which is where the prefix of the messages comes
// from. Where a source has two lines, the mistake is on the second, so a line number stuck at 1
// would be noticed.
TEST(AsmErrors, EachMistakeIsReportedWithItsLine) {
  struct Case {
    const char* source;
    const char* error;
  };
  // Many rows sit just past a limit: 2147483648 is one more than the largest signed 32-bit
  // integer, 16777217 is 2^24 + 1, the first whole number a float can't hold, and 2048 is one past
  // the last variable id. Numbers are reported in decimal even if written in hex, so 0x100 appears
  // as 256. A real too small to be told from zero, such as 1e-50, is an error and isn't rounded to
  // zero.
  const Case kCases[] = {
      {"push 1\npusj 1", "test.s:2: unknown instruction 'pusj'\n"},
      {"push.8 256", "test.s:1: 256 does not fit in an 8-bit operand (unsigned)\n"},
      {"push.16 -1", "test.s:1: -1 does not fit in a 16-bit operand (unsigned)\n"},
      {"push.8 var 300", "test.s:1: 300 does not fit in an 8-bit operand (unsigned)\n"},
      {".var big 300\npush.8 $big", "test.s:2: $big has the id 300, which does not fit in an 8-bit operand\n"},
      {"call.8 wait", "test.s:1: 256 does not fit in an 8-bit operand (unsigned)\n"},
      {"gosub.8 0x100", "test.s:1: 256 does not fit in an 8-bit operand (unsigned)\n"},
      {"push 2147483648", "test.s:1: the integer 2147483648 does not fit in 32 bits\n"},
      {"push label 0x100000000", "test.s:1: the number 4294967296 does not fit in 32 bits\n"},
      {"push 99999999999999999999", "test.s:1: the number 99999999999999999999 is too large\n"},
      {"push 1e39", "test.s:1: the real 1e39 is beyond the range of a 32-bit float\n"},
      {"push 3.4028236e38", "test.s:1: the real 3.4028236e38 is beyond the range of a 32-bit float\n"},
      {"push 1e-50", "test.s:1: the real 1e-50 is beyond the range of a 32-bit float\n"},
      {"push nan(0x3F800000)", "test.s:1: nan(0x3F800000) is not a NaN; write the number itself\n"},
      {"push.8 1.5", "test.s:1: 'push' takes no width\n"},
      {"push.8 void", "test.s:1: 'push' takes no width\n"},
      {"op.8 +", "test.s:1: 'op' takes no width\n"},
      {"push.64 1", "test.s:1: unknown width .64 (the widths are .8, .16 and .32)\n"},
      {"push", "test.s:1: expected a value to push\n"},
      {"push 1 2", "test.s:1: unexpected '2' at the end of the line\n"},
      {"push 5x", "test.s:1: expected a value to push, found '5x'\n"},
      {"call nosuch", "test.s:1: unknown command 'nosuch'\n"},
      {"call", "test.s:1: expected a command name or number\n"},
      {"op **", "test.s:1: unknown operator '**'\n"},
      {"op 0x7F", "test.s:1: operator opcodes are 0x80 to 0xBF\n"},
      {".byte 256", "test.s:1: the number 256 does not fit in 8 bits\n"},
      {".int16 -32769", "test.s:1: the number -32769 does not fit in 16 bits\n"},
      {".float 16777217", "test.s:1: the integer 16777217 has no exact 32-bit float\n"},
      {".var x 2048", "test.s:1: variable ids are 0 to 2047\n"},
      {".var x 1\n.var x 2", "test.s:2: the variable 'x' is already declared as 1\n"},
      {".varbase 1\n.varbase 2", "test.s:2: .varbase is already set\n"},
      {"+ 1", "test.s:1: expected an instruction, found '+'\n"},
      {".include nofile", "test.s:1: expected a file name in double quotes after .include\n"},
  };
  for (const Case& c : kCases) EXPECT_EQ(errors_of(c.source), c.error) << c.source;
}

// The correct second line adds nothing to the output, but it still counts for the line numbers of
// the errors after it.
TEST(AsmErrors, EveryErrorOfAFileIsReported) {
  EXPECT_EQ(
      errors_of("bad 1\npush 1\nop **\npush nowhere"),
      "test.s:1: unknown instruction 'bad'\ntest.s:3: unknown operator '**'\ntest.s:4: undefined label 'nowhere'\n");
  EXPECT_EQ(errors_of("push a\npush b"), "test.s:1: undefined label 'a'\ntest.s:2: undefined label 'b'\n");
}

// Mistakes in the text, undefined labels and operands too narrow for their values are found
// in different passes; one run reports all of them, in line order.
TEST(AsmErrors, MistakesOfEveryKindAreReportedTogetherInLineOrder) {
  EXPECT_EQ(errors_of("push third\ncall nosuch\npush.8 300\nfirst:\npush second\nop **\nfirst:\npush.16 third\n"),
            "test.s:1: undefined label 'third'\n"
            "test.s:2: unknown command 'nosuch'\n"
            "test.s:3: 300 does not fit in an 8-bit operand (unsigned)\n"
            "test.s:5: undefined label 'second'\n"
            "test.s:6: unknown operator '**'\n"
            "test.s:7: the label 'first' is already defined at test.s:4\n"
            "test.s:8: undefined label 'third'\n");
  // A label beyond an operand's reach is reported beside a mistake in the text.
  std::string far = "push.8 end\npusj 1\n";
  // "push.8 end" takes 2 bytes, the rejected line none, and each of the 300 "push 1" lines one,
  // which puts "end" at 2 + 300 = 302, beyond the 255 an 8-bit operand can hold.
  for (int i = 0; i < 300; ++i) far += "push 1\n";
  far += "end:\n";
  EXPECT_EQ(errors_of(far),
            "test.s:1: the label 'end' is at offset 302, which does not fit in an 8-bit operand\n"
            "test.s:2: unknown instruction 'pusj'\n");
}

// A rejected line takes no effect: a `.strings` with something after it opens no new pool
// (the strings after it still have one to go to), a `.var` or `.varbase` declares nothing,
// so only the line's own error is reported.
TEST(AsmErrors, ARejectedDirectiveTakesNoEffect) {
  struct Case {
    const char* source;
    const char* errors;
  };
  // The second line of each .var and .varbase row would be reported as a repeated declaration if
  // the rejected first line had counted. In the row with two bad .strings lines, the correct one
  // between them still opens its pool for "b".
  const Case kCases[] = {
      {".strings 5\npush \"x\"", "test.s:1: unexpected '5' at the end of the line\n"},
      {"push \"a\"\n.strings x\n.strings\npush \"b\"\n.strings y",
       "test.s:2: unexpected 'x' at the end of the line\ntest.s:5: unexpected 'y' at the end of the line\n"},
      {".var x 5 junk\n.var x 6", "test.s:1: unexpected 'junk' at the end of the line\n"},
      {".varbase 5 junk\n.varbase 6", "test.s:1: unexpected 'junk' at the end of the line\n"},
  };
  for (const Case& c : kCases) EXPECT_EQ(errors_of(c.source), c.errors) << c.source;
}

TEST(AsmErrors, TheToolExitsWithStatus1AndWritesNothing) {
  kobu::testing::TempDir dir;
  const std::string source = dir.write("bad.s", "push 1\n\ncall nosuch\npush nowhere\n.include \"inc.s\"\npush away\n");
  const std::string included = dir.write("inc.s", "push there\nop **\n");
  const std::string object = dir / "bad.o";
  std::ostringstream out, err;
  EXPECT_EQ(run_kobu_asm({source, "-o", object}, out, err), 1);
  // The included file's errors come where it is included.
  EXPECT_EQ(err.str(), source + ":3: unknown command 'nosuch'\n" + source + ":4: undefined label 'nowhere'\n" +
                           included + ":1: undefined label 'there'\n" + included + ":2: unknown operator '**'\n" +
                           source + ":6: undefined label 'away'\n");
  // The object path was given with -o, so a file there would mean that output was written in spite
  // of the errors.
  EXPECT_FALSE(std::filesystem::exists(object));
}

TEST(AsmErrors, WrongCommandLines) {
  struct Case {
    std::vector<std::string> args;
    const char* first_line;
  };
  const Case kCases[] = {
      {{}, "no input file given"},
      {{"a.s", "b.s"}, "only one input file can be given"},
      {{"a.s", "-o"}, "-o needs a value"},
      {{"a.s", "--fast"}, "unknown option --fast"},
  };
  // New streams for each case keep an earlier message from being taken for the first line of a
  // later one. Only that line is compared, so whatever the tool prints after it may change freely.
  for (const Case& c : kCases) {
    std::ostringstream out, err;
    EXPECT_EQ(run_kobu_asm(c.args, out, err), 2);
    EXPECT_EQ(err.str().substr(0, err.str().find('\n')), c.first_line);
  }
  // Both runs below share these streams. The exact comparison of the error text after the second
  // run therefore also shows that --help wrote nothing to the error stream.
  std::ostringstream out, err;
  EXPECT_EQ(run_kobu_asm({"--help"}, out, err), 0);
  EXPECT_TRUE(out.str().starts_with("Usage: kobu-asm IN.s [-o OUT.o] [-I DIR]..."));
  // An input file that can't be read counts as a failed assembly, with status 1, and not as a
  // wrong command line.
  EXPECT_EQ(run_kobu_asm({"/nonexistent/x.s"}, out, err), 1);
  EXPECT_EQ(err.str(), "/nonexistent/x.s: cannot read the file\n");
}

}  // namespace
}  // namespace kobu::tools::assembly
