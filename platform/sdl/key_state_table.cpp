/*
 * Keeps a held bit and a toggle bit for each virtual key and answers polls from them. Key events
 * set or clear the held bit, after which the generic Shift, Control or Alt entry is worked out
 * again from its two sides. Codes outside 0 to 255 change nothing and read as neither held nor
 * toggled.
 */
#include "platform/sdl/key_state_table.h"

#include "platform/virtual_keys.h"

namespace kobu::platform::sdl {
namespace {

bool in_range(int vk) { return vk >= 0 && vk < 256; }

bool is_lock_key(int vk) { return vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL; }

struct SidePair {
  int generic, left, right;
};
constexpr SidePair kSidePairs[] = {
    {VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
    {VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
    {VK_MENU, VK_LMENU, VK_RMENU},
};

}  // namespace

void KeyStateTable::press(int virtual_key, bool repeat) {
  if (!in_range(virtual_key)) return;
  auto& entry = table_[static_cast<std::size_t>(virtual_key)];
  // The toggle bit outlives the release, which clears only the held bit: Caps Lock pressed,
  // released and pressed again is back where it began.
  if (is_lock_key(virtual_key) && !repeat) entry ^= kKeyToggledBit;
  entry |= kKeyDownBit;
  update_generic(virtual_key);
}

void KeyStateTable::release(int virtual_key) {
  if (!in_range(virtual_key)) return;
  table_[static_cast<std::size_t>(virtual_key)] &= static_cast<std::uint8_t>(~kKeyDownBit);
  // Without clearing the sides, a left Shift still marked down would make VK_SHIFT held again at
  // the next event of the right one.
  for (const auto& pair : kSidePairs) {
    if (pair.generic != virtual_key) continue;
    table_[static_cast<std::size_t>(pair.left)] &= static_cast<std::uint8_t>(~kKeyDownBit);
    table_[static_cast<std::size_t>(pair.right)] &= static_cast<std::uint8_t>(~kKeyDownBit);
  }
  update_generic(virtual_key);
}

void KeyStateTable::set_toggled(int virtual_key, bool on) {
  if (!in_range(virtual_key)) return;
  auto& entry = table_[static_cast<std::size_t>(virtual_key)];
  entry = static_cast<std::uint8_t>(on ? entry | kKeyToggledBit : entry & ~kKeyToggledBit);
}

bool KeyStateTable::held(int virtual_key) const {
  return in_range(virtual_key) && (table_[static_cast<std::size_t>(virtual_key)] & kKeyDownBit) != 0;
}

bool KeyStateTable::toggled(int virtual_key) const {
  return in_range(virtual_key) &&
         (table_[static_cast<std::size_t>(virtual_key)] & kKeyToggledBit) != 0;
}

std::int16_t KeyStateTable::key_state(int virtual_key) const {
  // A key both held and toggled gives 0x8001, negative as a 16-bit value, so a caller may test the
  // sign for "held".
  const unsigned value = (held(virtual_key) ? 0x8000u : 0u) | (toggled(virtual_key) ? 1u : 0u);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// Works only for side codes; a generic code matches no pair and keeps the bit that press or
// release gave it. Letting go of the left Shift while the right is down leaves VK_SHIFT held.
void KeyStateTable::update_generic(int virtual_key) {
  for (const auto& pair : kSidePairs) {
    if (virtual_key != pair.left && virtual_key != pair.right) continue;
    auto& generic = table_[static_cast<std::size_t>(pair.generic)];
    if (held(pair.left) || held(pair.right)) {
      generic |= kKeyDownBit;
    } else {
      generic &= static_cast<std::uint8_t>(~kKeyDownBit);
    }
  }
}

}  // namespace kobu::platform::sdl
