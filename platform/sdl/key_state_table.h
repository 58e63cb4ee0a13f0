#pragma once
#include <cstdint>

#include "platform/input.h"

namespace kobu::platform::sdl {

// The keyboard-state table as the games poll it, fed from the key and button events. Side
// keys (VK_LSHIFT, VK_RCONTROL, ...) also drive their generic entry (VK_SHIFT, ...), which
// reads as held while either side is.
class KeyStateTable {
 public:
  // A key went down. The lock keys (Caps, Num, Scroll) flip their toggle bit on a fresh
  // press; auto-repeat (`repeat`) never toggles.
  void press(int virtual_key, bool repeat = false);
  // A key went up. Releasing a generic modifier releases both of its sides too.
  void release(int virtual_key);
  void set_toggled(int virtual_key, bool on);

  bool held(int virtual_key) const;
  bool toggled(int virtual_key) const;
  const KeyboardState& bytes() const { return table_; }
  // 0x8000 while held, bit 0 the toggle state.
  std::int16_t key_state(int virtual_key) const;

 private:
  void update_generic(int virtual_key);
  KeyboardState table_{};
};

}  // namespace kobu::platform::sdl
