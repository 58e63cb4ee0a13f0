#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/platform_options.h"

namespace kobu::platform {

// Dialogs without a screen: each box is written to standard error as "[caption] text"
// (UTF-8) and answered from the preset. The launcher and the font selection are answered
// and written as preset_dialogs.h says, after the choice a test made for the user, if any.
// Every box and dialog is also kept for tests.
class HeadlessDialogs final : public Dialogs {
 public:
  struct Record {
    WindowHandle owner;
    std::string text, caption;  // CP932
    std::uint32_t type;
    int answer;
  };
  struct LauncherRecord {
    LauncherModel model;
    LauncherResult result;
  };
  struct FontDialogRecord {
    FontDialogModel model;
    FontDialogResult result;
  };

  explicit HeadlessDialogs(BoxAnswer answer, std::FILE* transcript = stderr)
      : answer_(answer), transcript_(transcript) {}

  int message_box(WindowHandle owner, std::string_view text, std::string_view caption,
                  std::uint32_t type) override;
  LauncherResult run_launcher(const LauncherModel& model) override;
  FontDialogResult font_dialog(const FontDialogModel& model) override;

  void set_answer(BoxAnswer answer) { answer_ = answer; }
  void set_transcript(std::FILE* transcript) { transcript_ = transcript; }
  const std::vector<Record>& boxes() const { return boxes_; }
  void clear() { boxes_.clear(); }
  // Called while each box is "open", before it is answered (tests look at the program's
  // state at that moment).
  void set_on_open(std::function<void(const Record&)> on_open) { on_open_ = std::move(on_open); }

  // What the user does before answering: check this radio button of the launcher (when it
  // is there and enabled; 0: leave the model's), highlight this face in the font
  // selection (when it is listed; empty: leave the model's).
  void choose_radio(int id) { chosen_radio_ = id; }
  void choose_face(std::string face_cp932) { chosen_face_ = std::move(face_cp932); }
  const std::vector<LauncherRecord>& launchers() const { return launchers_; }
  const std::vector<FontDialogRecord>& font_dialogs() const { return font_dialogs_; }
  // Called while the launcher or the font selection is open, with its caption.
  void set_on_dialog_open(std::function<void(const std::string&)> on_open) { on_dialog_open_ = std::move(on_open); }

 private:
  void write_transcript(const std::string& line);

  BoxAnswer answer_;
  std::FILE* transcript_;
  std::vector<Record> boxes_;
  std::function<void(const Record&)> on_open_;
  int chosen_radio_ = 0;
  std::string chosen_face_;
  std::vector<LauncherRecord> launchers_;
  std::vector<FontDialogRecord> font_dialogs_;
  std::function<void(const std::string&)> on_dialog_open_;
};

// The button a preset answer presses in a box of the given type: "ok" and "yes" take the
// affirmative button, "cancel" and "no" the negative one, and a box with one button can
// only be answered with it.
int preset_button(BoxAnswer answer, std::uint32_t type);

}  // namespace kobu::platform
