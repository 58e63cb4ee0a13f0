/*
 * Shows the launcher and the font selection as modal ImGui dialogs and returns the button pressed
 * with the choice made. Both take the same steps: turn the CP932 texts into UTF-8, add the fonts
 * and build the atlas, measure the texts to size the window, open it, then run a lambda for each
 * frame until a button id comes out. The choice is a local that the frame lambda and the key
 * handler both capture by reference, so mouse and arrow keys work on one value.
 */
#include "platform/sdl/imgui_dialogs.h"

#include <algorithm>
#include <optional>

#include "platform/sdl/imgui_dialog_session.h"
#include "platform/text/text_encoding.h"

namespace kobu::platform::sdl {
namespace {

constexpr float kPadding = kDialogPadding;
constexpr float kFontSize = kDialogFontSize;
constexpr float kMinButtonWidth = 96.0f;

// The width of a row of two buttons that fit both texts.
float button_width(ImFont* font, const std::string& a, const std::string& b) {
  const float text = std::max(text_size(font, a).x, text_size(font, b).x);
  return std::max(kMinButtonWidth, text + 2 * ImGui::GetStyle().FramePadding.x + 16);
}

// Two buttons at the right edge; the id of the one pressed.
std::optional<int> button_row(DialogFrame& frame, float content_width, float width, const DialogControl& first,
                              const DialogControl& second) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float frame_height = kFontSize + 2 * style.FramePadding.y;
  std::optional<int> pressed;
  // With contents 300 wide, buttons of 96 and a spacing of 8, the row starts at 12 + 300 - 192 - 8
  // = 112 and the second button ends at 312, the right edge of the contents.
  ImGui::SetCursorPosX(kPadding + content_width - 2 * width - style.ItemSpacing.x);
  for (const DialogControl* button : {&first, &second}) {
    const std::string text = cp932_to_utf8(button->text);
    ImGui::BeginDisabled(!button->enabled);
    if (ImGui::Button(imgui_label(text, button->id).c_str(), ImVec2(width, frame_height))) pressed = button->id;
    ImGui::EndDisabled();
    record(frame, DialogItem::Button, button->id, text, button->enabled);
    if (button == &first) ImGui::SameLine();
  }
  return pressed;
}

// The highlighted entry of a list of `count` after a key, as a list box moves it: Up and
// Down by one, Home and End to the ends; from no highlight, each of them takes the first
// entry but End, which takes the last. nullopt for other keys.
std::optional<int> highlight_after(SDL_Keycode key, int selected, int count) {
  // Without this an empty list would answer 0 for Home and -1 for End, neither of them an entry.
  if (count <= 0) return std::nullopt;
  switch (key) {
    case SDLK_UP: return selected < 0 ? 0 : std::max(0, selected - 1);
    case SDLK_DOWN: return selected < 0 ? 0 : std::min(count - 1, selected + 1);
    case SDLK_HOME: return 0;
    case SDLK_END: return count - 1;
    default: return std::nullopt;
  }
}

// The radio button checked after an arrow key, as a Windows dialog moves the check through
// its group: Down and Right to the next enabled button, Up and Left to the one before, round
// from the last to the first; with none checked, to the first or the last. nullopt for other
// keys and for a group without an enabled button.
std::optional<int> radio_after(SDL_Keycode key, const std::vector<DialogControl>& radios, int checked) {
  int step = 0;
  if (key == SDLK_DOWN || key == SDLK_RIGHT) step = 1;
  if (key == SDLK_UP || key == SDLK_LEFT) step = -1;
  const int count = static_cast<int>(radios.size());
  if (step == 0 || count == 0) return std::nullopt;
  int at = -1;
  for (int i = 0; i < count; ++i)
    if (radios[static_cast<std::size_t>(i)].id == checked) at = i;
  if (at < 0) at = step > 0 ? count - 1 : 0;  // the first step then lands on an end
  // Taking count steps brings the search back to where it began, so a checked button stays checked
  // when no other is enabled. C++ keeps the sign in %, hence the second one: from 0 with step -1
  // and count 3, -1 % 3 is -1, plus 3 is 2, the last button.
  for (int n = 1; n <= count; ++n) {
    const DialogControl& radio = radios[static_cast<std::size_t>(((at + step * n) % count + count) % count)];
    if (radio.enabled) return radio.id;
  }
  return std::nullopt;
}

// Scrolls the list just enough to show the item drawn last whole.
void keep_in_view() {
  // Window position and item rectangle are both in screen coordinates, so they compare directly;
  // an item wholly inside causes no scroll.
  const float top = ImGui::GetWindowPos().y, bottom = top + ImGui::GetWindowHeight();
  if (ImGui::GetItemRectMin().y < top) {
    ImGui::SetScrollHereY(0.0f);
  } else if (ImGui::GetItemRectMax().y > bottom) {
    ImGui::SetScrollHereY(1.0f);
  }
}

}  // namespace

