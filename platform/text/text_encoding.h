#pragma once
#include <optional>
#include <string>
#include <string_view>

// The engine keeps every string as code page 932 (Shift-JIS) bytes, exactly as the game
// data stores them; the host side of the platform (file names, window titles, logs) speaks
// UTF-8. These functions are the one place where the two meet.
//
// The conversion tables come from glibc's iconv "CP932" converter and are built once, on
// first use; every call after that is a plain table look-up and safe from any thread. If
// the C library cannot provide CP932 (gconv modules missing) the first call throws
// std::runtime_error, since no text of the game could be shown correctly without it.

namespace kobu::platform {

// Lead bytes of a double-byte character in code page 932: 0x81-0x9F and 0xE0-0xFC.
constexpr bool is_cp932_lead_byte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Bytes that may follow a lead byte: 0x40-0x7E and 0x80-0xFC.
constexpr bool is_cp932_trail_byte(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// CP932 -> UTF-8. Invalid bytes (0x80, 0xA0, 0xFD-0xFF), unmapped double-byte codes and a
// lone lead byte at the end become U+FFFD. A lead byte followed by a byte that cannot be
// a trail byte becomes U+FFFD on its own and the next byte is read afresh, so a broken
// character never swallows the newline or the ASCII after it.
std::string cp932_to_utf8(std::string_view cp932);

// UTF-8 -> CP932; std::nullopt when a character has no CP932 spelling or the UTF-8 is
// malformed (overlong forms, surrogates, truncated sequences, stray continuation bytes).
// Besides the exact inverse of cp932_to_utf8 this accepts the few one-way spellings the
// C library's converter accepts, e.g. U+00A5 YEN SIGN -> 0x5C and U+301C WAVE DASH ->
// 0x8160, so text typed with the JIS reading of those characters still converts.
std::optional<std::string> utf8_to_cp932(std::string_view utf8);

// Same, but each unrepresentable character, and each maximal ill-formed piece of UTF-8,
// becomes the single byte `replacement`.
std::string utf8_to_cp932_lossy(std::string_view utf8, char replacement = '?');

// Shorthand for message texts written in UTF-8 in the source: the CP932 bytes of the text.
inline std::string sjis(std::string_view utf8) { return utf8_to_cp932_lossy(utf8); }

// ASCII letter folding that leaves the trail byte of a double-byte character alone: used
// for case-insensitive comparison of CP932 names (e.g. file names). Returns a copy with
// A-Z of single-byte characters mapped to a-z.
std::string cp932_fold_case(std::string_view cp932);

}  // namespace kobu::platform
