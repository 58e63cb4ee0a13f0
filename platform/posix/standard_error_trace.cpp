/*
 * Keeps each note in memory and prints it to the current stream, with one mutex guarding both.
 */
#include "platform/posix/standard_error_trace.h"

namespace kobu::platform {

void StandardErrorTrace::note(std::string_view line) {
  const std::lock_guard lock(mutex_);
  lines_.emplace_back(line);
  // The precision bounds the print, as a string_view need not end in a zero.
  if (stream_ != nullptr) std::fprintf(stream_, "kobu: %.*s\n", static_cast<int>(line.size()), line.data());
}

void StandardErrorTrace::set_stream(std::FILE* stream) {
  const std::lock_guard lock(mutex_);
  stream_ = stream;
}

std::vector<std::string> StandardErrorTrace::lines() const {
  const std::lock_guard lock(mutex_);
  return lines_;
}

}  // namespace kobu::platform
