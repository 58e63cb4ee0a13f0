/*
 * Formats a finished line as a single log row.
 */
#include "services/text/text_log.h"

namespace kobu::services::text {

std::string text_log_line(const TextLine& line) {
  std::string out = std::to_string(line.time_ms) + '\t';
  // Without the cast, UTF-8 bytes from 0x80 up could count as negative and be blanked.
  for (const char c : line.utf8) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
  return out;
}

}  // namespace kobu::services::text