std::optional<LauncherResult> ImguiDialogs::run_launcher(const LauncherModel& model, const DialogDriver* driver) {
  // The arrow keys move the check through the radio buttons, not a focus between controls.
  DialogSession session(windows_, driver, false);
  const std::string caption = cp932_to_utf8(model.caption);
  const std::string group = cp932_to_utf8(model.display_group);
  const std::string start = cp932_to_utf8(model.start_button.text);
  const std::string end = cp932_to_utf8(model.end_button.text);
  std::vector<std::string> texts{caption, group, start, end};
  for (const DialogControl& radio : model.radios) texts.push_back(cp932_to_utf8(radio.text));
  ImFont* font = session.add_ui_font(fonts_, ImGui::GetIO().Fonts->GetGlyphRangesJapanese(), texts);
  if (!session.build_fonts()) return std::nullopt;

  // The layout: the picture, the group with one radio button a line, the buttons.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float frame_height = kFontSize + 2 * style.FramePadding.y;
  const float buttons = button_width(font, start, end);
  float content_width = std::max(static_cast<float>(model.picture.width), 2 * buttons + style.ItemSpacing.x);
  // The first four texts are the caption, the group title and the two buttons; the radio texts
  // follow in the model's order, and the frame relies on that too when it reads texts[4 + i].
  for (std::size_t i = 4; i < texts.size(); ++i)
    content_width = std::max(content_width, text_size(font, texts[i]).x + frame_height + style.ItemInnerSpacing.x +
                                                2 * style.WindowPadding.x);
  const float radios = static_cast<float>(model.radios.size());
  const float group_height =
      kFontSize + radios * (frame_height + style.ItemSpacing.y) + 2 * style.WindowPadding.y;
  // The terms follow the items in the order the frame draws them, so an item added there needs its
  // height added here, or the button row runs past the window's bottom.
  const float height = kPadding + static_cast<float>(model.picture.height) + style.ItemSpacing.y + group_height +
                       style.ItemSpacing.y + frame_height + kPadding;
  session.set_icon(model.icon);
  if (!session.open(caption, {static_cast<int>(content_width + 2 * kPadding), static_cast<int>(height)}, nullptr))
    return std::nullopt;
  // A texture belongs to a renderer, so this has to come after open.
  SDL_Texture* picture = session.picture_texture(model.picture);

  const ImVec2 picture_size(static_cast<float>(model.picture.width), static_cast<float>(model.picture.height));
  // 0 stands for no radio checked, so a radio's id has to be nonzero; of several marked in the
  // model, the first counts.
  int checked = 0;
  for (const DialogControl& radio : model.radios) {
    if (radio.checked && checked == 0) checked = radio.id;
  }
  DialogKeys keys{model.start_button.id, model.end_button.id, [&](SDL_Keycode key, bool) -> std::optional<int> {
                    if (const std::optional<int> next = radio_after(key, model.radios, checked)) checked = *next;
                    return std::nullopt;
                  }};
  const int button = session.run(
      [&](DialogFrame& frame) -> std::optional<int> {
        ImGui::PushFont(font);
        if (picture != nullptr) {
          ImGui::Image(picture, picture_size);
          record(frame, DialogItem::Picture, model.picture.resource, {});
        } else {
          ImGui::Dummy(picture_size);
        }
        ImGui::BeginChild("##group", ImVec2(content_width, group_height), true);
        ImGui::TextUnformatted(group.c_str());
        record(frame, DialogItem::Group, 0, group);
        for (std::size_t i = 0; i < model.radios.size(); ++i) {
          const DialogControl& radio = model.radios[i];
          const std::string text = texts[4 + i];
          ImGui::BeginDisabled(!radio.enabled);
          if (ImGui::RadioButton(imgui_label(text, radio.id).c_str(), checked == radio.id)) checked = radio.id;
          ImGui::EndDisabled();
          record(frame, DialogItem::Radio, radio.id, text, radio.enabled, checked == radio.id);
        }
        ImGui::EndChild();
        const std::optional<int> pressed =
            button_row(frame, content_width, buttons, model.start_button, model.end_button);
        ImGui::PopFont();
        return pressed;
      },
      keys);

  LauncherResult result;
  result.button = button;
  result.checked_radio = checked;
  result.checks = model.hidden_checks;
  return result;
}

