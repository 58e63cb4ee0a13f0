#pragma once
// The resource archive on disk: three files side by side sharing one base name.
//   <base>.at2  the index: 20-byte entries, then a 4-byte trailer nobody reads
//   <base>.nme  the name table: NUL-terminated CP932 member names, then a 4-byte trailer
//   <base>.det  the stored (packed) data of every member, no header
// Every number is an unsigned 32-bit little-endian value. Entries are sorted by member
// name in the order of compare_member_names, because members are found by binary search.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kobu::data {

inline constexpr std::string_view kIndexExtension = ".at2";
inline constexpr std::string_view kNameTableExtension = ".nme";
inline constexpr std::string_view kDataExtension = ".det";

// Both the index and the name table end with this many bytes that carry no meaning.
inline constexpr std::size_t kTrailerSize = 4;

// One index entry: five 32-bit fields.
inline constexpr std::size_t kEntrySize = 20;
inline constexpr std::size_t kNameOffsetField = 0;     // where the name starts in the .nme
inline constexpr std::size_t kDataOffsetField = 4;     // where the stored data starts in the .det
inline constexpr std::size_t kStoredSizeField = 8;     // packed bytes in the .det
inline constexpr std::size_t kReservedField = 12;      // written as zero, never read
inline constexpr std::size_t kUnpackedSizeField = 16;  // bytes after unpacking

struct ArchiveEntry {
  std::uint32_t name_offset = 0;
  std::uint32_t data_offset = 0;
  std::uint32_t stored_size = 0;
  std::uint32_t unpacked_size = 0;
};

// Entries in an index table of `table_size` bytes (the file without its trailer); bytes
// after the last whole entry are ignored.
constexpr std::size_t entry_count(std::size_t table_size) { return table_size / kEntrySize; }

std::uint32_t read_u32_le(const std::uint8_t* bytes);
void write_u32_le(std::uint8_t* bytes, std::uint32_t value);

// Entry `index` of a table that holds at least index + 1 entries.
ArchiveEntry read_entry(const std::uint8_t* table, std::size_t index);
void write_entry(std::uint8_t* table, std::size_t index, const ArchiveEntry& entry);

// The name an entry points at inside a name table of `size` bytes (trailer excluded):
// std::nullopt when the offset lies outside the table or no NUL ends the name inside it.
std::optional<std::string_view> member_name_at(const std::uint8_t* names, std::size_t size, std::uint32_t offset);

// The member order: byte by byte as unsigned values after mapping A-Z to a-z. The mapping
// applies to every byte, the second byte of a double-byte character included, so two
// names that differ only there (0x83 0x41 and 0x83 0x61) are the same member.
// Negative, zero or positive like strcmp.
int compare_member_names(std::string_view a, std::string_view b);

// Each token of the packed stream either takes one byte and gives one, or takes two and
// gives at most six, so no stream can unpack to more than three times its size. A larger
// unpacked size in an entry is a lie, and is refused before anything is allocated.
inline constexpr std::uint64_t kMaxUnpackRatio = 3;
constexpr std::uint64_t max_unpacked_size(std::uint64_t stored_size) { return stored_size * kMaxUnpackRatio; }

}  // namespace kobu::data
