#pragma once
// An open script file: its whole contents in memory from opening to closing. A file is
// never read or written piecemeal on disk: a read file is filled from the whole file when
// it is opened, a write file is collected here and written out in one piece when closed.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kobu::data {

// Bit 0 tells a write file from a read file.
enum FileMode : std::int32_t {
  kPlainRead = 0,
  kPlainWrite = 1,
  kScrambledRead = 2,
  kScrambledWrite = 3,
};
inline bool is_write_mode(std::int32_t mode) { return (mode & 1) != 0; }
inline bool is_scrambled_mode(std::int32_t mode) { return (mode & 2) != 0; }

// The longest contents a record holds: its sizes are signed 32-bit, and the capacity is
// the length rounded up to 4096.
inline constexpr std::int32_t kMaxFileContents = 0x7FFFF000;

struct FileRecord {
  std::int32_t capacity = 0;                // bytes allocated for data
  std::unique_ptr<std::uint8_t[]> data;     // the contents
  std::int32_t length = 0;                  // bytes of valid contents
  std::int32_t position = 0;                // offset of the next read or write
  std::string path;                         // full path (CP932), at most kMaxPathBytes
  std::int32_t mode = kPlainRead;

  std::span<const std::uint8_t> contents() const {
    return data && length > 0 ? std::span<const std::uint8_t>(data.get(), static_cast<std::size_t>(length))
                              : std::span<const std::uint8_t>();
  }
};

// Sets the length: 0 or less frees the contents; a record without contents gets exactly
// `length` bytes; otherwise the capacity becomes `length` rounded up to 4096 and, when that
// changes it, the contents move to a block of that size. False (record as it was) when the
// length is beyond kMaxFileContents or the memory cannot be had.
bool set_length(FileRecord& record, std::int64_t length);

// Replaces the contents by these bytes (as a file read whole), position 0. False (no
// contents) when they cannot be held.
bool assign_contents(FileRecord& record, std::span<const std::uint8_t> bytes);

// Writes the bytes at the position, growing the contents when they run past the end, and
// advances the position. False (nothing written) when the contents cannot grow so far.
bool write_bytes(FileRecord& record, std::span<const std::uint8_t> bytes);

// Up to `count` bytes from the position (fewer at the end, none for a count below 1); the
// position advances past them.
std::span<const std::uint8_t> read_bytes(FileRecord& record, std::int64_t count);

}  // namespace kobu::data
