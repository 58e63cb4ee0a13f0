/*
 * Turns a message box type into SDL's button and icon data, shows the box and returns the chosen
 * button's id. The layout functions decide which buttons there are and which keys they answer to;
 * the code here only translates that and settles what closing the box means.
 */
#include "platform/sdl/sdl_message_box.h"

#include <vector>

#include "platform/dialogs.h"
#include "platform/sdl/message_box_layout.h"

namespace kobu::platform::sdl {
namespace {

Uint32 icon_flag(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Error:
      return SDL_MESSAGEBOX_ERROR;
    case BoxIcon::Warning:
      return SDL_MESSAGEBOX_WARNING;
    case BoxIcon::Question:  // SDL has no question icon
    case BoxIcon::Information:
      return SDL_MESSAGEBOX_INFORMATION;
    case BoxIcon::None:
      break;
  }
  return 0;
}

}  // namespace

std::optional<int> sdl_message_box(SDL_Window* owner, const std::string& text, const std::string& caption,
                                   std::uint32_t type) {
  const std::vector<BoxButton> buttons = message_box_buttons(type);
  std::vector<SDL_MessageBoxButtonData> data;
  // Kept only if no button below takes Escape; otherwise that button's id replaces it.
  int escape_id = cancelling_button(type);
  for (const BoxButton& button : buttons) {
    Uint32 flags = 0;
    if (button.return_key) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (button.escape_key) {
      flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
      escape_id = button.id;
    }
    // Only the label's pointer is stored, so the buttons vector must live until the box has
    // closed.
    data.push_back({flags, button.id, button.plain_label});
  }
  SDL_MessageBoxData box{};
  box.flags = icon_flag(message_box_icon(type)) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  box.window = owner;
  box.title = caption.c_str();
  box.message = text.c_str();
  box.numbuttons = static_cast<int>(data.size());
  // Taken after the loop because push_back may move the array.
  box.buttons = data.data();
  int chosen = -1;
  if (SDL_ShowMessageBox(&box, &chosen) != 0) return std::nullopt;
  // -1: the box was closed without a button.
  return chosen == -1 ? escape_id : chosen;
}

}  // namespace kobu::platform::sdl
