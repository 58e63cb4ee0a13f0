#include "data/file_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "tests/support/bytes.h"

namespace kobu::data {
namespace {

using testing::byte_span;
using testing::string_of;


TEST(FileRecordGrowth, CapacitiesFollowTheGrowthRule) {
  struct Case {
    std::int64_t start;  // the length set first (0: a record without contents)
    std::int64_t length;
    std::int32_t capacity, new_length;
    bool moved;  // the contents went to a new block
  };
  const Case kCases[] = {
      {0, 10, 10, 10, true},         // without contents: exactly L bytes
      {10, 11, 4096, 11, true},      // with contents: L rounded up to 4096
      {10, 4096, 4096, 4096, true},
      {4096, 4000, 4096, 4000, false},  // the same capacity: the block stays
      {4096, 4097, 8192, 4097, true},
      {10, 0, 0, 0, true},           // 0 or less frees the contents
      {10, -5, 0, 0, true},
  };
  for (const Case& c : kCases) {
    FileRecord r;
    if (c.start > 0) {
      ASSERT_TRUE(set_length(r, c.start));
      for (std::int32_t i = 0; i < r.length; ++i) r.data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
    const std::uint8_t* before = r.data.get();
    ASSERT_TRUE(set_length(r, c.length)) << c.start << " -> " << c.length;
    EXPECT_EQ(r.capacity, c.capacity) << c.start << " -> " << c.length;
    EXPECT_EQ(r.length, c.new_length) << c.start << " -> " << c.length;
    if (c.start > 0) { EXPECT_EQ(r.data.get() != before, c.moved) << c.start << " -> " << c.length; }
    // The old contents are kept as far as both sizes allow.
    for (std::int64_t i = 0; i < std::min(c.start, c.length); ++i)
      EXPECT_EQ(r.data[static_cast<std::size_t>(i)], static_cast<std::uint8_t>(i)) << i;
    if (c.new_length == 0) { EXPECT_EQ(r.data, nullptr); }
  }
}

TEST(FileRecordGrowth, LengthsPastTheLimitAreRefusedAndChangeNothing) {
  FileRecord r;
  ASSERT_TRUE(write_bytes(r, byte_span("abc")));
  EXPECT_FALSE(set_length(r, std::int64_t{kMaxFileContents} + 1));
  EXPECT_FALSE(set_length(r, std::int64_t{1} << 40));
  EXPECT_EQ(r.length, 3);
  EXPECT_EQ(string_of(r.contents()), "abc");
  // A write that would end past the limit writes nothing (the position stands as if that
  // much had been written before).
  r.position = kMaxFileContents - 1;
  EXPECT_FALSE(write_bytes(r, byte_span("xy")));
  EXPECT_EQ(r.length, 3);
  EXPECT_EQ(r.position, kMaxFileContents - 1);
}

TEST(FileRecordBytes, WritesGrowAtThePositionAndReadsStopAtTheEnd) {
  FileRecord r;
  ASSERT_TRUE(write_bytes(r, byte_span("hello")));
  EXPECT_EQ(r.capacity, 5);  // the first block is exactly as long
  ASSERT_TRUE(write_bytes(r, byte_span(" world")));
  EXPECT_EQ(r.capacity, 4096);
  EXPECT_EQ(r.length, 11);
  EXPECT_EQ(r.position, 11);
  // Writing inside the contents overwrites without growing.
  r.position = 0;
  ASSERT_TRUE(write_bytes(r, byte_span("J")));
  EXPECT_EQ(r.length, 11);
  EXPECT_EQ(string_of(r.contents()), "Jello world");
  // Reads and writes share the position.
  EXPECT_EQ(string_of(read_bytes(r, 4)), "ello");
  EXPECT_EQ(r.position, 5);
  EXPECT_EQ(string_of(read_bytes(r, 100)), " world");
  EXPECT_EQ(r.position, 11);
  EXPECT_TRUE(read_bytes(r, 100).empty());
  r.position = 2;
  EXPECT_TRUE(read_bytes(r, -3).empty());
  EXPECT_TRUE(read_bytes(r, 0).empty());
  EXPECT_EQ(r.position, 2);
}

TEST(FileRecordBytes, AssignedContentsStartAtPositionZero) {
  FileRecord r;
  r.position = 7;
  ASSERT_TRUE(assign_contents(r, byte_span("data")));
  EXPECT_EQ(r.capacity, 4);
  EXPECT_EQ(r.length, 4);
  EXPECT_EQ(r.position, 0);
  ASSERT_TRUE(assign_contents(r, {}));
  EXPECT_EQ(r.data, nullptr);
  EXPECT_EQ(r.length, 0);
}

}  // namespace
}  // namespace kobu::data
