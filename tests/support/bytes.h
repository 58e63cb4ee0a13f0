#pragma once
#include <initializer_list>
#include <string>

namespace kobu::testing {

// A byte string written as numbers: bytes({0x82, 0xA0}).
inline std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

}  // namespace kobu::testing
