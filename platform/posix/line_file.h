#pragma once
// A text file written a line at a time and flushed after each, so that what was written
// is on disk even if the program ends abruptly. For logs the command line names (disk
// paths, UTF-8).
#include <cstdio>
#include <string>
#include <string_view>

namespace kobu::platform {

class LineFile {
 public:
  // Creates or empties the file at `disk_path`; `error()` says why when it cannot.
  explicit LineFile(const std::string& disk_path);
  ~LineFile();
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  bool is_open() const { return file_ != nullptr; }
  const std::string& error() const { return error_; }
  // Writes `line` and a line end, then flushes; false once writing failed.
  bool write_line(std::string_view line);

 private:
  std::FILE* file_ = nullptr;
  std::string error_;
};

}  // namespace kobu::platform
