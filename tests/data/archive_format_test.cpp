/*
 * Checks the helpers that read and write an archive's tables: name comparison, name lookup by
 * offset, and the fixed 20-byte entries. They work on plain byte buffers, so the tests build small
 * tables by hand and compare results byte for byte. An entry's name_offset is the kind of value
 * member_name_at takes, which is why offsets outside the table must give no name.
 */
#include "data/archive_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kobu::data {
namespace {

// Reduces a comparison to -1, 0 or 1, so that the tests depend on the sign of the result and not
// on its size.
int sign(int v) { return (v > 0) - (v < 0); }

TEST(CompareMemberNames, FoldsEveryAsciiLetterAndComparesUnsignedBytes) {
  struct Case {
    std::string a, b;
    int order;
  };
  const Case kCases[] = {
      {"title.ogg", "TITLE.OGG", 0},
      {"a", "b", -1},
      {"B", "a", 1},
      {"ab", "abc", -1},
      {"", "", 0},
      // '_' (0x5F) lies between 'Z' (0x5A) and 'a' (0x61): letters are compared folded.
      {"B", "_", 1},
      {"_", "b", -1},
      // Bytes are unsigned: a double-byte character sorts after every ASCII letter.
      {"\x82\xa0", "z", 1},
      // The trail byte is folded too: ア (83 41) and ヂ (83 61) are one member name.
      {"\x83\x41.txt", "\x83\x61.txt", 0},
      {"\x83\x41", "\x83\x42", -1},
      // Only A-Z fold; '@' and '[' beside them do not.
      {"@", "`", -1},
      {"[", "{", -1},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(sign(compare_member_names(c.a, c.b)), c.order) << c.a << " / " << c.b;
    // Swapping the names must turn the order round, or sorting and searching by this comparison
    // would not agree.
    EXPECT_EQ(sign(compare_member_names(c.b, c.a)), -c.order) << c.b << " / " << c.a;
  }
}

TEST(MemberNameAt, OnlyNamesEndedInsideTheTable) {
  // The length is given because the text holds NUL bytes, at offsets 5, 7 and 8. Offset 2 lands
  // inside the first name and yields its tail "ogg"; offset 8 is a NUL itself and yields an empty
  // name that counts as found. From 9 on no NUL follows, so nothing is found.
  const std::string table("a.ogg\0b\0\0cd", 11);  // "cd" has no NUL before the end
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(table.data());
  struct Case {
    std::uint32_t offset;
    bool found;
    std::string name;
  };
  const Case kCases[] = {
      {0, true, "a.ogg"}, {2, true, "ogg"}, {6, true, "b"},  {8, true, ""},
      {9, false, ""},     {10, false, ""},  {11, false, ""}, {0xFFFFFFFF, false, ""},
  };
  for (const Case& c : kCases) {
    const auto name = member_name_at(bytes, table.size(), c.offset);
    ASSERT_EQ(name.has_value(), c.found) << c.offset;
    if (name) {
      EXPECT_EQ(*name, c.name) << c.offset;
    }
  }
  EXPECT_FALSE(member_name_at(bytes, 0, 0));
}

TEST(ArchiveEntry, FiveLittleEndianFieldsWithTheReservedOneWrittenAsZero) {
  // Bytes 12 to 15 (AA BB CC DD) are the reserved field. Reading skips them, and writing the entry
  // back puts zeros there.
  const std::vector<std::uint8_t> raw = {0x01, 0x02, 0x03, 0x04, 0x10, 0x00, 0x00, 0x00, 0xFF, 0xFF,
                                         0xFF, 0xFF, 0xAA, 0xBB, 0xCC, 0xDD, 0x00, 0x00, 0x01, 0x80};
  const ArchiveEntry e = read_entry(raw.data(), 0);
  EXPECT_EQ(e.name_offset, 0x04030201u);
  EXPECT_EQ(e.data_offset, 0x10u);
  EXPECT_EQ(e.stored_size, 0xFFFFFFFFu);
  EXPECT_EQ(e.unpacked_size, 0x80010000u);

  // Filled with 0x77 so that stray writes show. Entry 1 begins at byte 20, and the 20 bytes of
  // entry 0 before it must stay as they were.
  std::vector<std::uint8_t> written(2 * kEntrySize, 0x77);
  write_entry(written.data(), 1, e);
  const std::vector<std::uint8_t> untouched(kEntrySize, 0x77);
  EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.begin() + kEntrySize), untouched);
  const std::vector<std::uint8_t> expected = {0x01, 0x02, 0x03, 0x04, 0x10, 0x00, 0x00, 0x00, 0xFF, 0xFF,
                                              0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x80};
  EXPECT_EQ(std::vector<std::uint8_t>(written.begin() + kEntrySize, written.end()), expected);
}

TEST(EntryCount, WholeEntriesOnly) {
  struct Case {
    std::size_t table_size, count;
  };
  // A partial entry at the end is not counted: 20 * 1000 + 7 bytes hold 1000 entries.
  const Case kCases[] = {{0, 0}, {19, 0}, {20, 1}, {39, 1}, {40, 2}, {20 * 1000 + 7, 1000}};
  for (const Case& c : kCases) EXPECT_EQ(entry_count(c.table_size), c.count) << c.table_size;
}

}  // namespace
}  // namespace kobu::data
