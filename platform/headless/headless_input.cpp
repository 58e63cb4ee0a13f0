/*
 * Answers key and joystick queries from stored state instead of devices. set_key() is where key
 * entries change after construction, and it keeps the held bit, the toggle bit and the generic
 * modifier entries in step.
 */
#include "platform/headless/headless_input.h"

#include "platform/virtual_keys.h"

namespace kobu::platform {

std::int16_t HeadlessInput::key_state(int virtual_key) {
  if (virtual_key < 0 || virtual_key > 255) return 0;
  const std::uint8_t entry = keys_[static_cast<std::size_t>(virtual_key)];
  // Bit 15 makes the result negative while the key is held, which callers test with < 0. Held and
  // toggled together give 0xFF81.
  std::uint16_t state = (entry & kKeyDownBit) ? 0xFF80 : 0;
  if (entry & kKeyToggledBit) state |= 1;
  return static_cast<std::int16_t>(state);
}

void HeadlessInput::send_key_up(int virtual_key) {
  if (virtual_key >= 0 && virtual_key <= 255) set_key(virtual_key, false);
}

bool HeadlessInput::joystick_basic(int id, JoystickState& state) {
  // Only id 0 answers, although joystick_count() reports 2 once one is connected.
  if (!joystick_connected_ || id != 0) return false;
  // Fields other than the three axes and the buttons stay at their defaults; joystick_extended()
  // hands over the whole state.
  state = JoystickState{};
  state.x = joystick_.x;
  state.y = joystick_.y;
  state.z = joystick_.z;
  state.buttons = joystick_.buttons;
  return true;
}

bool HeadlessInput::joystick_extended(int id, JoystickState& state) {
  if (!joystick_connected_ || id != 0) return false;
  state = joystick_;
  return true;
}

void HeadlessInput::set_key(int virtual_key, bool down) {
  if (virtual_key < 0 || virtual_key > 255) return;
  std::uint8_t& entry = keys_[static_cast<std::size_t>(virtual_key)];
  const bool toggles = virtual_key == VK_CAPITAL || virtual_key == VK_NUMLOCK || virtual_key == VK_SCROLL;
  // Must run before the held bit is written: only a change from up to down flips the toggle, so
  // repeated presses do not.
  if (down && !(entry & kKeyDownBit) && toggles) entry ^= kKeyToggledBit;
  entry = static_cast<std::uint8_t>(down ? (entry | kKeyDownBit) : (entry & ~kKeyDownBit));
  // The generic Shift, Control and Alt entries follow either side.
  auto generic = [&](int left, int right, int both) {
    if (virtual_key == left || virtual_key == right) {
      // With both Shift keys held, letting go of the left one keeps VK_SHIFT held.
      const bool held = (keys_[left] | keys_[right]) & kKeyDownBit;
      keys_[both] = static_cast<std::uint8_t>(held ? (keys_[both] | kKeyDownBit) : (keys_[both] & ~kKeyDownBit));
    }
  };
  generic(VK_LSHIFT, VK_RSHIFT, VK_SHIFT);
  generic(VK_LCONTROL, VK_RCONTROL, VK_CONTROL);
  generic(VK_LMENU, VK_RMENU, VK_MENU);
}

}  // namespace kobu::platform