std::optional<FontDialogResult> ImguiDialogs::font_dialog(const FontDialogModel& model, const DialogDriver* driver) {
  // The arrow keys move the highlight, not a focus between the controls.
  DialogSession session(windows_, driver, false);
  const std::string caption = cp932_to_utf8(model.caption);
  const std::string prompt = cp932_to_utf8(model.label.text);
  const std::string ok = cp932_to_utf8(model.ok_button.text);
  const std::string cancel = cp932_to_utf8(model.cancel_button.text);
  std::vector<std::string> texts{caption, prompt, ok, cancel};
  std::vector<std::string> faces;
  for (const std::string& face : model.faces) faces.push_back(cp932_to_utf8(face));
  texts.insert(texts.end(), faces.begin(), faces.end());
  ImFont* font = session.add_ui_font(fonts_, ImGui::GetIO().Fonts->GetGlyphRangesJapanese(), texts);
  // The label in every face of the list, so that a new highlight only picks another font.
  const float label_size = model.label_font.height > 0 ? static_cast<float>(model.label_font.height) : kFontSize;
  // Runs parallel to model.faces, with nullptr where a face has no file or its file cannot be
  // read. The lookup takes the name as the model has it, in CP932, not the UTF-8 copy that is
  // drawn.
  std::vector<ImFont*> face_fonts;
  for (const std::string& face : model.faces) {
    const std::optional<FontFile> file = fonts_.font_file_for_face(face);
    face_fonts.push_back(file ? session.add_text_font(*file, label_size, prompt) : nullptr);
  }
  if (!session.build_fonts()) return std::nullopt;

  const ImGuiStyle& style = ImGui::GetStyle();
  const float frame_height = kFontSize + 2 * style.FramePadding.y;
  const float buttons = button_width(font, ok, cancel);
  float content_width = std::max(280.0f, 2 * buttons + style.ItemSpacing.x);
  content_width = std::max(content_width, text_size(font, prompt).x);
  for (const std::string& face : faces)
    content_width = std::max(content_width, text_size(font, face).x + 2 * style.FramePadding.x + 24);
  // Two faces give 4.25 rows, six give 6.25 and twenty give 8.25; the quarter lets a slice of the
  // next entry show in a longer list.
  const float rows = std::clamp(static_cast<float>(model.faces.size()), 4.0f, 8.0f) + 0.25f;
  const float list_height = rows * (kFontSize + style.ItemSpacing.y) + 2 * style.FramePadding.y;
  const float height = kPadding + list_height + style.ItemSpacing.y + label_size + style.ItemSpacing.y * 3 +
                       frame_height + kPadding;
  if (!session.open(caption, {static_cast<int>(content_width + 2 * kPadding), static_cast<int>(height)},
                    windows_.sdl_window(model.owner)))
    return std::nullopt;

  const int count = static_cast<int>(model.faces.size());
  // An index outside the list becomes -1, no highlight, which keeps the lookups in faces and
  // face_fonts within bounds.
  int selected = model.selected >= 0 && model.selected < count ? model.selected : -1;
  // The list is scrolled from here in two cases only: the first frame centres the starting
  // highlight, and a key that changed the highlight brings its row into view. Both flags are
  // cleared after the frame that used them, so later frames leave the list where the user scrolls
  // it.
  bool first_frame = true, moved = false;
  DialogKeys keys{model.ok_button.id, model.cancel_button.id, [&](SDL_Keycode key, bool) -> std::optional<int> {
                    if (const std::optional<int> next = highlight_after(key, selected, count)) {
                      moved = moved || *next != selected;
                      selected = *next;
                    }
                    return std::nullopt;
                  }};
  const int button = session.run(
      [&](DialogFrame& frame) -> std::optional<int> {
        ImGui::PushFont(font);
        if (ImGui::BeginListBox("##faces", ImVec2(content_width, list_height))) {
          for (int i = 0; i < count; ++i) {
            const std::string& face = faces[static_cast<std::size_t>(i)];
            if (ImGui::Selectable(imgui_label(face, i).c_str(), selected == i)) selected = i;
            if (first_frame && selected == i) ImGui::SetScrollHereY();
            if (moved && selected == i) keep_in_view();
            record(frame, DialogItem::ListEntry, i, face);
          }
          ImGui::EndListBox();
        }
        // Recorded after EndListBox, when the last item is the list as a whole and not its last
        // row.
        record(frame, DialogItem::List, model.list_id, {});
        // A click changes the highlight in the middle of the loop, after the rows above were
        // recorded; setting the checks afterwards leaves one row checked, or none without a
        // highlight.
        for (DialogItemView& entry : frame.items) {
          if (entry.kind == DialogItem::ListEntry) entry.checked = selected == entry.id;
        }
        first_frame = moved = false;

        ImGui::Dummy(ImVec2(0, style.ItemSpacing.y));
        // Read after the list, so a click shows in the label in the same frame. A face without a
        // font leaves the dialog's own font in place, and the record then names no font.
        ImFont* face_font = selected >= 0 ? face_fonts[static_cast<std::size_t>(selected)] : nullptr;
        if (face_font != nullptr) ImGui::PushFont(face_font);
        ImGui::TextUnformatted(prompt.c_str());
        if (face_font != nullptr) ImGui::PopFont();
        record(frame, DialogItem::Label, model.label.id, prompt, true, false,
               face_font != nullptr ? faces[static_cast<std::size_t>(selected)] : std::string());
        ImGui::Dummy(ImVec2(0, style.ItemSpacing.y));
        const std::optional<int> pressed =
            button_row(frame, content_width, buttons, model.ok_button, model.cancel_button);
        ImGui::PopFont();
        return pressed;
      },
      keys);

  // The highlight comes back whichever button ended the dialog, so a caller has to look at the
  // button before using it; it is -1 when nothing was highlighted.
  FontDialogResult result;
  result.button = button;
  result.selected = selected;
  return result;
}

}  // namespace kobu::platform::sdl
