#pragma once
// `--record FILE`: every input message the platform hands to the game, written as it goes
// in the timed-input format, so that a player's run replays headless (`--input FILE`) to
// the same picture. Main thread only.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/input/input_event.h"
#include "platform/messages.h"

namespace kobu::platform {

// The event an input message stands for, at `time_ms`: keys, typed characters, mouse
// positions and buttons, the wheel, the close button and the focus; none for any other
// message, for the control characters a key types (replaying the key types them again) and
// for characters the format cannot spell.
std::optional<InputEvent> input_event_of(const Message& message, std::uint32_t time_ms);

class InputRecorder {
 public:
  // Times count from now, in milliseconds of `clock`'s performance counter, as the
  // timed input counts from the start of the run. The file is written over.
  InputRecorder(Clock& clock, const std::string& disk_path);
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  bool is_open() const { return file_ != nullptr; }

  // Writes the event of a message the platform hands to the game (input_event_of). Each
  // line reaches the file at once, so a run that crashes keeps its record.
  void record(const Message& message);

 private:
  std::uint32_t now_ms();
  void write(const InputEvent& event);

  Clock& clock_;
  std::int64_t start_ = 0;
  std::FILE* file_ = nullptr;
  // Where the last recorded move put the mouse: a button pressed elsewhere first records
  // a move there, as the replay presses the buttons where the mouse is.
  std::optional<Point> mouse_;
};

}  // namespace kobu::platform
