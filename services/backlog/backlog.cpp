/*
 * Keeps the latest lines of text and shows a page of them over the game. Lines arrive through
 * line_read whether the page is open or not; keys and wheel move from_bottom_, from which page()
 * cuts the slice that show() hands to the view. open() takes the hold on the game and close()
 * gives it back, so the destructor closes a backlog left open.
 */
#include "services/backlog/backlog.h"

#include <algorithm>

#include "platform/messages.h"
#include "platform/virtual_keys.h"

namespace kobu::services::backlog {

int backlog_key(const std::optional<std::vector<platform::SettingValue>>& stored) {
  return pacing::stored_key(stored, "Backlog", kDefaultBacklogKey);
}

Backlog::~Backlog() {
  if (open_) close();
}

void Backlog::line_read(const text::TextLine& line) {
  lines_.push_back(line.utf8);
  if (lines_.size() > kBacklogLines) lines_.pop_front();
  if (!open_) return;
  // A page scrolled back stays on the lines it shows.
  if (from_bottom_ > 0) scroll(1);
  show();
}

bool Backlog::take_key(int virtual_key, bool down, bool repeat) {
  if (!down) return false;
  if (!open_) {
    if (virtual_key != key_ || repeat) return false;
    open();
    return true;
  }
  const auto page = static_cast<std::ptrdiff_t>(page_lines());
  // Home and End ask for a move by the whole count, which scroll() cuts to what is there.
  const auto all = static_cast<std::ptrdiff_t>(lines_.size());
  switch (virtual_key) {
    case platform::VK_UP: scroll(1); break;
    case platform::VK_DOWN: scroll(-1); break;
    case platform::VK_PRIOR: scroll(page); break;
    case platform::VK_NEXT: scroll(-page); break;
    case platform::VK_HOME: scroll(all); break;
    case platform::VK_END: scroll(-all); break;
    // The key that opened the backlog repeats while it is held down; counting those repeats would
    // close the page again at once.
    default:
      if ((virtual_key == key_ || virtual_key == platform::VK_ESCAPE) && !repeat) close();
      break;
  }
  return true;
}

void Backlog::wheel(int delta) {
  if (!open_) return;
  // Whole notches count: a delta of 240 is 2 notches, so 6 lines.
  scroll(static_cast<std::ptrdiff_t>(delta / platform::WHEEL_DELTA) * static_cast<std::ptrdiff_t>(kWheelLines));
}

platform::BacklogPage Backlog::page() const {
  platform::BacklogPage page;
  page.total = lines_.size();
  // With 100 lines, 10 to a page and from_bottom_ at 5, end is 95 and first is 85. Both
  // subtractions are capped, as the sizes are unsigned and would wrap below 0.
  const std::size_t end = lines_.size() - std::min(from_bottom_, lines_.size());
  page.first = end - std::min(end, page_lines());
  page.lines_utf8.assign(lines_.begin() + static_cast<std::ptrdiff_t>(page.first),
                         lines_.begin() + static_cast<std::ptrdiff_t>(end));
  return page;
}

void Backlog::open() {
  open_ = true;
  from_bottom_ = 0;
  host_.hold.hold(pacing::Holder::Backlog, true);
  host_.trace.write("backlog", "open at " + std::to_string(host_.game_ms()) + " ms of the game's time");
  show();
}

void Backlog::close() {
  open_ = false;
  host_.view.hide();
  host_.hold.hold(pacing::Holder::Backlog, false);
  host_.trace.write("backlog", "closed at " + std::to_string(host_.game_ms()) + " ms of the game's time");
}

void Backlog::scroll(std::ptrdiff_t lines) {
  // The first page is as far back as it goes.
  const std::size_t most = lines_.size() - std::min(lines_.size(), page_lines());
  const std::ptrdiff_t to = static_cast<std::ptrdiff_t>(from_bottom_) + lines;
  from_bottom_ = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(to, 0, static_cast<std::ptrdiff_t>(most)));
  show();
}

void Backlog::show() {
  if (open_) host_.view.show(host_.window(), page());
}

// At least 1, so a view that reports no room still gets a line to show.
std::size_t Backlog::page_lines() const { return std::max<std::size_t>(1, host_.view.page_lines()); }

}  // namespace kobu::services::backlog
