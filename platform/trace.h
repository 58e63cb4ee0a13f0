#pragma once
// The trace: diagnostic lines of the platform and of the libraries under it (FFmpeg's log,
// ALSA's messages), which a player has no use for. They are kept, and shown on standard
// error only when the program runs with --verbose.
#include <string>
#include <string_view>
#include <vector>

namespace kobu::platform {

class Trace {
 public:
  virtual ~Trace() = default;
  // One line, without its line end; `source` says whose it is ("ffmpeg", "alsa"). Any
  // thread may write.
  virtual void write(std::string_view source, std::string_view line) = 0;
  // The latest lines, oldest first, as "[source] line".
  virtual std::vector<std::string> lines() const = 0;
};

}  // namespace kobu::platform
