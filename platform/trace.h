#pragma once
// The program's notes about how it runs a game where that differs from what the game asked
// for (a font face that is not installed and the one that stands in for it): one line each,
// UTF-8, without its line end, for whoever runs the program.
#include <string_view>

namespace kobu::platform {

class Trace {
 public:
  virtual ~Trace() = default;
  // May be called from any thread.
  virtual void note(std::string_view line) = 0;
};

}  // namespace kobu::platform
