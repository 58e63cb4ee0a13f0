#include "platform/headless/headless_dialogs.h"

#include "platform/text_encoding.h"

namespace kobu::platform {

int preset_button(BoxAnswer answer, std::uint32_t type) {
  const bool affirmative = answer == BoxAnswer::Ok || answer == BoxAnswer::Yes;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return affirmative ? IDOK : IDCANCEL;
    case MB_YESNO: return affirmative ? IDYES : IDNO;
    case MB_YESNOCANCEL:
      if (affirmative) return IDYES;
      return answer == BoxAnswer::No ? IDNO : IDCANCEL;
    default: return IDOK;
  }
}

int HeadlessDialogs::message_box(WindowHandle owner, std::string_view text, std::string_view caption,
                                 std::uint32_t type) {
  const int button = preset_button(answer_, type);
  if (transcript_) {
    const std::string line = "[" + cp932_to_utf8(caption) + "] " + cp932_to_utf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), transcript_);
    std::fflush(transcript_);
  }
  Record record{owner, std::string(text), std::string(caption), type, button};
  if (on_open_) on_open_(record);
  boxes_.push_back(std::move(record));
  return button;
}

}  // namespace kobu::platform
