#pragma once
// What the text commands draw, told to whoever listens (the reading comforts beside the
// engine): one event for each text drawn into a frame. The engine knows nothing of who
// listens; with no listener nothing is made.
#include <cstdint>
#include <string_view>

namespace kobu::engine {

struct TextEvent {
  std::int32_t frame = 0;             // the frame drawn into
  std::int32_t x = 0, y = 0;          // where the first character's cell starts
  std::int32_t size_w = 0, size_h = 0;  // the command's size (a negative height writes downwards)
  std::int64_t end_x = 0, end_y = 0;  // where the pen stands after the last character
  std::int32_t time_ms = 0;           // the game clock when it was drawn
  std::string_view text;              // CP932, up to its NUL
};

class TextEventListener {
 public:
  virtual ~TextEventListener() = default;
  virtual void text_drawn(const TextEvent& event) = 0;
};

}  // namespace kobu::engine
