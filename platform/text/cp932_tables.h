#pragma once
// The code page 932 tables every conversion at the boundary reads: which character each
// byte and byte pair stands for, and which code each character is written as. They come
// from the system's converter (glibc's iconv, with the NEC and IBM extensions); the web
// build, whose C library has no such converter, has the same tables built in, made from
// glibc's by the build.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kobu::platform::cp932 {

inline constexpr char32_t kNoChar = 0xFFFFFFFF;
// No CP932 code has 0xFF as lead byte, so this can never be a real code.
inline constexpr std::uint16_t kNoCode = 0xFFFF;

// 0x81-0x9F are leads 0-30, 0xE0-0xFC leads 31-59.
inline constexpr std::size_t kLeadCount = 60;
constexpr std::size_t lead_index(unsigned char lead) {
  return lead <= 0x9F ? lead - 0x81u : lead - 0xE0u + 31u;
}

struct Tables {
  std::array<char32_t, 256> single{};
  std::vector<char32_t> pair;          // kLeadCount * 256, indexed by lead_index and trail
  std::vector<std::uint16_t> encode;   // BMP code point -> CP932 code
  std::vector<std::pair<char32_t, std::uint16_t>> encode_astral;  // sorted; normally empty
};

// Asks the system's converter for every code and character; throws when it has no CP932.
Tables tables_from_iconv();
// The tables the build made from glibc's converter (the web build's only).
Tables built_in_tables();

}  // namespace kobu::platform::cp932
