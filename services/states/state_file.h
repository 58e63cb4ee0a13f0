#pragma once
// The save-state file: a header that says whose and what it is, then the compressed
// sections each subsystem wrote about itself.
//
//   "KOBUSTAT"        8 bytes
//   format version    u32 (kStateFormatVersion)
//   program version   text
//   game identity     u64 (game_identity: the object files and gamestr.txt)
//   taken at          7 × i32: year, month, day, hour, minute, second, millisecond
//   thumbnail         block: a PNG of the window, may be empty
//   body size         u32: the sections' bytes before compression
//   body CRC-32       u32: of those bytes
//   body              block: zlib-compressed; inside, sections: u32 tag, block
//
// Texts and blocks are a u32 length and the bytes; numbers are little-endian.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace kobu::services::states {

inline constexpr std::uint32_t kStateFormatVersion = 2;
// A section's tag: four letters read as a little-endian number.
constexpr std::uint32_t section_tag(const char (&name)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(name[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(name[3])) << 24;
}

struct StateSection {
  std::uint32_t tag = 0;
  std::vector<std::uint8_t> bytes;
};

struct StateFile {
  std::uint32_t format_version = kStateFormatVersion;
  std::string program_version;
  std::uint64_t game_identity = 0;
  platform::LocalTime taken_at;
  std::vector<std::uint8_t> thumbnail_png;
  std::vector<StateSection> sections;

  // The section with this tag, or null.
  const StateSection* find(std::uint32_t tag) const;
};

// What a reader expects of a state it is to load.
struct StateExpectation {
  std::string program_version;
  std::uint64_t game_identity = 0;
};

// The file's bytes.
std::vector<std::uint8_t> encode_state(const StateFile& state);

// Reads a state's bytes into `out`: empty when it is one this program and game can load,
// else the message that says why not (and `out` is left as it was).
std::string decode_state(std::span<const std::uint8_t> bytes, const StateExpectation& expected, StateFile& out);

// Reads only the header, up to the thumbnail (a menu of slots shows it without opening the
// body); the same messages.
std::string decode_state_header(std::span<const std::uint8_t> bytes, StateFile& out);

// Reads the header and only the first section of the body, unpacking no more of it than
// that section (a menu shows the line it keeps without the rest); `out` gets the header
// and that one section. The same messages as decode_state_header, and a damaged state
// when the body or its first section cannot be read; the body's checksum, which needs all
// of it, is not checked.
std::string decode_state_first_section(std::span<const std::uint8_t> bytes, std::size_t max_section, StateFile& out);

// The 64-bit FNV-1a hash the game identity is made of, continued from `hash`.
inline constexpr std::uint64_t kIdentitySeed = 0xCBF29CE484222325ull;
std::uint64_t identity_hash(std::uint64_t hash, std::span<const std::uint8_t> bytes);

}  // namespace kobu::services::states
