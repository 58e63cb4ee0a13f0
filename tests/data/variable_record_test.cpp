/*
 * Fixes the byte layout of a stored variable and how the loader treats damaged records.
 * write_variable_record puts the dimensions and then the elements into a FileRecord, as
 * little-endian 32-bit words and raw string bytes; read_variable_record takes them back from the
 * record's position and moves it on. A first dimension below 0 is a negated width and is followed
 * by a height; otherwise it stands alone, and 0 means a single element. Loading ends as Complete,
 * as Truncated with the elements read so far, or as Corrupt with an empty variable.
 */
#include "data/variable_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/bytes.h"

namespace kobu::data {
namespace {

using testing::bytes;
using namespace std::string_literals;

// Bounds a variable of one dimension. Two dimensions are held to kMaxElements instead: 4096 x 4096
// passes below although it is far more than 32768.
constexpr std::int32_t kPool = 32768;
constexpr std::int64_t kMaxElements = std::int64_t{1} << 24;

std::string contents_of(const FileRecord& r) { return testing::string_of(r.contents()); }

std::string record_of(const StoredVariable& v) {
  FileRecord r;
  EXPECT_TRUE(write_variable_record(r, v));
  return contents_of(r);
}

FileRecord record_holding(const std::string& contents) {
  FileRecord r;
  EXPECT_TRUE(assign_contents(r, testing::byte_span(contents)));
  return r;
}

// The payload is the bit pattern of the number: -2 becomes 0xFFFFFFFE and is stored as FE FF FF
// FF.
StoredElement integer(std::int32_t v) { return {kIntegerType, static_cast<std::uint32_t>(v), {}}; }

// Two dimension words and six elements of a type and a value each: 8 + 6 x 8 = 56.
TEST(VariableRecord, AThreeByTwoIntegerArrayIsFiftySixBytes) {
  StoredVariable v{-3, 2, {}};
  for (int i = 0; i < 6; ++i) v.elements.push_back(integer(10 + i));
  std::string expected = bytes({0xFD, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0});
  for (int i = 0; i < 6; ++i) expected += bytes({1, 0, 0, 0, 10 + i, 0, 0, 0});
  const std::string record = record_of(v);
  EXPECT_EQ(record.size(), 56u);
  EXPECT_EQ(record, expected);
}

TEST(VariableRecord, AStringAbcIsItsCountWithTheNulAndItsBytes) {
  // The s suffix keeps the NUL inside the string, so the count is 4. Made from a plain literal,
  // the string would end before it and count 3.
  const StoredVariable v{0, 0, {{kStringType, 0, "abc\0"s}}};
  EXPECT_EQ(record_of(v), bytes({0, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0x61, 0x62, 0x63, 0}));
}

TEST(VariableRecord, EveryTypeHasItsPayload) {
  struct Case {
    StoredElement element;
    std::string record;  // after D1 = 0
  };
  // Types 1, 2, 4, 6 and 8 are followed by a word, 3 by a count and bytes, and the others by
  // nothing. Some of those others carry a payload such as 77 here, to show that it is dropped. The
  // unknown type 42 is treated the same way.
  const Case kCases[] = {
      {{-1, 0, {}}, bytes({0xFF, 0xFF, 0xFF, 0xFF})},  // no value
      {{0, 0, {}}, bytes({0, 0, 0, 0})},                // void
      {integer(-2), bytes({1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF})},
      {{kRealType, 0x3FC00000, {}}, bytes({2, 0, 0, 0, 0, 0, 0xC0, 0x3F})},  // 1.5
      {{kStringType, 0, ""}, bytes({3, 0, 0, 0, 0, 0, 0, 0})},
      {{4, 12, {}}, bytes({4, 0, 0, 0, 12, 0, 0, 0})},    // variable reference
      {{5, 77, {}}, bytes({5, 0, 0, 0})},                 // alias: the type alone
      {{6, 300, {}}, bytes({6, 0, 0, 0, 0x2C, 1, 0, 0})}, // label
      {{7, 1, {}}, bytes({7, 0, 0, 0})},
      {{8, 0xFFFFFFF0, {}}, bytes({8, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF})},  // label difference
      {{9, 1, {}}, bytes({9, 0, 0, 0})},
      {{42, 1, {}}, bytes({42, 0, 0, 0})},
  };
  for (const Case& c : kCases) {
    const StoredVariable v{0, 0, {c.element}};
    EXPECT_EQ(record_of(v), bytes({0, 0, 0, 0}) + c.record) << c.element.type;
    FileRecord r = record_holding(record_of(v));
    const LoadedVariable loaded = read_variable_record(r, kPool, kMaxElements);
    EXPECT_EQ(loaded.result, RecordRead::Complete) << c.element.type;
    // Types without a payload come back with an empty one.
    StoredElement back = c.element;
    if (!has_word_payload(back.type)) back.payload = 0;
    EXPECT_EQ(loaded.variable, (StoredVariable{0, 0, {back}})) << c.element.type;
    // A record has no total length of its own, so the reader must stop exactly at its end for
    // whatever comes next.
    EXPECT_EQ(r.position, r.length);
  }
}

// The raw bytes between the records show that each read ends where the next thing begins: a takes
// 4 + 8 + 10 = 22 bytes, the raw part goes up to 25 and b up to 37.
TEST(VariableRecord, TwoRecordsReadBackInOrder) {
  const StoredVariable a{2, 0, {integer(5), {kStringType, 0, "x\0"s}}};
  const StoredVariable b{0, 0, {{kRealType, 0x40490FDB, {}}}};
  FileRecord r;
  ASSERT_TRUE(write_variable_record(r, a));
  ASSERT_TRUE(write_bytes(r, std::vector<std::uint8_t>{'r', 'a', 'w'}));
  ASSERT_TRUE(write_variable_record(r, b));
  // Writing moves the position to the end, so it has to go back before the first read.
  r.position = 0;
  EXPECT_EQ(read_variable_record(r, kPool, kMaxElements).variable, a);
  EXPECT_EQ(read_bytes(r, 3).size(), 3u);
  EXPECT_EQ(read_variable_record(r, kPool, kMaxElements).variable, b);
}

TEST(VariableRecord, MissingElementsAreWrittenWithoutAValue) {
  // The writer counts by the dimensions and not by the elements it is given: the second of two is
  // filled in as type -1.
  EXPECT_EQ(record_of({2, 0, {integer(1)}}),
            bytes({2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(VariableLoading, NeverReadsPastTheLength) {
  const StoredVariable full{-2, 2, {integer(1), {kStringType, 0, "hello\0"s}, {kNoValueType, 0, {}}, integer(4)}};
  const std::string record = record_of(full);
  // Stops one byte short of the full 42, so every cut must give Truncated.
  for (std::size_t n = 0; n < record.size(); ++n) {
    FileRecord r = record_holding(record.substr(0, n));
    const LoadedVariable loaded = read_variable_record(r, kPool, kMaxElements);
    EXPECT_EQ(loaded.result, RecordRead::Truncated) << n;
    EXPECT_LE(r.position, r.length) << n;
    const StoredVariable& v = loaded.variable;
    // The dimensions once both are there; each element before the cut as it was, a string
    // cut inside its bytes with those that are there.
    const std::pair<std::int32_t, std::int32_t> dims = n >= 8 ? std::pair(-2, 2) : std::pair(0, 0);
    // With 4 to 7 bytes the width is there but the height is not, and then neither is kept.
    EXPECT_EQ(std::pair(v.dim1, v.dim2), dims) << n;
    // Fatal, because the loop below uses the same index for full.elements.
    ASSERT_LE(v.elements.size(), full.elements.size()) << n;
    for (std::size_t i = 0; i < v.elements.size(); ++i) {
      // A cut string is compared with the beginning of the whole one: at n = 26 its count says 6,
      // but two bytes are there, so it must be "he".
      if (v.elements[i].type == kStringType)
        EXPECT_EQ(v.elements[i].bytes, full.elements[i].bytes.substr(0, v.elements[i].bytes.size())) << n;
      else
        EXPECT_EQ(v.elements[i], full.elements[i]) << n;
    }
  }
  // Where each element is kept from: the integer 16 bytes in, the string from 24 (its
  // count read), the element without a value from 34; the last integer needs all 42.
  const std::pair<std::size_t, std::size_t> kKept[] = {{15, 0}, {16, 1}, {23, 1}, {24, 2}, {30, 2}, {34, 3}, {41, 3}};
  // At 23 the string's type is there but its count lacks a byte, so the string is left out; at 24
  // it is kept with no bytes yet.
  for (const auto& [n, kept] : kKept) {
    FileRecord r = record_holding(record.substr(0, n));
    EXPECT_EQ(read_variable_record(r, kPool, kMaxElements).variable.elements.size(), kept) << n;
  }
}

TEST(VariableLoading, AStringLongerThanTheContentsTakesWhatIsThere) {
  // The count says 2147483647 with three bytes left. What is there sets the size of the string,
  // not the count.
  FileRecord r = record_holding(bytes({0, 0, 0, 0, 3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}) + "abc");
  const LoadedVariable loaded = read_variable_record(r, kPool, kMaxElements);
  EXPECT_EQ(loaded.result, RecordRead::Truncated);
  EXPECT_EQ(loaded.variable, (StoredVariable{0, 0, {{kStringType, 0, "abc"}}}));
  EXPECT_EQ(r.position, r.length);
}

TEST(VariableLoading, ANegativeStringCountEndsLoading) {
  // The count is -2. Taken as unsigned it would be huge and the string would swallow the rest, as
  // in the test above; instead no string is kept. The well-formed integer 9 behind it is not read
  // either.
  FileRecord r = record_holding(bytes({2, 0, 0, 0, 3, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 9, 0, 0, 0}));
  const LoadedVariable loaded = read_variable_record(r, kPool, kMaxElements);
  EXPECT_EQ(loaded.result, RecordRead::Truncated);
  EXPECT_EQ(loaded.variable, (StoredVariable{2, 0, {}}));
}

TEST(VariableLoading, DimensionsNoVariableCanHaveAreCorrupt) {
  struct Case {
    std::string dims;
    RecordRead result;
  };
  // Where the dimensions are allowed but no elements follow, the result is Truncated, which shows
  // that the limits let them through. The width -2^31 has no positive counterpart in 32 bits, and
  // 2^31 x 2^30 = 2^61 would wrap to 0 there and look small, so the check needs 64 bits.
  const Case kCases[] = {
      {bytes({0x01, 0x80, 0, 0}), RecordRead::Corrupt},        // 32769 > the pool of 32768
      {bytes({0x00, 0x80, 0, 0}), RecordRead::Truncated},      // 32768 is allowed (the elements are missing)
      {bytes({0xFF, 0xFF, 0xFF, 0x7F}), RecordRead::Corrupt},
      {bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), RecordRead::Corrupt},  // height -1
      {bytes({0, 0, 0, 0x80, 0, 0, 0, 0x40}), RecordRead::Corrupt},  // 2^31 x 2^30 elements
      {bytes({0x00, 0xF0, 0xFF, 0xFF, 0x01, 0x10, 0, 0}), RecordRead::Corrupt},  // 4096 x 4097 > 2^24
      {bytes({0x00, 0xF0, 0xFF, 0xFF, 0x00, 0x10, 0, 0}), RecordRead::Truncated},  // 4096 x 4096 = 2^24
      {bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}), RecordRead::Complete},  // width 1, height 0: no elements
  };
  for (const Case& c : kCases) {
    FileRecord r = record_holding(c.dims);
    const LoadedVariable loaded = read_variable_record(r, kPool, kMaxElements);
    EXPECT_EQ(loaded.result, c.result) << ::testing::PrintToString(c.dims);
    // Unlike a truncated record, a corrupt one does not even keep its dimensions.
    if (c.result == RecordRead::Corrupt) { EXPECT_EQ(loaded.variable, StoredVariable{}); }
  }
}

}  // namespace
}  // namespace kobu::data
