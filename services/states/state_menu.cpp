/*
 * Turns keys and clicks into moves over the list of slots and leaves at most one request behind.
 * take_key and click end in select, act or close, and a change of selection is redrawn through
 * show. Opening reads the slots afresh and takes the hold; closing gives both up. act stores its
 * request before it closes the menu, so the caller collects it with take_request afterwards.
 */
#include "services/states/state_menu.h"

#include <algorithm>

#include "platform/virtual_keys.h"

namespace kobu::services::states {

int state_menu_key(const std::optional<std::vector<platform::SettingValue>>& stored) {
  return pacing::stored_key(stored, "StateMenu", kDefaultStateMenuKey);
}

// A menu destroyed while open would leave the game held. The host's view, hold and trace must
// therefore outlive the menu.
StateMenu::~StateMenu() {
  if (open_) close();
}

bool StateMenu::take_key(int virtual_key, bool down, bool repeat) {
  if (!down) return false;
  if (!open_) {
    // Repeats do not open it, so the press that closed the menu cannot open it again while still
    // held down.
    if (virtual_key != key_ || repeat) return false;
    open();
    return true;
  }
  // Signed, so that Up on slot 0 gives -1, which select can refuse, and not a huge index.
  const auto at = static_cast<std::ptrdiff_t>(page_.selected);
  const auto rows = static_cast<std::ptrdiff_t>(kMenuRows);
  switch (virtual_key) {
    case platform::VK_UP: select(at - 1); break;
    case platform::VK_DOWN: select(at + 1); break;
    case platform::VK_LEFT: select(at - rows); break;
    case platform::VK_RIGHT: select(at + rows); break;
    case platform::VK_HOME: select(0); break;
    case platform::VK_END: select(static_cast<std::ptrdiff_t>(names_.size()) - 1); break;
    case platform::VK_RETURN:
      if (!repeat) act(false);
      break;
    case 'S':
      if (!repeat) act(true);
      break;
    default:
      // The number keys choose one of the ten slots, 0 the tenth.
      if (virtual_key >= '0' && virtual_key <= '9') {
        select(virtual_key == '0' ? 9 : virtual_key - '1');
      } else if ((virtual_key == key_ || virtual_key == platform::VK_ESCAPE) && !repeat) {
        close();
      }
      break;
  }
  // Keys that did nothing are taken as well.
  return true;
}

void StateMenu::click(platform::Point client) {
  if (!open_) return;
  const platform::StateMenuHit hit = host_.view.hit(client);
  switch (hit.kind) {
    case platform::StateMenuHit::Kind::Slot: select(static_cast<std::ptrdiff_t>(hit.slot)); break;
    case platform::StateMenuHit::Kind::Save: act(true); break;
    case platform::StateMenuHit::Kind::Load: act(false); break;
    case platform::StateMenuHit::Kind::Close: close(); break;
    case platform::StateMenuHit::Kind::Nothing: break;
  }
}

void StateMenu::open() {
  if (open_) return;
  open_ = true;
  page_.slots = host_.read_slots();
  // act uses a position in names_ as an index into page_.slots, so both must be equally long.
  page_.slots.resize(names_.size());
  // The selection outlives a closing, so the menu reopens where it was.
  page_.selected = std::min(page_.selected, names_.size() - 1);
  host_.hold.hold(pacing::Holder::StateMenu, true);
  host_.trace.write("states", "menu open");
  show();
}

void StateMenu::close() {
  if (!open_) return;
  open_ = false;
  host_.view.hide();
  host_.hold.hold(pacing::Holder::StateMenu, false);
  // The thumbnails are read again at the next opening.
  page_.slots.clear();
  host_.trace.write("states", "menu closed");
}

void StateMenu::select(std::ptrdiff_t slot) {
  if (slot < 0 || slot >= static_cast<std::ptrdiff_t>(names_.size())) return;
  page_.selected = static_cast<std::size_t>(slot);
  show();
}

void StateMenu::act(bool save) {
  // Needs an open menu, since page_.slots is empty otherwise. The reference dies when close clears
  // the slots.
  const platform::StateMenuSlot& slot = page_.slots[page_.selected];
  // The automatic slots are the runtime's; an empty or foreign state has nothing to load.
  if (save ? !slot.savable : !slot.usable) return;
  request_ = StateRequest{save, names_[page_.selected]};
  host_.trace.write("states", std::string(save ? "save to " : "load from ") + slot_file_name(request_->slot));
  close();
}

void StateMenu::show() {
  if (open_) host_.view.show(host_.window(), page_);
}

}  // namespace kobu::services::states
