#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

namespace kobu::testing {

// A byte string written as numbers: bytes({0x82, 0xA0}).
inline std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// The bytes of a string, and the string of some bytes.
inline std::span<const std::uint8_t> byte_span(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
inline std::string string_of(std::span<const std::uint8_t> b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

}  // namespace kobu::testing
