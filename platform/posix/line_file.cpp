/*
 * Holds one stdio stream whose null pointer marks the closed state: a failed open or the first
 * failed write leaves it null for good, with the reason in error_.
 */
#include "platform/posix/line_file.h"

#include <cerrno>
#include <cstring>

namespace kobu::platform {

LineFile::LineFile(const std::string& disk_path) : file_(std::fopen(disk_path.c_str(), "wb")) {
  if (!file_) error_ = std::strerror(errno);
}

LineFile::~LineFile() {
  if (file_) std::fclose(file_);
}

bool LineFile::write_line(std::string_view line) {
  if (!file_) return false;
  const bool written = std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fputc('\n', file_) != EOF &&
                       std::fflush(file_) == 0;
  if (!written) {
    // Read before fclose, which may change errno.
    error_ = std::strerror(errno);
    std::fclose(file_);
    file_ = nullptr;
  }
  return written;
}

}  // namespace kobu::platform
