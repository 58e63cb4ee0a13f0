#pragma once
// The backlog's picture over the game's: a page of the lines read so far, drawn by the
// platform over the window while the program keeps the game standing.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/window_system.h"

namespace kobu::platform {

struct BacklogPage {
  std::vector<std::string> lines_utf8;  // oldest first; the last is shown at the bottom
  std::size_t first = 0;                // the number of lines kept before lines_utf8[0]
  std::size_t total = 0;                // lines kept in all
  bool operator==(const BacklogPage&) const = default;
};

class BacklogView {
 public:
  virtual ~BacklogView() = default;
  // How many lines one page shows.
  virtual std::size_t page_lines() = 0;
  // Shows the page over the window's picture (again, when it changed).
  virtual void show(WindowHandle window, const BacklogPage& page) = 0;
  virtual void hide() = 0;
};

}  // namespace kobu::platform
