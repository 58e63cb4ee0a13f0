// The message box of the SDL platform, drawn with Dear ImGui in the Japanese face: the
// icon and the text in a white panel, the buttons right-aligned in a grey strip below, as a
// Japanese Windows shows it. Enter presses the default (first) button; Escape, the close
// button and a quit request press Cancel, or OK in a box of one button, and do nothing in a
// Yes/No box, which has no way out but its buttons; a button's letter ("はい(Y)") presses it.
#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/dialogs.h"
#include "platform/sdl/imgui_dialog_session.h"
#include "platform/sdl/imgui_dialogs.h"
#include "platform/sdl/message_box_icons.h"
#include "platform/sdl/message_box_layout.h"
#include "platform/sdl/message_box_text.h"
#include "platform/text/text_encoding.h"

namespace kobu::platform::sdl {
namespace {

constexpr float kLineGap = 2.0f;   // between lines of text
constexpr float kTabColumns = 8;   // tab stops stand every eight average characters

ImVec4 rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }
ImU32 rgb32(int r, int g, int b) { return IM_COL32(r, g, b, 255); }

const ImU32 kStripColour = rgb32(240, 240, 240);
const ImU32 kStripEdge = rgb32(223, 223, 223);
const ImU32 kFocusBlue = rgb32(0, 120, 215);
// A thin frame round the whole box, which shows it apart from the game even where no
// window manager draws one.
const ImU32 kFrameColour = rgb32(160, 160, 160);

// Flat grey buttons with a thin frame on white, black text.
void use_box_style() {
  ImGuiStyle& style = ImGui::GetStyle();
  style.FrameRounding = 0;
  style.FrameBorderSize = 1;
  style.WindowBorderSize = 0;  // the box draws its own frame
  style.Colors[ImGuiCol_WindowBg] = rgb(255, 255, 255);
  style.Colors[ImGuiCol_Text] = rgb(0, 0, 0);
  style.Colors[ImGuiCol_Button] = rgb(225, 225, 225);
  style.Colors[ImGuiCol_ButtonHovered] = rgb(229, 241, 251);
  style.Colors[ImGuiCol_ButtonActive] = rgb(204, 228, 247);
  style.Colors[ImGuiCol_Border] = rgb(173, 173, 173);
  style.Colors[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
}

float advance(ImFont* font, std::string_view character) {
  return font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, character.data(), character.data() + character.size()).x;
}

// What each key presses in a box with these buttons.
DialogKeys box_keys(const std::vector<BoxButton>& buttons) {
  DialogKeys keys;
  keys.enter = buttons.front().id;
  for (const BoxButton& button : buttons) {
    if (button.escape_key) keys.escape = button.id;
  }
  keys.other = [buttons](SDL_Keycode key, bool repeat) -> std::optional<int> {
    if (repeat) return std::nullopt;
    for (const BoxButton& button : buttons) {
      const char letter = accelerator(button.label);
      if (letter != 0 && key == static_cast<SDL_Keycode>(letter)) return button.id;
    }
    return std::nullopt;
  };
  return keys;
}

}  // namespace

