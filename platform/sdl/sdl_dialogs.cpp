/*
 * Answers the game's dialogs in one of two ways, chosen by shows_dialogs(): through ImGui, or from
 * the preset answer with a transcript on stderr. ImGui gives back an empty optional when it could
 * not show a dialog, and each method then goes on to its next means, so the caller still gets an
 * answer. A message box's texts are turned from CP932 to UTF-8 for stderr and for SDL's own box,
 * while ImGui is handed them as they came.
 */
#include "platform/sdl/sdl_dialogs.h"

#include <cstdio>
#include <optional>
#include <string>

#include "platform/dialogs/preset_dialogs.h"
#include "platform/sdl/message_box_layout.h"
#include "platform/sdl/sdl_message_box.h"
#include "platform/text/text_encoding.h"

namespace kobu::platform::sdl {
namespace {

// SDL gives null while no video driver is running; the empty name then counts as no desktop.
std::string video_driver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr ? driver : "";
}

// SDL would still try an X11 box under these drivers when a display happens to be there;
// a run that asked for no desktop must not stop on one.
bool driver_has_desktop() {
  const std::string name = video_driver();
  return !name.empty() && name != "dummy" && name != "offscreen";
}

}  // namespace

int SdlDialogs::message_box(WindowHandle owner, std::string_view text, std::string_view caption,
                            std::uint32_t type) {
  const std::string box = "[" + cp932_to_utf8(caption) + "] " + cp932_to_utf8(text) + "\n";
  if (!shows_dialogs()) {
    std::fputs(box.c_str(), stderr);
    return unattended_button(answer_, type);
  }
  // The driver goes along as a pointer, null when none is installed, which leaves the box to the
  // user.
  if (std::optional<int> answer = imgui_.message_box(owner, text, caption, type, driver_ ? &driver_ : nullptr))
    return *answer;
  std::fprintf(stderr, "kobu: the message box cannot be drawn: %s\n", SDL_GetError());
  if (driver_has_desktop()) {
    if (std::optional<int> answer =
            sdl_message_box(windows_.sdl_window(owner), cp932_to_utf8(text), cp932_to_utf8(caption), type))
      return *answer;
    std::fprintf(stderr, "kobu: SDL cannot show it either: %s\n", SDL_GetError());
  }
  std::fputs(box.c_str(), stderr);
  return cancelling_button(type);
}

bool SdlDialogs::shows_dialogs() const {
  // Under the dummy driver an installed driver changes nothing: only the offscreen one can be
  // worked that way.
  return driver_has_desktop() || (video_driver() == "offscreen" && driver_);
}

LauncherResult SdlDialogs::run_launcher(const LauncherModel& model) {
  if (shows_dialogs()) {
    if (std::optional<LauncherResult> result = imgui_.run_launcher(model, driver_ ? &driver_ : nullptr))
      return *result;
    std::fprintf(stderr, "kobu: the launcher cannot be shown: %s\n", SDL_GetError());
  }
  // Reached without a desktop and also after ImGui failed, so on a desktop too a launcher that
  // cannot be shown is answered from the preset.
  const LauncherResult result = preset_launcher_result(model, answer_);
  std::fputs((launcher_transcript(model, result) + launcher_answer_note(answer_, model, result)).c_str(), stderr);
  return result;
}

FontDialogResult SdlDialogs::font_dialog(const FontDialogModel& model) {
  if (shows_dialogs()) {
    if (std::optional<FontDialogResult> result = imgui_.font_dialog(model, driver_ ? &driver_ : nullptr))
      return *result;
    std::fprintf(stderr, "kobu: the font selection cannot be shown: %s\n", SDL_GetError());
  }
  const FontDialogResult result = preset_font_result(model, answer_);
  std::fputs((font_dialog_transcript(model, result) + font_dialog_answer_note(answer_, model, result)).c_str(), stderr);
  return result;
}

}  // namespace kobu::platform::sdl
