#pragma once
// The input state that scripts read, written by the window procedure and the main loop.
#include <array>
#include <cstdint>

#include "base/state_bytes.h"

namespace kobu::base {

struct ClickRecord {
  std::int32_t kind = 0;  // 1 left, 2 right, 3 middle press; 0 no click
  std::int32_t x = 0, y = 0;
};

// Sixteen click records and the current index. A press writes the record at the index,
// replacing what was there; consuming a click clears that record and moves on.
struct ClickRing {
  std::array<ClickRecord, 16> records;
  std::int32_t index = 0;

  void press(std::int32_t kind, std::int32_t x, std::int32_t y) { records[static_cast<std::size_t>(index)] = {kind, x, y}; }
  const ClickRecord& current() const { return records[static_cast<std::size_t>(index)]; }
  // Clears the current record, moves to the next (after 15 comes 0) and returns its kind.
  std::int32_t advance() {
    records[static_cast<std::size_t>(index)].kind = 0;
    index = (index + 1) % 16;
    return current().kind;
  }
};

// Typed characters in arrival order: single-byte characters as their byte, double-byte
// ones from the input method as their 16-bit code. Entries beyond 256 are dropped.
struct CharQueue {
  std::array<std::uint16_t, 256> entries{};
  std::int32_t count = 0;

  bool push(std::uint16_t code) {
    if (count >= 256) return false;
    entries[static_cast<std::size_t>(count++)] = code;
    return true;
  }
};

struct InputState {
  std::int32_t mouse_x = 0, mouse_y = 0;
  std::int32_t left_down = 0, right_down = 0, middle_down = 0;
  ClickRing left_clicks, right_clicks, middle_clicks;
  std::int32_t wheel_total = 0;
  CharQueue char_queue;
  std::int32_t close_intercept = 0;
  std::int32_t close_requested = 0;
  std::int32_t cursor_visibility = -1;  // −1 shown over the client area, 0 hidden
  std::int32_t cursor_kind = 0;
  std::int32_t joystick_id = 0;
};

// The records a save state keeps: what the scripts read of clicks, keys typed, the wheel,
// the close request and the cursor. Read whole before anything is changed.
inline void save_state(const InputState& s, StateWriter& out) {
  for (const std::int32_t v : {s.mouse_x, s.mouse_y, s.left_down, s.right_down, s.middle_down}) out.i32(v);
  for (const ClickRing* ring : {&s.left_clicks, &s.right_clicks, &s.middle_clicks}) {
    for (const ClickRecord& r : ring->records) {
      out.i32(r.kind);
      out.i32(r.x);
      out.i32(r.y);
    }
    out.i32(ring->index);
  }
  out.i32(s.wheel_total);
  out.i32(s.char_queue.count);
  for (std::int32_t k = 0; k < s.char_queue.count; ++k) out.u32(s.char_queue.entries[static_cast<std::size_t>(k)]);
  for (const std::int32_t v : {s.close_intercept, s.close_requested, s.cursor_visibility, s.cursor_kind, s.joystick_id})
    out.i32(v);
}

inline bool load_state(InputState& into, StateReader& in) {
  InputState s;
  for (std::int32_t* v : {&s.mouse_x, &s.mouse_y, &s.left_down, &s.right_down, &s.middle_down}) *v = in.i32();
  for (ClickRing* ring : {&s.left_clicks, &s.right_clicks, &s.middle_clicks}) {
    for (ClickRecord& r : ring->records) {
      r.kind = in.i32();
      r.x = in.i32();
      r.y = in.i32();
    }
    ring->index = in.i32();
    in.expect(ring->index >= 0 && ring->index < 16);
  }
  s.wheel_total = in.i32();
  s.char_queue.count = in.i32();
  in.expect(s.char_queue.count >= 0 && s.char_queue.count <= 256);
  for (std::int32_t k = 0; in.ok() && k < s.char_queue.count; ++k)
    s.char_queue.entries[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(in.u32());
  for (std::int32_t* v : {&s.close_intercept, &s.close_requested, &s.cursor_visibility, &s.cursor_kind, &s.joystick_id})
    *v = in.i32();
  if (!in.ok()) return false;
  into = s;
  return true;
}

}  // namespace kobu::base
