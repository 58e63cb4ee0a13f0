#pragma once
// `--text-log FILE`: every line of the text stream as "<game ms>\t<text>", UTF-8, written
// and flushed as it finishes, so that a run that ends abruptly keeps its log. Control
// characters inside a line are written as spaces, so that each line stays one line.
#include <string>

#include "platform/posix/line_file.h"
#include "services/text/text_stream.h"

namespace kobu::services::text {

// The line as the log writes it.
std::string text_log_line(const TextLine& line);

class TextLog : public TextLineSink {
 public:
  explicit TextLog(const std::string& disk_path) : file_(disk_path) {}
  bool is_open() const { return file_.is_open(); }
  const std::string& error() const { return file_.error(); }
  void line_read(const TextLine& line) override { file_.write_line(text_log_line(line)); }

 private:
  platform::LineFile file_;
};

}  // namespace kobu::services::text
