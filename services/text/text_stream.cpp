/*
 * Gathers drawn texts into open lines and tells the sinks of each when it ends. text_drawn extends
 * or starts a line; tick, finish and a full open_ send lines to finish_line, which drops blanks
 * and shadows. tell_done then closes the batch with one lines_done. recent_ keeps finished lines
 * for the shadow test until tick drops them.
 */
#include "services/text/text_stream.h"

#include <algorithm>

#include "platform/text/text_encoding.h"

namespace kobu::services::text {
namespace {

// Game-clock milliseconds from `from` to `to`; the clock may wrap.
std::int32_t elapsed(std::int32_t from, std::int32_t to) {
  // Unsigned subtraction wraps cleanly: from 2147483647 to -2147483648 is 1 ms. A negative result
  // means `to` came before `from`.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
}

// Spaces only: ASCII spaces and the full-width space 0x8140 (scripts clear text this way).
bool blank(const std::string& cp932) {
  // Stops at the first character that is no space, so a trail byte is never tested on its own.
  // Empty text counts as blank.
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    if (cp932[i] == ' ') continue;
    if (static_cast<unsigned char>(cp932[i]) == 0x81 && i + 1 < cp932.size() &&
        static_cast<unsigned char>(cp932[i + 1]) == 0x40) {
      ++i;
      continue;
    }
    return false;
  }
  return true;
}

constexpr std::size_t kMaxStateText = 1 << 20;

}  // namespace

// The order of fields must match load_state. told_ is left out because each public call that
// finishes lines ends with it false.
void TextStream::save_state(base::StateWriter& out) const {
  out.i32(origin_ms_);
  out.u32(static_cast<std::uint32_t>(open_.size()));
  for (const OpenLine& line : open_) {
    out.i32(line.frame);
    out.i64(line.start_x);
    out.i64(line.start_y);
    out.i64(line.end_x);
    out.i64(line.end_y);
    out.i32(line.first_ms);
    out.i32(line.last_ms);
    out.text(line.text);
  }
  out.u32(static_cast<std::uint32_t>(recent_.size()));
  for (const Finished& f : recent_) {
    out.i32(f.frame);
    out.i32(f.last_ms);
    out.text(f.text);
  }
}

bool TextStream::load_state(base::StateReader& in) {
  const std::int32_t origin = in.i32();
  // 48 bytes is the smallest saved line: three i32, four i64 and a text length, 12 + 32 + 4. The
  // 12 below is reckoned the same way.
  std::vector<OpenLine> open(in.count(kMaxOpenLines, 48));
  for (OpenLine& line : open) {
    line.frame = in.i32();
    line.start_x = in.i64();
    line.start_y = in.i64();
    line.end_x = in.i64();
    line.end_y = in.i64();
    line.first_ms = in.i32();
    line.last_ms = in.i32();
    line.text = in.text(kMaxStateText);
  }
  // Lines finish at most kMaxOpenLines at a time within a pause; a hostile count is refused.
  std::vector<Finished> recent(in.count(1024, 12));
  for (Finished& f : recent) {
    f.frame = in.i32();
    f.last_ms = in.i32();
    f.text = in.text(kMaxStateText);
  }
  // Everything was read into locals, so a failure leaves the stream as it was.
  if (!in.ok()) return false;
  origin_ms_ = origin;
  open_ = std::move(open);
  recent_ = std::move(recent);
  told_ = false;
  return true;
}

void TextStream::text_drawn(const engine::TextEvent& event) {
  if (event.text.empty()) return;
  for (OpenLine& line : open_) {
    // A gap of exactly 500 ms still joins; tick uses the same comparison, so it never finishes a
    // line that could go on.
    if (line.frame != event.frame || elapsed(line.last_ms, event.time_ms) > kTypingPauseMs) continue;
    const bool goes_on = event.x == line.end_x && event.y == line.end_y;
    const bool drawn_again = event.x == line.start_x && event.y == line.start_y && event.text.starts_with(line.text);
    if (!goes_on && !drawn_again) continue;
    // Both can hold when the pen did not move; appending then wins.
    if (goes_on)
      line.text += event.text;
    else
      line.text = event.text;
    line.end_x = event.end_x;
    line.end_y = event.end_y;
    line.last_ms = event.time_ms;
    return;
  }
  // Keeps open_ within the count load_state accepts.
  if (open_.size() == kMaxOpenLines) {
    finish_line(0);
    tell_done();
  }
  open_.push_back({event.frame, event.x, event.y, event.end_x, event.end_y, event.time_ms, event.time_ms,
                   std::string(event.text)});
}

void TextStream::tick(std::int32_t now_ms) {
  // Oldest first, so that lines finish in the order they were written.
  for (std::size_t i = 0; i < open_.size();) {
    // finish_line erases entry i and the next one slides into its place, so i moves on only
    // otherwise.
    if (elapsed(open_[i].last_ms, now_ms) > kTypingPauseMs)
      finish_line(i);
    else
      ++i;
  }
  // Runs after the loop, so that shadows finishing there can still be compared with these lines.
  std::erase_if(recent_, [&](const Finished& f) { return elapsed(f.last_ms, now_ms) > kTypingPauseMs; });
  tell_done();
}

void TextStream::finish() {
  while (!open_.empty()) finish_line(0);
  tell_done();
}

void TextStream::tell_done() {
  // A pass whose lines were all blank or shadows sends no lines_done.
  if (!told_) return;
  told_ = false;
  for (TextLineSink* sink : sinks_) sink->lines_done();
}

void TextStream::finish_line(std::size_t index) {
  OpenLine line = std::move(open_[index]);
  open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(index));
  if (blank(line.text)) return;
  // The gap is negative when this line began before the other's last text: last at 1300, first at
  // 1010 gives -290, a shadow. A first text at 1900 gives 600, a line of its own.
  const bool shadow = std::any_of(recent_.begin(), recent_.end(), [&](const Finished& f) {
    return f.frame == line.frame && f.text == line.text && elapsed(f.last_ms, line.first_ms) <= kTypingPauseMs;
  });
  // Shadows are remembered too, so a further copy can match either.
  recent_.push_back({line.frame, line.last_ms, line.text});
  if (shadow) return;
  const TextLine finished{elapsed(origin_ms_, line.first_ms), line.frame, line.text, platform::cp932_to_utf8(line.text)};
  for (TextLineSink* sink : sinks_) sink->line_read(finished);
  told_ = true;
}

}  // namespace kobu::services::text
