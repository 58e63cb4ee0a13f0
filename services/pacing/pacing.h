#pragma once
// How fast the game's time runs against the player's: `--speed N` for the whole run, and
// fast-forward while its key is held (the game's time N times faster, default 8, so that
// waits end sooner and typing, fades and animations pass quickly, while sound plays at its
// own rate on the desktop). With --skip-read, fast-forward stops at a line never read
// before, until the key is pressed again. The key is the runtime's own (the game never
// sees it): F8, or the virtual-key code in the settings store's value FastForward of
// "software\Kobu\Keys".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/kept_keys.h"
#include "platform/clock.h"
#include "platform/system_services.h"
#include "platform/trace.h"
#include "services/pacing/read_lines.h"
#include "services/text/text_stream.h"

namespace kobu::services::pacing {

inline constexpr std::uint32_t kDefaultFastForward = 8;
inline constexpr int kDefaultFastForwardKey = 0x77;  // VK_F8
inline constexpr std::string_view kKeysSettingsKey = "software\\Kobu\\Keys";
// --speed and --fast-forward take factors up to this.
inline constexpr std::uint32_t kMaxPace = 64;

struct PacingOptions {
  std::uint32_t speed = 1;                     // --speed N
  std::uint32_t fast_forward = kDefaultFastForward;  // --fast-forward N
  bool skip_read = false;                      // --skip-read
  bool operator==(const PacingOptions&) const = default;
};

// The key the store's value `name` (any case) names, a key from 0x08 to 0xFE in decimal or
// 0x hex; `fallback` without one.
int stored_key(const std::optional<std::vector<platform::SettingValue>>& stored, std::string_view name, int fallback);
// The fast-forward key the store names (the value FastForward), or the default.
int fast_forward_key(const std::optional<std::vector<platform::SettingValue>>& stored);

class Pacing : public engine::KeptKeyListener, public text::TextLineSink {
 public:
  Pacing(const PacingOptions& options, platform::Clock& clock, platform::Trace& trace, int key);
  // The clock goes back to its own pace.
  ~Pacing() override { clock_.set_rate(1); }
  Pacing(const Pacing&) = delete;
  Pacing& operator=(const Pacing&) = delete;
  int key() const { return key_; }

  void kept_key(int virtual_key, bool down) override;
  // --skip-read: a line never read before stops fast-forward.
  void line_read(const text::TextLine& line) override;
  // The game's time stands (the backlog, the debugger) or goes on at its pace.
  void pause(bool paused);
  bool fast_forwarding() const { return fast_forwarding_; }

  ReadLines& read_lines() { return read_; }

 private:
  void apply();

  PacingOptions options_;
  platform::Clock& clock_;
  platform::Trace& trace_;
  int key_;
  bool fast_forwarding_ = false;
  bool paused_ = false;
  ReadLines read_;
};

}  // namespace kobu::services::pacing
