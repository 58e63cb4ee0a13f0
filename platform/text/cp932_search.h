#pragma once
#include <cstddef>
#include <string_view>

#include "platform/text/text_encoding.h"

namespace kobu::platform {

// Where `part` first occurs in `text` starting on a character boundary, so that the
// trail byte of one double-byte character and the lead byte of the next never make a
// match; npos when it does not occur. An empty part is found at 0.
inline std::size_t cp932_find(std::string_view text, std::string_view part) {
  if (part.empty()) return 0;
  for (std::size_t i = 0; i + part.size() <= text.size();) {
    if (text.compare(i, part.size(), part) == 0) return i;
    i += is_cp932_lead_byte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
  }
  return std::string_view::npos;
}

}  // namespace kobu::platform
