#pragma once
// The display's messages are CP932 texts with printf conversions in them; CP932 bytes never
// contain '%', so they format as they are.
#include <cstdio>
#include <string>

namespace kobu::screen {

template <typename... Args>
std::string format_text(const std::string& format_cp932, Args... args) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format_cp932.c_str(), args...);
  return buffer;
}

}  // namespace kobu::screen
