/*
 * Two ways of choosing a face, by part of its name or from a dialog, work on the platform's list
 * of usable faces and store the result through one helper that limits its length. Settings are
 * written only on the paths that return true.
 */
#include "screen/font_choice.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text/cp932_search.h"
#include "platform/text/text_encoding.h"

namespace kobu::screen {
namespace {

// `font_face` holds at most 255 bytes; a longer name is cut before the character that
// would not fit.
void set_font_face(base::Settings& settings, const std::string& face) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < face.size();) {
    // With 254 single-byte characters and then a two-byte one, `next` is 256, so `end` stays 254
    // and neither half is kept. A lead byte that ends the name without its second byte is dropped
    // too.
    const std::size_t next = i + (platform::is_cp932_lead_byte(static_cast<unsigned char>(face[i])) ? 2 : 1);
    if (next > 255 || next > face.size()) break;
    end = i = next;
  }
  settings.font_face = face.substr(0, end);
}

}  // namespace

bool font_auto_select(base::Settings& settings, platform::Platform& platform, std::string_view text) {
  // When several faces match, the platform's list order decides.
  for (const std::string& face : platform.fonts().usable_font_faces()) {
    if (platform::cp932_find(face, text) != std::string_view::npos) {
      set_font_face(settings, face);
      return true;
    }
  }
  return false;
}

bool font_dialog(base::Settings& settings, platform::Platform& platform, base::Diagnostics& diagnostics,
                 platform::WindowHandle owner) {
  platform::FontDialogModel model;
  model.dialog = kFontDialog;
  model.caption = platform::sjis("フォント選択");
  model.owner = owner;
  model.list_id = kFontList;
  model.faces = platform.fonts().usable_font_faces();
  const auto current = std::find(model.faces.begin(), model.faces.end(), settings.font_face);
  // −1 stands for a current face that is not in the list.
  model.selected = current != model.faces.end() ? static_cast<int>(current - model.faces.begin()) : -1;
  model.label = {kFontLabel, platform::sjis("下のフォントから選んでください")};
  model.label_font = {16, 8};
  model.ok_button = {kFontOkButton, platform::sjis("これで決定")};
  model.cancel_button = {kFontCancelButton, platform::sjis("元に戻そう")};

  platform::FontDialogResult result;
  diagnostics.show_dialog([&] { result = platform.dialogs().font_dialog(model); });
  // OK with no face selected counts as a cancel; the range is checked before the index is cast to
  // unsigned.
  if (result.button != kFontOkButton || result.selected < 0 || result.selected >= static_cast<int>(model.faces.size()))
    return false;
  // The index refers to the list the dialog was given, so the name is taken from `model.faces`
  // rather than a newly fetched list.
  set_font_face(settings, model.faces[static_cast<std::size_t>(result.selected)]);
  return true;
}

}  // namespace kobu::screen
