/*
 * Writes each slot of a newly shown page to the trace, say "> A: -" for a selected unfilled slot
 * A; repeating the same page writes nothing until it is hidden.
 */
#include "platform/headless/headless_state_menu_view.h"

namespace kobu::platform {

void HeadlessStateMenuView::show(WindowHandle /*window*/, const StateMenuPage& page) {
  if (shown_ == page) return;
  shown_ = page;
  for (std::size_t i = 0; i < page.slots.size(); ++i) {
    const StateMenuSlot& slot = page.slots[i];
    std::string line = (i == page.selected ? "> " : "  ") + slot.name_utf8 + ": ";
    line += slot.filled ? slot.time_utf8 + (slot.line_utf8.empty() ? "" : " " + slot.line_utf8) : "-";
    trace_.write("states", line);
  }
}

}  // namespace kobu::platform
