/*
 * Runs the save tool inside the test process on temporary files: encode scrambles plain contents,
 * decode restores them and dump prints the variable records they hold. Expected files are made
 * with the data library's own record writer and scrambler, so the tool has to match the game's
 * format byte for byte. The dump text and the refusal messages are compared in full.
 */
#include "tools/save/kobu_save.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <sstream>

#include "data/scrambled_encoding.h"
#include "data/variable_record.h"
#include "platform/text/text_encoding.h"
#include "tests/support/bytes.h"
#include "tests/support/temp_dir.h"

namespace kobu::tools {
namespace {

using testing::byte_span;
using testing::string_of;

using namespace std::string_literals;
using platform::sjis;
using testing::bytes;
using testing::read_file;
using testing::TempDir;

struct Result {
  int status;
  std::string out, err;
};

// `args` begins with the command itself. Status 1 means that a file was refused, 2 that the
// command line was wrong.
Result run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = run_kobu_save(args, out, err);
  return {status, out.str(), err.str()};
}

// Gives the expected result of encode and also the input from which the damaged and the dumped
// scrambled files are made.
std::string scrambled(const std::string& s) {
  const std::vector<std::uint8_t> v = data::encode_scrambled(byte_span(s));
  return {v.begin(), v.end()};
}

// One variable of every value type, as fsave writes it, and the raw bytes of an fwrite.
data::StoredVariable every_type() {
  // The two leading numbers are D1 and D2; each element is a type, a number and string bytes.
  // Numbers are kept as 32-bit patterns, so -7 and -40 are cast and -0.25 is stored as its bits,
  // BE800000. The first string includes its closing zero byte; the last has none and holds quotes,
  // a backslash and control bytes to exercise the escaping.
  return {12, 0, {{1, static_cast<std::uint32_t>(-7), {}},
                  {2, std::bit_cast<std::uint32_t>(-0.25f), {}},
                  {3, 0, sjis("名前") + '\0'},
                  {4, 300, {}},
                  {5, 0, {}},
                  {6, 88, {}},
                  {7, 0, {}},
                  {8, static_cast<std::uint32_t>(-40), {}},
                  {0, 0, {}},
                  {9, 0, {}},
                  {-1, 0, {}},
                  {3, 0, "a\"b\\c\n\x01\xFF"s}}};
}
// The record takes 93 bytes: 4 for D1, 48 for twelve types, 20 for the five elements that store a
// number, and 4 + 5 and 4 + 8 for the lengths and bytes of the two strings. With "raw" the
// contents are 96 bytes.
std::string every_type_contents() {
  data::FileRecord r;
  EXPECT_TRUE(data::write_variable_record(r, every_type()));
  EXPECT_TRUE(data::write_bytes(r, byte_span("raw")));
  return string_of(r.contents());
}

TEST(KobuSave, EncodeAndDecodeRoundTripEveryValueType) {
  TempDir dir;
  const std::string plain = every_type_contents();
  dir.write("save.plain", plain);
  const Result encoded = run({"encode", dir / "save.plain", dir / "save.dat"});
  ASSERT_EQ(encoded.status, 0) << encoded.err;
  EXPECT_EQ(read_file(dir / "save.dat"), scrambled(plain));
  const Result decoded = run({"decode", dir / "save.dat", dir / "back.plain"});
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_EQ(decoded.out, "decoded " + std::to_string(plain.size()) + " bytes into " + (dir / "back.plain") + "\n");
  EXPECT_EQ(read_file(dir / "back.plain"), plain);
  // And the game reads the same variable back from either file.
  data::FileRecord record;
  const std::string back = read_file(dir / "back.plain");
  ASSERT_TRUE(data::assign_contents(record, byte_span(back)));
  // One record is read from the start, so the result is Complete although three raw bytes follow
  // it.
  const data::LoadedVariable loaded = data::read_variable_record(record, 32768, std::int64_t{1} << 24);
  EXPECT_EQ(loaded.result, data::RecordRead::Complete);
  data::StoredVariable expected = every_type();
  EXPECT_EQ(loaded.variable, expected);
}

TEST(KobuSave, DumpShowsEveryRecordAndElement) {
  TempDir dir;
  data::FileRecord r;
  // A negative D1 marks two dimensions and puts D2 into the file: 4 + 4 + 6 x 8 = 56 bytes, which
  // is where record 2 begins. With a positive D1, as in record 2, no D2 is stored.
  data::StoredVariable grid{-3, 2, {}};
  // Values rise in storage order, so the dump shows that the first index runs fastest: 13, the
  // fourth value, is at (0,1).
  for (int i = 0; i < 6; ++i) grid.elements.push_back({1, static_cast<std::uint32_t>(10 + i), {}});
  ASSERT_TRUE(data::write_variable_record(r, grid));
  dir.write("save.plain", string_of(r.contents()) + every_type_contents());
  const Result dumped = run({"dump", dir / "save.plain"});
  ASSERT_EQ(dumped.status, 0) << dumped.err;
  // The remainder starts at 56 + 93 = 149, hexadecimal 95, and 152 is one past its last byte. The
  // byte FF has no character to show, so the quoted text gets the replacement character EF BF BD
  // while the hexadecimal bytes keep the real value.
  EXPECT_EQ(dumped.out,
            "record 1 at byte 0: array 3 x 2 (D1 -3, D2 2), 6 elements\n"
            "  (0,0) integer 10\n"
            "  (1,0) integer 11\n"
            "  (2,0) integer 12\n"
            "  (0,1) integer 13\n"
            "  (1,1) integer 14\n"
            "  (2,1) integer 15\n"
            "record 2 at byte 56: array of 12, 12 elements\n"
            "  [0] integer -7\n"
            "  [1] real -0.25 (0xBE800000)\n"
            "  [2] string, 5 bytes: \"名前\" (96 BC 91 4F 00)\n"
            "  [3] variable 300\n"
            "  [4] reference\n"
            "  [5] label 88\n"
            "  [6] constant string\n"
            "  [7] label difference -40\n"
            "  [8] void\n"
            "  [9] reference (9)\n"
            "  [10] no value\n"
            "  [11] string, 8 bytes: \"a\\\"b\\\\c\\n\\x01\xEF\xBF\xBD\" (61 22 62 5C 63 0A 01 FF)\n"
            "bytes 149 to 152 are no variable record:\n"
            "  00000095  72 61 77\n");
  // The scrambled file shows the same.
  dir.write("save.dat", scrambled(read_file(dir / "save.plain")));
  const Result from_scrambled = run({"dump", "--scrambled", dir / "save.dat"});
  EXPECT_EQ(from_scrambled.status, 0);
  EXPECT_EQ(from_scrambled.out, dumped.out);
}

TEST(KobuSave, DumpSaysWhereTheContentsEndInsideARecord) {
  TempDir dir;
  // D1 is 2, then comes a string (type 3) said to be 10 bytes long, of which three exist. The cut
  // string is still shown and counts as the one element reached.
  dir.write("cut.plain", bytes({2, 0, 0, 0, 3, 0, 0, 0, 10, 0, 0, 0}) + "abc");
  EXPECT_EQ(run({"dump", dir / "cut.plain"}).out,
            "record 1 at byte 0: array of 2, 2 elements\n"
            "  [0] string, 3 bytes: \"abc\" (61 62 63)\n"
            "  the contents end inside this record, after 1 of 2 elements\n");
  dir.write("empty.plain", "");
  EXPECT_EQ(run({"dump", dir / "empty.plain"}).out, "end of the contents at byte 0\n");
}

TEST(KobuSave, RefusesWhatTheGameCouldNotRead) {
  TempDir dir;
  // Exactly the limit, which is the smallest size that has to be refused.
  dir.write("big.plain", std::string(static_cast<std::size_t>(data::kScrambledLimit), 'x'));
  dir.write("empty.plain", "");
  std::string garbled = scrambled("garbled");
  // Removing the last ten bytes damages the position lists, which decode has to notice instead of
  // writing wrong contents.
  garbled.resize(garbled.size() - 10);
  dir.write("garbled.dat", garbled);
  dir.write("zero.dat", std::string(300, '\0'));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case kCases[] = {
      {{"encode", dir / "big.plain", dir / "out"},
       "kobu-save: " + (dir / "big.plain") +
           " is 16777216 bytes: a scrambled file holds less than 16777216 bytes (2^24), whose low byte is its key\n"},
      {{"encode", dir / "empty.plain", dir / "out"},
       "kobu-save: " + (dir / "empty.plain") + " is empty: the game refuses a scrambled file of 0 bytes\n"},
      {{"decode", dir / "garbled.dat", dir / "out"},
       "kobu-save: " + (dir / "garbled.dat") +
           " is garbled: a position list names a position past the contents, or the file ends before the last list\n"},
      {{"dump", "--scrambled", dir / "zero.dat"},
       "kobu-save: " + (dir / "zero.dat") + " is no scrambled file with contents: its header gives 0 bytes\n"},
      {{"decode", dir / "missing", dir / "out"}, "kobu-save: cannot open " + (dir / "missing") + "\n"},
  };
  for (const Case& c : kCases) {
    const Result r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.args[0];
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
  }
  // The cases for encode and decode all name this path, so no refusal may leave an output file,
  // not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

TEST(KobuSave, AWrongCommandLineShowsTheUsage) {
  // No command, too few paths, an unknown option and a command this tool does not have.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"encode", "one"}, {"decode"}, {"dump"}, {"dump", "--plain", "x"}, {"pack", "x"}}) {
    const Result r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Usage: kobu-save"), std::string::npos);
  }
  EXPECT_EQ(run({"--help"}).status, 0);
}

}  // namespace
}  // namespace kobu::tools
