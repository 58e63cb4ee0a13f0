#pragma once
// The menu of save-state slots over the game's picture: drawn by the platform over the
// window while the program keeps the game standing, each slot with its thumbnail, when it
// was taken and the last line read before.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window_system.h"

namespace kobu::platform {

// The menu shows its slots in columns of this many.
inline constexpr std::size_t kStateMenuRows = 7;

struct StateMenuSlot {
  std::string name_utf8;  // "1" ... "10", "クイック", "オート 1" ...
  bool filled = false;    // a state is there
  bool usable = false;    // and this program can restore it for this game
  std::string time_utf8;  // when it was taken, "2027/01/05 02:38"; or why it cannot be used
  std::string line_utf8;  // the last line read before it was taken
  bool savable = true;    // the player may save here (not in the automatic slots)
  int thumbnail_width = 0, thumbnail_height = 0;
  std::vector<std::uint32_t> thumbnail;  // 0xFFRRGGBB, rows top-down; empty for none
  bool operator==(const StateMenuSlot&) const = default;
};

struct StateMenuPage {
  std::vector<StateMenuSlot> slots;
  std::size_t selected = 0;
  bool operator==(const StateMenuPage&) const = default;
};

// What a pointer at a place of the menu points at.
struct StateMenuHit {
  enum class Kind { Nothing, Slot, Save, Load, Close };
  Kind kind = Kind::Nothing;
  std::size_t slot = 0;  // for Slot
  bool operator==(const StateMenuHit&) const = default;
};

class StateMenuView {
 public:
  virtual ~StateMenuView() = default;
  // Shows the page over the window's picture (again, when it changed).
  virtual void show(WindowHandle window, const StateMenuPage& page) = 0;
  virtual void hide() = 0;
  // What lies at that point of the window's client area while shown.
  virtual StateMenuHit hit(Point client) = 0;
};

}  // namespace kobu::platform
