/*
 * Keeps the last page shown and traces a page only when it differs from that one; hiding forgets
 * it, so the same page shown again afterwards is written again.
 */
#include "platform/headless/headless_backlog_view.h"

namespace kobu::platform {

void HeadlessBacklogView::show(WindowHandle /*window*/, const BacklogPage& page) {
  if (shown_ == page) return;
  shown_ = page;
  const std::size_t last = page.first + page.lines_utf8.size();
  trace_.write("backlog", "lines " + std::to_string(page.lines_utf8.empty() ? 0 : page.first + 1) + " to " +
                              std::to_string(last) + " of " + std::to_string(page.total));
  for (const std::string& line : page.lines_utf8) trace_.write("backlog", "  " + line);
}

void HeadlessBacklogView::hide() { shown_.reset(); }

}  // namespace kobu::platform
