#pragma once
// One Dear ImGui dialog on the screen: its window, software renderer, ImGui context, fonts
// and modal event loop. The launcher, the font selection and the message boxes are drawn
// in one each.
#include <SDL.h>
#include <imgui.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialog_models.h"
#include "platform/display.h"
#include "platform/fonts.h"
#include "platform/sdl/dialog_driver.h"
#include "platform/sdl/sdl_window_system.h"

namespace kobu::platform::sdl {

inline constexpr float kDialogFontSize = 16.0f;
inline constexpr float kDialogPadding = 12.0f;  // around the dialog's contents

ImVec2 text_size(ImFont* font, const std::string& text);
// Whether the bytes start like a TrueType/OpenType font or a collection holding face
// `index`: the atlas builder trusts what it is given.
bool looks_like_font(const std::vector<char>& data, int index);
// A file's bytes; empty when it cannot be read.
std::vector<char> read_file_bytes(const std::string& path);
// ImGui labels with the control number after "##", so equal texts stay distinct controls.
std::string imgui_label(const std::string& text_utf8, int id);
// Tells the driver where the last item went.
void record(DialogFrame& frame, DialogItem kind, int id, std::string text, bool enabled = true, bool checked = false,
            std::string font = {});

// The usable area of the desktop a window is on (the first display's without a window).
PixelRect usable_area(SDL_Window* window);

// What the keys do in a dialog.
struct DialogKeys {
  std::optional<int> enter;   // the button Enter presses
  std::optional<int> escape;  // the button Escape, closing and a quit request press; none: they do nothing
  // Any other key pressed in the dialog (auto-repeats too): a button it presses, if any.
  std::function<std::optional<int>(SDL_Keycode key, bool repeat)> other;
};

// Fonts are added and built first, so that the layout can be measured before the window is
// made. The dialog is modal: input meant for the program's other windows is dropped while
// it runs (the owner is disabled, as on Windows), all but releases, so that no key or
// button stays held; their other events are kept and given back when it ends, except
// exposures, which repaint the window at once. A quit request is kept too.
class DialogSession {
 public:
  // `keyboard_navigation`: ImGui moves a focus between the controls with the arrow keys and
  // Tab; off where the dialog gives the arrow keys a meaning of its own.
  DialogSession(SdlWindowSystem& windows, const DialogDriver* driver, bool keyboard_navigation);
  ~DialogSession();
  DialogSession(const DialogSession&) = delete;
  DialogSession& operator=(const DialogSession&) = delete;

  // The dialog's own font: the face that stands in for "ＭＳ ゴシック" with `ranges` and
  // every character of `texts` (UTF-8); ImGui's built-in font when no face has a file.
  ImFont* add_ui_font(Fonts& fonts, const ImWchar* ranges, const std::vector<std::string>& texts);
  // A face at a pixel height with the characters of one text; nullptr when its file
  // cannot be read.
  ImFont* add_text_font(const FontFile& file, float size, const std::string& text);
  bool build_fonts();

  // Makes the window: centred on `owner` and modal for it, or centred on the desktop. A
  // dialog takes the keyboard when the program has it, or when `foreground` says so.
  bool open(const std::string& title, Size size, SDL_Window* owner, bool foreground = false);
  // The icon the window is shown with, from its first moment (so: before open); without
  // one, or with an empty picture, it has none.
  void set_icon(const ProgramPicture& icon) { icon_ = icon; }
  // A picture as a texture; nullptr when it cannot be made.
  SDL_Texture* picture_texture(const DialogPicture& picture);

  // Draws frames until `draw` answers with a button, or a key or a close request does.
  int run(const std::function<std::optional<int>(DialogFrame&)>& draw, const DialogKeys& keys);

 private:
  ImFont* add_font(const FontFile& file, float size, ImFontGlyphRangesBuilder& builder);
  std::vector<char>& font_data(const std::string& path);
  void read_pixels(DialogFrame& frame);
  // The next event, waiting up to `timeout_ms` for one; false when none came.
  bool wait_for_event(SDL_Event& e, Uint32 timeout_ms);
  // Sorts one event out; the button it presses, if any.
  std::optional<int> take_event(const SDL_Event& e, const DialogKeys& keys, bool& window_closed);
  void push_key(SDL_Keycode key);
  void push_close();

  SdlWindowSystem& windows_;
  const DialogDriver* driver_;
  ImGuiContext* previous_context_;
  ImGuiContext* context_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  Uint32 window_id_ = 0;
  Uint32 owner_id_ = 0;
  std::string title_;
  ProgramPicture icon_;
  bool platform_backend_ = false;
  bool renderer_backend_ = false;
  int cursor_shown_before_ = -1;
  std::vector<SDL_Texture*> textures_;
  std::vector<SDL_Event> kept_;
  // Font bytes and glyph ranges the atlas points into for its whole life.
  std::map<std::string, std::unique_ptr<std::vector<char>>> fonts_data_;
  std::vector<std::unique_ptr<ImVector<ImWchar>>> ranges_;
};

}  // namespace kobu::platform::sdl
