/*
 * Answers input queries by polling the platform at the moment of the call and folding keyboard and
 * joystick into one number. When the joystick mode is negative, input_logical first settles which
 * joystick to use; the id it stores in the shared input state is also the one joystick_raw reads,
 * whatever the mode. The wheel total is not polled but comes from that same state, where
 * update_button_flags leaves the mouse buttons and set_cursor_kind the cursor shape.
 */
#include "base/input_devices.h"

#include "platform/virtual_keys.h"

namespace kobu::base {
namespace {

using namespace platform;  // virtual-key names

// 125 times 32768, so a held arrow key outweighs the stick: right key with the stick at 0 gives
// 4096000 - 32768 = 4063232, still positive.
constexpr std::int32_t kDirection = 4096000;

}  // namespace

std::int32_t InputDevices::input_logical(std::int32_t n) {
  // While another window is active every query but the wheel total reads 0, even an n that would
  // otherwise give -1.
  if (n != 9 && platform_.windows().active_window() != state_.main_window) return 0;
  Input& input = platform_.input();
  // A negative mode means undecided. It becomes 0 before the probe, so the search of ids 0 and 1
  // is not repeated on later calls when neither answers.
  if (settings_.joystick_mode < 0) {
    settings_.joystick_mode = 0;
    if (input.joystick_count() >= 1) {
      JoystickState probe;
      for (int id = 0; id < 2; ++id) {
        if (input.joystick_basic(id, probe)) {
          input_.joystick_id = id;
          settings_.joystick_mode = 1;
          break;
        }
      }
    }
  }
  JoystickState joystick;
  // A failed read leaves stick false, and the cases below then ignore the joystick's contents.
  const bool stick = settings_.joystick_mode == 1 && input.joystick_basic(input_.joystick_id, joystick);
  const KeyboardState keys = input.keyboard_state();
  auto pressed = [&](int vk) { return (keys[static_cast<std::size_t>(vk)] & kKeyDownBit) ? 1 : 0; };
  auto button = [&](int k) { return stick && ((joystick.buttons >> k) & 1); };

  switch (n) {
    case 0: {
      std::int32_t v = (pressed(VK_RIGHT) - pressed(VK_LEFT)) * kDirection;
      if (stick) v += static_cast<std::int32_t>(joystick.x) - 32768;
      return v;
    }
    case 1: {
      std::int32_t v = (pressed(VK_DOWN) - pressed(VK_UP)) * kDirection;
      if (stick) v += static_cast<std::int32_t>(joystick.y) - 32768;
      return v;
    }
    case 2: return (pressed(VK_RETURN) || pressed('Z') || button(0)) ? 1 : 0;
    case 3: return (pressed(VK_NUMPAD0) || pressed(VK_ESCAPE) || pressed('X') || button(1)) ? 1 : 0;
    case 4: return (pressed(VK_SPACE) || pressed('C') || button(2)) ? 1 : 0;
    case 5: return (pressed('A') || button(3)) ? 1 : 0;
    case 6: return (pressed(VK_SHIFT) || pressed('S') || button(4)) ? 1 : 0;
    case 7:
      // Scroll Lock counts by its toggle bit, so this stays 1 while the lock is on with no key
      // held.
      return (pressed(VK_CONTROL) || pressed(VK_HOME) || pressed('D') ||
              (keys[VK_SCROLL] & kKeyToggledBit) || button(5))
                 ? 1
                 : 0;
    case 8: return (pressed(VK_PAUSE) || button(6)) ? 1 : 0;
    case 9: return input_.wheel_total;
    default: return -1;
  }
}

std::int32_t InputDevices::joystick_raw(std::int32_t n) {
  JoystickState j;
  if (!platform_.input().joystick_extended(input_.joystick_id, j)) return -1;
  const std::uint32_t axes[6] = {j.x, j.y, j.z, j.r, j.u, j.v};
  if (n >= 0 && n <= 5) return static_cast<std::int32_t>(axes[n]) - 32768;
  if (n == 6) return static_cast<std::int32_t>(j.pov);
  // Button n - 8: n = 8 reads bit 0 and n = 39 bit 31. The unused 7 falls through to 0.
  if (n >= 8 && n <= 39) return static_cast<std::int32_t>((j.buttons >> (n - 8)) & 1);
  return 0;
}

std::int32_t InputDevices::key_state(std::int32_t virtual_key) {
  if (virtual_key < 0 || virtual_key > 255) return 0;
  return (platform_.input().keyboard_state()[static_cast<std::size_t>(virtual_key)] & kKeyDownBit) ? 1 : 0;
}

void InputDevices::update_button_flags() {
  Input& input = platform_.input();
  // The cast keeps the low 16 bits, of which only the high byte counts: 0xFF80 is held, 0x0001 is
  // not.
  auto held = [&](int vk) { return (static_cast<std::uint16_t>(input.key_state(vk)) & 0xFF00) ? 1 : 0; };
  input_.left_down = held(VK_LBUTTON);
  input_.middle_down = held(VK_MBUTTON);
  input_.right_down = held(VK_RBUTTON);
}

void InputDevices::release_held_keys() {
  Input& input = platform_.input();
  const KeyboardState keys = input.keyboard_state();
  for (int vk = 0; vk < 256; ++vk)
    if (keys[static_cast<std::size_t>(vk)] & kKeyDownBit) input.send_key_up(vk);
}

void InputDevices::set_cursor_kind(std::int32_t kind) {
  input_.cursor_kind = kind;
  Input& input = platform_.input();
  if (kind == 0) input.set_system_cursor(SystemCursor::Arrow);
  else if (kind == 1) input.set_system_cursor(SystemCursor::Wait);
  else if (kind >= kFirstProgramCursor && kind <= kLastProgramCursor && program_cursors_)
    input.set_cursor_picture(program_cursors_(kind));
}

}  // namespace kobu::base
