#include "platform/trace/trace_log.h"

namespace kobu::platform {

void TraceLog::write(std::string_view source, std::string_view line) {
  std::string entry = "[" + std::string(source) + "] " + std::string(line);
  // Control bytes of a library's text (an escape sequence in a file name it quotes) are not
  // sent to the terminal as they are.
  for (char& c : entry)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  const std::lock_guard lock(mutex_);
  if (echo_) {
    std::fprintf(echo_, "kobu: %s\n", entry.c_str());
    std::fflush(echo_);
  }
  lines_.push_back(std::move(entry));
  if (lines_.size() > kKeptLines) lines_.pop_front();
}

std::vector<std::string> TraceLog::lines() const {
  const std::lock_guard lock(mutex_);
  return {lines_.begin(), lines_.end()};
}

}  // namespace kobu::platform
