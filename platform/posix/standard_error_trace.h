#pragma once
// The trace on standard error: each note as a line "kobu: NOTE", and kept for tests.
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/trace.h"

namespace kobu::platform {

class StandardErrorTrace final : public Trace {
 public:
  void note(std::string_view line) override;
  // Where notes are written (standard error unless told); null writes none, keeping them.
  void set_stream(std::FILE* stream);
  // Every note so far, in order.
  std::vector<std::string> lines() const;

 private:
  mutable std::mutex mutex_;
  std::FILE* stream_ = stderr;
  std::vector<std::string> lines_;
};

}  // namespace kobu::platform
