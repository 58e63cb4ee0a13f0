#pragma once
// The backlog of a headless run: no picture, but the page it would show is kept for tests
// and written to the trace (--verbose), a line for the page and one for each of its lines.
#include <optional>

#include "platform/backlog_view.h"
#include "platform/trace.h"

namespace kobu::platform {

class HeadlessBacklogView final : public BacklogView {
 public:
  static constexpr std::size_t kPageLines = 20;

  explicit HeadlessBacklogView(Trace& trace) : trace_(trace) {}
  std::size_t page_lines() override { return kPageLines; }
  void show(WindowHandle window, const BacklogPage& page) override;
  void hide() override;

  // The page shown now; nullopt while hidden.
  const std::optional<BacklogPage>& shown() const { return shown_; }

 private:
  Trace& trace_;
  std::optional<BacklogPage> shown_;
};

}  // namespace kobu::platform
