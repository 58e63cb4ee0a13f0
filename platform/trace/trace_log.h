#pragma once
// The platforms' trace: the latest lines kept in memory, and each one also written to a
// stream (standard error for --verbose) when one is given.
#include <cstddef>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/trace.h"

namespace kobu::platform {

class TraceLog final : public Trace {
 public:
  // `echo`: where every line is shown as "kobu: [source] line"; null to show none.
  explicit TraceLog(std::FILE* echo = nullptr) : echo_(echo) {}

  void write(std::string_view source, std::string_view line) override;
  // The last kKeptLines lines.
  std::vector<std::string> lines() const override;

  // A library that logs in a loop cannot make the program hold more than this.
  static constexpr std::size_t kKeptLines = 256;

 private:
  std::FILE* const echo_;
  mutable std::mutex mutex_;
  std::deque<std::string> lines_;
};

}  // namespace kobu::platform