std::optional<int> ImguiDialogs::message_box(WindowHandle owner, std::string_view text_cp932,
                                             std::string_view caption_cp932, std::uint32_t type,
                                             const DialogDriver* driver) {
  DialogSession session(windows_, driver, false);
  const std::string caption = cp932_to_utf8(caption_cp932);
  const std::string text = cp932_to_utf8(text_cp932);
  const std::vector<BoxButton> buttons = message_box_buttons(type);
  std::vector<std::string> labels;
  for (const BoxButton& button : buttons) labels.push_back(shown_label(button.label));
  std::vector<std::string> texts{caption, text};
  texts.insert(texts.end(), labels.begin(), labels.end());
  // The atlas holds the characters of this box only: it is made anew for every box.
  ImFont* font = session.add_ui_font(fonts_, ImGui::GetIO().Fonts->GetGlyphRangesDefault(), texts);
  if (!session.build_fonts()) return std::nullopt;
  use_box_style();

  const BoxIcon icon = message_box_icon(type);
  SDL_Window* owner_window = windows_.sdl_window(owner);
  const PixelRect desktop = usable_area(owner_window);
  const auto measure = [font](std::string_view character) { return advance(font, character); };
  const std::vector<TextLine> lines =
      lay_out_box_text(text, measure, kTabColumns * advance(font, "x"),
                       static_cast<float>(message_box_text_limit(desktop.width, icon != BoxIcon::None)));
  float widest = 0;
  for (const TextLine& line : lines) widest = std::max(widest, line.width);
  const float pitch = font->FontSize + kLineGap;
  const int text_height = static_cast<int>(std::ceil(static_cast<float>(lines.size()) * pitch - kLineGap));
  int button_width = kBoxButtonWidth;
  for (const std::string& label : labels)
    button_width = std::max(button_width, static_cast<int>(std::ceil(text_size(font, label).x)) + 2 * kBoxButtonPadding);

  Size text_area{static_cast<int>(std::ceil(widest)), text_height};
  BoxGeometry g = message_box_geometry(text_area, icon != BoxIcon::None, static_cast<int>(buttons.size()), button_width);
  // A text taller than the desktop scrolls in what room there is.
  const bool scrolls = desktop.height > 0 && g.window.height > desktop.height;
  if (scrolls) {
    text_area.height = std::max(static_cast<int>(pitch), text_height - (g.window.height - desktop.height));
    text_area.width += static_cast<int>(ImGui::GetStyle().ScrollbarSize);
    g = message_box_geometry(text_area, icon != BoxIcon::None, static_cast<int>(buttons.size()), button_width);
  }
  if (!session.open(caption, g.window, owner_window, (type & MB_SETFOREGROUND) != 0)) return std::nullopt;

  const auto to_imvec = [](int x, int y) { return ImVec2(static_cast<float>(x), static_cast<float>(y)); };
  return session.run(
      [&](DialogFrame& frame) -> std::optional<int> {
        ImDrawList& list = *ImGui::GetWindowDrawList();
        // The strip reaches the window's edges, past the padding the contents keep to.
        list.PushClipRect(to_imvec(0, 0), to_imvec(g.window.width, g.window.height));
        list.AddRectFilled(to_imvec(g.strip.x, g.strip.y), to_imvec(g.strip.x + g.strip.width, g.window.height),
                           kStripColour);
        list.AddLine(to_imvec(0, g.strip.y), to_imvec(g.window.width, g.strip.y), kStripEdge);
        list.AddRect(to_imvec(0, 0), to_imvec(g.window.width, g.window.height), kFrameColour);
        list.PopClipRect();
        if (icon != BoxIcon::None) {
          draw_box_icon(list, icon, to_imvec(g.icon.x, g.icon.y));
          ImGui::SetCursorPos(to_imvec(g.icon.x, g.icon.y));
          ImGui::Dummy(to_imvec(g.icon.width, g.icon.height));
          record(frame, DialogItem::Icon, static_cast<int>(type & MB_ICONMASK), {});
        }

        ImGui::PushFont(font);
        ImGui::SetCursorPos(to_imvec(g.text.x, g.text.y));
        ImGui::BeginChild("##text", to_imvec(g.text.width, g.text.height), false,
                          scrolls ? ImGuiWindowFlags_None : ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
        for (std::size_t i = 0; i < lines.size(); ++i) {
          for (const TextRun& run : lines[i].runs) {
            ImGui::SetCursorPos(ImVec2(run.x, static_cast<float>(i) * pitch));
            ImGui::TextUnformatted(run.text.c_str(), run.text.c_str() + run.text.size());
            record(frame, DialogItem::Text, static_cast<int>(i), run.text);
          }
        }
        ImGui::EndChild();

        std::optional<int> pressed;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
          const PixelRect& r = g.buttons[i];
          ImGui::SetCursorPos(to_imvec(r.x, r.y));
          if (ImGui::Button(imgui_label(labels[i], buttons[i].id).c_str(), to_imvec(r.width, r.height)))
            pressed = buttons[i].id;
          // The default button, and the one under the pointer, wear a blue frame.
          if (i == 0 || ImGui::IsItemHovered())
            list.AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), kFocusBlue);
          record(frame, DialogItem::Button, buttons[i].id, labels[i]);
        }
        ImGui::PopFont();
        return pressed;
      },
      box_keys(buttons));
}

}  // namespace kobu::platform::sdl
