#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kobu::platform {

// The double-byte (full-width) character that code page 932 gives for a single byte, as a
// 16-bit code (lead byte high): printable ASCII 0x20-0x7E and half-width katakana
// 0xA1-0xDF have one; every other byte has none (return 0).
std::uint16_t fullwidth_code(unsigned char b);

// Every single-byte character replaced by the two bytes (high, low) of its full-width
// character. A byte without one (controls, 0x7F, 0x80, 0xA0, 0xFD-0xFF) is kept as it
// is, one byte, so the text keeps its line breaks and never loses data. A double-byte
// character (lead byte plus trail byte) is already full-width and is copied unchanged;
// converting its trail byte on its own would corrupt it.
std::string to_fullwidth(std::string_view cp932);

}  // namespace kobu::platform
