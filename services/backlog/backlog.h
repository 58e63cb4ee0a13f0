#pragma once
// The backlog: the lines read since the program started (the last kBacklogLines), shown
// over the game on the runtime's own key, newest at the bottom, scrolled by the wheel and
// the keys Up, Down, Page Up, Page Down, Home and End, and closed by Escape or the same
// key. While it is open the game stands: its clock does not move, nothing of it runs, and
// all input is the backlog's. The key is F11, or the virtual-key code in the settings
// store's value Backlog of "software\Kobu\Keys".
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/backlog_view.h"
#include "platform/system_services.h"
#include "platform/trace.h"
#include "platform/window_system.h"
#include "services/pacing/game_hold.h"
#include "services/pacing/pacing.h"
#include "services/text/text_stream.h"

namespace kobu::services::backlog {

inline constexpr int kDefaultBacklogKey = 0x7A;  // VK_F11
inline constexpr std::size_t kBacklogLines = 500;
// Lines the wheel scrolls a notch.
inline constexpr std::size_t kWheelLines = 3;

// The backlog key the store names (the value Backlog), or F11.
int backlog_key(const std::optional<std::vector<platform::SettingValue>>& stored);

// What the backlog reaches of the program while it is open.
struct BacklogHost {
  platform::BacklogView& view;
  pacing::GameHold& hold;  // stands the game's clock still and keeps all input while open
  platform::Trace& trace;
  std::function<platform::WindowHandle()> window;  // the game's window
  std::function<std::int32_t()> game_ms;           // the game's time, for the trace
};

class Backlog : public text::TextLineSink {
 public:
  Backlog(BacklogHost host, int key) : host_(std::move(host)), key_(key) {}
  ~Backlog() override;
  Backlog(const Backlog&) = delete;
  Backlog& operator=(const Backlog&) = delete;

  int key() const { return key_; }
  bool is_open() const { return open_; }
  void line_read(const text::TextLine& line) override;

  // A key the runtime keeps (its own, or any while open); true when the backlog took it.
  // Releases are never taken, so that whoever saw a key go down sees it come up.
  bool take_key(int virtual_key, bool down, bool repeat);
  // The wheel while open: 120 a notch, positive towards older lines.
  void wheel(int delta);

  // The page that is shown while open.
  platform::BacklogPage page() const;

 private:
  void open();
  void close();
  // Scrolls by `lines`, positive towards older lines, within what is kept.
  void scroll(std::ptrdiff_t lines);
  void show();
  std::size_t page_lines() const;

  BacklogHost host_;
  int key_;
  bool open_ = false;
  std::deque<std::string> lines_;  // UTF-8, oldest first
  std::size_t from_bottom_ = 0;    // lines between the page's last and the newest
};

}  // namespace kobu::services::backlog
