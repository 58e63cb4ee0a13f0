/*
 * Converts archive index entries between their packed little-endian bytes and ArchiveEntry, and
 * finds and orders the member names they refer to. An entry's name_offset, once read, goes to
 * member_name_at, whose result compare_member_names can order. Nothing here allocates or keeps
 * state, and only the name lookup checks bounds.
 */
#include "data/archive_format.h"

#include <cstring>

namespace kobu::data {
namespace {

constexpr unsigned char fold(unsigned char b) {
  return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + ('a' - 'A')) : b;
}

}  // namespace

std::uint32_t read_u32_le(const std::uint8_t* bytes) {
  // Widening first keeps a top byte of 0x80 or more from being shifted into the sign bit of an
  // int. The bytes 2C 01 00 00 give 300.
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

void write_u32_le(std::uint8_t* bytes, std::uint32_t value) {
  bytes[0] = static_cast<std::uint8_t>(value);
  bytes[1] = static_cast<std::uint8_t>(value >> 8);
  bytes[2] = static_cast<std::uint8_t>(value >> 16);
  bytes[3] = static_cast<std::uint8_t>(value >> 24);
}

ArchiveEntry read_entry(const std::uint8_t* table, std::size_t index) {
  // No range check: index 2 reads bytes 40 to 59.
  const std::uint8_t* e = table + index * kEntrySize;
  ArchiveEntry entry;
  entry.name_offset = read_u32_le(e + kNameOffsetField);
  entry.data_offset = read_u32_le(e + kDataOffsetField);
  entry.stored_size = read_u32_le(e + kStoredSizeField);
  entry.unpacked_size = read_u32_le(e + kUnpackedSizeField);
  return entry;
}

void write_entry(std::uint8_t* table, std::size_t index, const ArchiveEntry& entry) {
  std::uint8_t* e = table + index * kEntrySize;
  write_u32_le(e + kNameOffsetField, entry.name_offset);
  write_u32_le(e + kDataOffsetField, entry.data_offset);
  write_u32_le(e + kStoredSizeField, entry.stored_size);
  // read_entry skips this field, so reading an entry and writing it back clears whatever it held.
  write_u32_le(e + kReservedField, 0);
  write_u32_le(e + kUnpackedSizeField, entry.unpacked_size);
}

std::optional<std::string_view> member_name_at(const std::uint8_t* names, std::size_t size, std::uint32_t offset) {
  // Also keeps size - offset below from wrapping round.
  if (offset >= size) return std::nullopt;
  const auto* start = names + offset;
  const void* end = std::memchr(start, 0, size - offset);
  if (!end) return std::nullopt;
  // The view points into names, so it lasts only as long as that buffer.
  return std::string_view(reinterpret_cast<const char*>(start),
                          static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - start));
}

int compare_member_names(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = fold(static_cast<unsigned char>(a[i]));
    const unsigned char y = fold(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // All shared bytes matched, so the shorter name goes first: "bg" before "bg1".
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace kobu::data
