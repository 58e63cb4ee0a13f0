#pragma once
// The menu of save-state slots, shown over the game on the runtime's own key (F7, or the
// virtual-key code in the settings store's value StateMenu of "software\Kobu\Keys"). While
// it is open the game stands and all input is the menu's: the arrow keys, Home, End and
// the number keys (1 ... 9, 0 for 10) choose a slot, Enter loads the state in it, S saves
// to it, Escape or the menu's key closes it; the mouse chooses a slot by clicking it and
// acts through the menu's buttons. Loading and saving are done by the caller between two
// passes, after the menu has closed (so that the game's own picture is what is saved).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/state_menu_view.h"
#include "platform/system_services.h"
#include "platform/trace.h"
#include "platform/window_system.h"
#include "services/pacing/game_hold.h"
#include "services/states/state_slots.h"

namespace kobu::services::states {

inline constexpr int kDefaultStateMenuKey = 0x76;  // VK_F7
// Slots in a column of the menu's grid: Left and Right move by a column.
inline constexpr std::size_t kMenuRows = platform::kStateMenuRows;

// The menu key the store names (the value StateMenu), or F7.
int state_menu_key(const std::optional<std::vector<platform::SettingValue>>& stored);

struct StateMenuHost {
  platform::StateMenuView& view;
  pacing::GameHold& hold;  // stands the game's clock still and keeps all input while open
  platform::Trace& trace;
  std::function<platform::WindowHandle()> window;                      // the game's window
  std::function<std::vector<platform::StateMenuSlot>()> read_slots;  // in menu_slot_names' order
};

// What the player chose.
struct StateRequest {
  bool save = false;  // else load
  SlotName slot;
  bool operator==(const StateRequest&) const = default;
};

class StateMenu {
 public:
  StateMenu(StateMenuHost host, int key) : host_(std::move(host)), key_(key) {}
  ~StateMenu();
  StateMenu(const StateMenu&) = delete;
  StateMenu& operator=(const StateMenu&) = delete;

  int key() const { return key_; }
  bool is_open() const { return open_; }
  // A key the runtime keeps (its own, or any while open); true when the menu took it.
  // Releases are never taken, so that whoever saw a key go down sees it come up.
  bool take_key(int virtual_key, bool down, bool repeat);
  // A left press at that point of the window's client area, while open.
  void click(platform::Point client);
  // Opens and closes the menu from outside (the caller closes it before a quick save).
  void open();
  void close();

  // The page shown while open.
  const platform::StateMenuPage& page() const { return page_; }
  // What the player chose to do, once; the menu has closed by then.
  std::optional<StateRequest> take_request() { return std::exchange(request_, std::nullopt); }

 private:
  void select(std::ptrdiff_t slot);
  void act(bool save);
  void show();

  StateMenuHost host_;
  int key_;
  bool open_ = false;
  std::vector<SlotName> names_ = menu_slot_names();
  platform::StateMenuPage page_;
  std::optional<StateRequest> request_;
};

}  // namespace kobu::services::states
