/*
 * Makes text fit to show on one terminal line, and tells whether it holds control characters; both
 * functions share one test for those.
 */
#include "tools/common/escaped_text.h"

#include <cstdio>

namespace kobu::tools {
namespace {

bool is_control(char c) {
  // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass as below 0x20.
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

}  // namespace

std::string escaped_text(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (is_control(c)) {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", static_cast<unsigned char>(c));
      out += b;
    } else {
      out += c;
    }
  }
  return out;
}

bool has_control_characters(std::string_view utf8) {
  for (const char c : utf8)
    if (is_control(c)) return true;
  return false;
}

}  // namespace kobu::tools
