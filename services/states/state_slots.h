#pragma once
// The save-state files of the save folder's "states" folder and what the menu shows of
// each: ten slots the player saves to and loads from ("slot01.state" ... "slot10.state"),
// the quick slot of F5 and F9 ("quick.state") and the automatic slots, written in turn
// ("auto1.state" ... "auto3.state").
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/state_menu_view.h"
#include "services/states/state_file.h"

namespace kobu::services::states {

inline constexpr std::size_t kMenuSlots = 10;
inline constexpr std::size_t kAutosaveSlots = 3;
// The section that holds the last line read before the state was taken (UTF-8 text).
inline constexpr std::uint32_t kLastLineTag = section_tag("LINE");

struct SlotName {
  enum class Kind { Menu, Quick, Auto };
  Kind kind = Kind::Menu;
  std::size_t number = 1;  // from 1; 1 for the quick slot
  bool operator==(const SlotName&) const = default;
};

// "slot01.state", "quick.state", "auto1.state".
std::string slot_file_name(SlotName slot);
// As the menu names it (UTF-8): "1", "クイック", "オート 1".
std::string slot_shown_name(SlotName slot);
// The menu's slots, in its order: the ten, the quick slot, the automatic ones.
std::vector<SlotName> menu_slot_names();

// The automatic slot (from 1) the next automatic state goes to, given when each one's state
// was taken (nullopt: none there, or not readable): the first empty one, else the one taken
// longest ago, the lowest number among equals.
std::size_t next_autosave_slot(std::span<const std::optional<platform::LocalTime>> taken);

// "2027/01/05 02:38": to the minute, which is what tells one state from another in a menu.
std::string shown_time(const platform::LocalTime& t);

// What the menu shows of a slot whose file holds `bytes` (nullopt: there is no file). The
// thumbnail is decoded; a state this program cannot restore for this game says why, in
// the time's place. Of the body only the last line is read: a state damaged further on is
// refused when it is loaded.
platform::StateMenuSlot describe_slot(SlotName slot, const std::optional<std::vector<std::uint8_t>>& bytes,
                                      const StateExpectation& expected);

}  // namespace kobu::services::states
