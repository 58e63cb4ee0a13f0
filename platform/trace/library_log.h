#pragma once
// Where the libraries' log hooks write. FFmpeg's av_log callback and ALSA's error handler
// are process-wide C functions that carry no pointer of ours, so a platform names its trace
// here while it lives: the hooks write to the newest trace named that is still there (tests
// make several platforms at once), and with none there a library's line goes where the
// library itself would have put it.
#include <string_view>

#include "platform/trace.h"

namespace kobu::platform {

class LibraryLogTarget {
 public:
  explicit LibraryLogTarget(Trace& trace);
  ~LibraryLogTarget();
  LibraryLogTarget(const LibraryLogTarget&) = delete;
  LibraryLogTarget& operator=(const LibraryLogTarget&) = delete;

  // From a hook, on any thread: false when no trace is named (the hook falls back then).
  static bool write(std::string_view source, std::string_view line);
  // Whether a trace is named now.
  static bool present();

 private:
  Trace& trace_;
};

}  // namespace kobu::platform
