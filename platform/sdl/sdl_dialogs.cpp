#include "platform/sdl/sdl_dialogs.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/preset_dialogs.h"
#include "platform/sdl/message_box_layout.h"
#include "platform/text_encoding.h"

namespace kobu::platform::sdl {
namespace {

Uint32 icon_flag(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Error:
      return SDL_MESSAGEBOX_ERROR;
    case BoxIcon::Warning:
      return SDL_MESSAGEBOX_WARNING;
    case BoxIcon::Information:
      return SDL_MESSAGEBOX_INFORMATION;
    case BoxIcon::None:
      break;
  }
  return 0;
}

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
  const std::vector<BoxButton> buttons = message_box_buttons(type);
  const std::string text_utf8 = cp932_to_utf8(text);
  const std::string caption_utf8 = cp932_to_utf8(caption);

  if (driver_has_desktop()) {
    std::vector<SDL_MessageBoxButtonData> data;
    int escape_id = buttons.front().id;
    for (const BoxButton& button : buttons) {
      Uint32 flags = 0;
      if (button.return_key) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
      if (button.escape_key) {
        flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        escape_id = button.id;
      }
      data.push_back({flags, button.id, button.label});
    }
    SDL_MessageBoxData box{};
    box.flags = icon_flag(message_box_icon(type)) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = windows_.sdl_window(owner);
    box.title = caption_utf8.c_str();
    box.message = text_utf8.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) == 0) {
      // -1: the box was closed without a button, which counts as Escape.
      return chosen == -1 ? escape_id : chosen;
    }
  }
  std::fprintf(stderr, "[%s] %s\n", caption_utf8.c_str(), text_utf8.c_str());
  return buttons.front().id;
}

bool SdlDialogs::shows_dialogs() const {
  return driver_has_desktop() || (video_driver() == "offscreen" && driver_);
}

LauncherResult SdlDialogs::run_launcher(const LauncherModel& model) {
  if (shows_dialogs()) {
    if (std::optional<LauncherResult> result = imgui_.run_launcher(model, driver_ ? &driver_ : nullptr))
      return *result;
    std::fprintf(stderr, "kobu: the launcher cannot be shown: %s\n", SDL_GetError());
  }
  const LauncherResult result = preset_launcher_result(model, answer_);
  std::fputs(launcher_transcript(model, result).c_str(), stderr);
  return result;
}

FontDialogResult SdlDialogs::font_dialog(const FontDialogModel& model) {
  if (shows_dialogs()) {
    if (std::optional<FontDialogResult> result = imgui_.font_dialog(model, driver_ ? &driver_ : nullptr))
      return *result;
    std::fprintf(stderr, "kobu: the font selection cannot be shown: %s\n", SDL_GetError());
  }
  const FontDialogResult result = preset_font_result(model, answer_);
  std::fputs(font_dialog_transcript(model, result).c_str(), stderr);
  return result;
}

}  // namespace kobu::platform::sdl
