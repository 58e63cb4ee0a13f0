#pragma once
// What a debugger shows of the scene while the game stands: the frames scripts draw into,
// the sprites that show them, and the picture the window shows. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kobu::engine {
class Runtime;
}

namespace kobu::services::debug {

struct FrameSummary {
  std::int32_t number = 0;
  std::int32_t width = 0, height = 0;
  std::int32_t bits = 32;  // 8 (palette) or 32
  bool alpha = false;      // the pixels' top bytes are meaningful
};

struct SpriteSummary {
  std::int32_t number = 0;
  std::int32_t frame = -1;  // the frame number it shows, -1 for none
  std::int32_t x = 0, y = 0, width = 0, height = 0;             // as the script placed it
  std::int32_t src_x = 0, src_y = 0, src_width = 0, src_height = 0;  // the part of the frame
  std::int32_t screen_x = 0, screen_y = 0;  // moved by the offsets of its layer
  std::int32_t layer = 0;
  std::int32_t priority = -1;
  std::int32_t alpha = 255;       // its own
  std::int32_t blend_mode = 0;
  float angle = 0.0f;             // radians
  bool visible = false;           // in the display list
};

// The blend mode's name, as the views show it ("normal", "additive", ...); "none" for a
// mode that draws nothing.
std::string blend_mode_name(std::int32_t mode);

class SceneView {
 public:
  explicit SceneView(engine::Runtime& runtime) : runtime_(runtime) {}

  // Every frame the table holds, in number order.
  std::vector<FrameSummary> frames() const;
  // One frame's pixels as a PNG (RGBA when it has alpha, else RGB; 8-bit frames through
  // their palette), rows top-down; nothing when there is no such frame.
  std::optional<std::vector<std::uint8_t>> frame_png(std::int32_t number) const;
  // The sprites in use, in number order.
  std::vector<SpriteSummary> sprites() const;
  // The window's picture as a PNG, as a screenshot keeps it; empty where there is none.
  std::vector<std::uint8_t> screen_png() const;

 private:
  engine::Runtime& runtime_;
};

}  // namespace kobu::services::debug
