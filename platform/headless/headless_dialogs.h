#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/platform_options.h"

namespace kobu::platform {

// Message boxes without a screen: each is written to standard error as "[caption] text"
// (UTF-8) and answered from the preset. Every box is also kept for tests.
class HeadlessDialogs final : public Dialogs {
 public:
  struct Record {
    WindowHandle owner;
    std::string text, caption;  // CP932
    std::uint32_t type;
    int answer;
  };

  explicit HeadlessDialogs(BoxAnswer answer, std::FILE* transcript = stderr)
      : answer_(answer), transcript_(transcript) {}

  int message_box(WindowHandle owner, std::string_view text, std::string_view caption,
                  std::uint32_t type) override;

  void set_answer(BoxAnswer answer) { answer_ = answer; }
  void set_transcript(std::FILE* transcript) { transcript_ = transcript; }
  const std::vector<Record>& boxes() const { return boxes_; }
  void clear() { boxes_.clear(); }
  // Called while each box is "open", before it is answered (tests look at the program's
  // state at that moment).
  void set_on_open(std::function<void(const Record&)> on_open) { on_open_ = std::move(on_open); }

 private:
  BoxAnswer answer_;
  std::FILE* transcript_;
  std::vector<Record> boxes_;
  std::function<void(const Record&)> on_open_;
};

// The button a preset answer presses in a box of the given type: "ok" and "yes" take the
// affirmative button, "cancel" and "no" the negative one, and a box with one button can
// only be answered with it.
int preset_button(BoxAnswer answer, std::uint32_t type);

}  // namespace kobu::platform
