#pragma once
// The scrambled file encoding. For contents of N bytes (1 <= N < 2^24) the plain stream
// is N as 4 little-endian bytes, then for each byte value v from 0 to 255 the list of the
// positions that hold v, then one 0 byte; every byte is stored XORed with the key, the
// low byte of N. A list gives each position as its distance d from the previous one (from
// -1 for the first): 1 to 254 as one byte, larger distances as m = (d - 255) / 254 + 1
// bytes 255 followed by (d - 255) % 254 + 1; a 0 byte ends the list.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kobu::data {

// The key cannot be recovered from 2^24 bytes or more.
inline constexpr std::int64_t kScrambledLimit = std::int64_t{1} << 24;

// Where the stream goes, a piece at a time; false when the piece was not all stored.
using ByteSink = std::function<bool(std::span<const std::uint8_t>)>;

// Produces the stored bytes of `contents` into a staging buffer of 2 x N bytes, handing
// them to `sink` whenever N have been collected, and the rest at the end. Empty contents
// are stored as the 4-byte header alone (the reader refuses them as it refuses any N of 0).
// False when the contents are too long for the encoding (nothing is handed over) or when
// the sink refuses a piece (nothing more is handed over).
bool write_scrambled(std::span<const std::uint8_t> contents, const ByteSink& sink);

// The whole stored form at once; empty for contents too long for the encoding.
std::vector<std::uint8_t> encode_scrambled(std::span<const std::uint8_t> contents);

enum class DecodeResult {
  Decoded,
  Empty,    // the header says 0 bytes: refused
  Garbled,  // a list names a position at or past N, or the bytes end before the last list
};

// Decodes stored bytes into `contents`; on anything but Decoded `contents` is left empty.
// Bytes after the 256th list are not read.
DecodeResult decode_scrambled(std::span<const std::uint8_t> stored, std::vector<std::uint8_t>& contents);

}  // namespace kobu::data
