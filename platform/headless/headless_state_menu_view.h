#pragma once
// The menu of save-state slots in a headless run: no picture, but the page it would show is
// kept for tests and written to the trace (--verbose), a line for each slot. It has no
// places a pointer could point at.
#include <optional>

#include "platform/state_menu_view.h"
#include "platform/trace.h"

namespace kobu::platform {

class HeadlessStateMenuView final : public StateMenuView {
 public:
  explicit HeadlessStateMenuView(Trace& trace) : trace_(trace) {}
  void show(WindowHandle window, const StateMenuPage& page) override;
  void hide() override { shown_.reset(); }
  StateMenuHit hit(Point /*client*/) override { return {}; }

  // The page shown now; nullopt while hidden.
  const std::optional<StateMenuPage>& shown() const { return shown_; }

 private:
  Trace& trace_;
  std::optional<StateMenuPage> shown_;
};

}  // namespace kobu::platform
