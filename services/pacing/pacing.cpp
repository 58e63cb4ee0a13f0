/*
 * Sets the clock's rate from three things: the chosen speed, whether fast-forward is on, and
 * whether the game is paused. Key events, text lines and pauses each change their flag and then
 * call apply, which works the rate out afresh.
 */
#include "services/pacing/pacing.h"

#include <cstdlib>

#include "platform/text/text_encoding.h"

namespace kobu::services::pacing {

int stored_key(const std::optional<std::vector<platform::SettingValue>>& stored, std::string_view name, int fallback) {
  if (stored) {
    const std::string folded = platform::cp932_fold_case(name);
    for (const platform::SettingValue& v : *stored) {
      if (platform::cp932_fold_case(v.name) != folded || v.data.empty()) continue;
      char* end = nullptr;
      const long key = std::strtol(v.data.c_str(), &end, 0);
      // An entry that is no number or out of range is passed over, and the search goes on.
      if (*end == '\0' && key >= 0x08 && key <= 0xFE) return static_cast<int>(key);
    }
  }
  return fallback;
}

int fast_forward_key(const std::optional<std::vector<platform::SettingValue>>& stored) {
  return stored_key(stored, "FastForward", kDefaultFastForwardKey);
}

Pacing::Pacing(const PacingOptions& options, platform::Clock& clock, platform::Trace& trace, int key)
    : options_(options), clock_(clock), trace_(trace), key_(key) {
  apply();
}

void Pacing::kept_key(int virtual_key, bool down) {
  if (virtual_key != key_ || fast_forwarding_ == down) return;
  fast_forwarding_ = down;
  apply();
}

void Pacing::line_read(const text::TextLine& line) {
  // Asked before the options are looked at, because asking also records the line, even at normal
  // speed.
  const bool before = read_.read_before(line.cp932);
  if (!options_.skip_read || !fast_forwarding_ || before) return;
  fast_forwarding_ = false;
  apply();
  trace_.write("pacing", "fast-forward stops at a line not read before: " + line.utf8);
}

void Pacing::pause(bool paused) {
  paused_ = paused;
  apply();
}

void Pacing::apply() {
  // A pause wins over both factors, which otherwise multiply: speed 2 with fast-forward 8 runs at
  // 16.
  clock_.set_rate(paused_ ? 0 : options_.speed * (fast_forwarding_ ? options_.fast_forward : 1));
}

}  // namespace kobu::services::pacing
