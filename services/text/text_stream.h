#pragma once
// The game's text as a reader sees it: the texts the scripts draw, joined into lines.
//
// How texts join (all in game time):
// - A text continues a line when it is drawn into the same frame exactly where that line's
//   pen stopped, no more than kTypingPauseMs after the line's last text: a line typed one
//   character per call is one line.
// - A text drawn where a line started, in the same frame, that begins with that line's
//   characters is the same line drawn again longer (scripts that type by redrawing the
//   whole line so far); drawn again the same, it changes nothing.
// - Any other text starts a line of its own: the pen jumped elsewhere, or the frame changed.
// - A line is finished once kTypingPauseMs pass without a text that continues it, when more
//   than kMaxOpenLines are being written at once (the oldest first), and at the end of the
//   run. Several lines can be open at once, so that a shadow or an outline drawn character
//   by character beside the text itself does not cut either into pieces.
// - A finished line that only repeats, in the same frame, a line finished while it was being
//   written (the shadow of a text) is left out, as are lines of spaces only.
#include <cstdint>
#include <string>
#include <vector>

#include "base/state_bytes.h"
#include "engine/text_events.h"

namespace kobu::services::text {

inline constexpr std::int32_t kTypingPauseMs = 500;
inline constexpr std::size_t kMaxOpenLines = 8;

struct TextLine {
  std::int32_t time_ms = 0;  // game time of its first character, from the stream's origin
  std::int32_t frame = 0;
  std::string cp932;
  std::string utf8;
  bool operator==(const TextLine&) const = default;
};

class TextLineSink {
 public:
  virtual ~TextLineSink() = default;
  virtual void line_read(const TextLine& line) = 0;
  // The lines that finished together (in one pass of the main loop, or at the end) have all
  // been told.
  virtual void lines_done() {}
};

class TextStream : public engine::TextEventListener {
 public:
  // Game times are told from `origin_ms` of the engine's clock (the start of the game).
  void set_origin(std::int32_t origin_ms) { origin_ms_ = origin_ms; }
  // Sinks are told of each finished line, in the order the lines finish.
  void add_sink(TextLineSink& sink) { sinks_.push_back(&sink); }

  void text_drawn(const engine::TextEvent& event) override;
  // After each pass of the main loop: finishes the lines no text continued for a pause.
  void tick(std::int32_t now_ms);
  // The run ends: every open line is finished.
  void finish();

  // The lines being written and those just finished, for a save state, so that a restored
  // game goes on joining the texts it draws exactly as the game that never stopped.
  // load_state changes nothing when the bytes cannot be read; the sinks stay.
  void save_state(base::StateWriter& out) const;
  bool load_state(base::StateReader& in);

 private:
  struct OpenLine {
    std::int32_t frame = 0;
    std::int64_t start_x = 0, start_y = 0, end_x = 0, end_y = 0;
    std::int32_t first_ms = 0, last_ms = 0;
    std::string text;
  };
  struct Finished {
    std::int32_t frame = 0;
    std::int32_t last_ms = 0;
    std::string text;
  };
  void finish_line(std::size_t index);
  void tell_done();

  std::int32_t origin_ms_ = 0;
  std::vector<OpenLine> open_;         // in the order they were started
  std::vector<Finished> recent_;       // finished within the last pause, for shadows
  std::vector<TextLineSink*> sinks_;
  bool told_ = false;  // lines were told since the sinks last heard lines_done
};

}  // namespace kobu::services::text
