#include "platform/sdl/imgui_dialog_session.h"

#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <cfloat>
#include <cstdio>
#include <fstream>

#include "platform/sdl/dialog_placement.h"
#include "platform/sdl/sdl_pictures.h"
#include "platform/text/text_encoding.h"

namespace kobu::platform::sdl {
namespace {

// A hint set for a while and put back as it was afterwards.
class ScopedHint {
 public:
  ScopedHint(const char* name, const char* value) : name_(name) {
    if (const char* old = SDL_GetHint(name)) old_ = old;
    SDL_SetHint(name, value);
  }
  ~ScopedHint() {
    if (old_) {
      SDL_SetHint(name_, old_->c_str());
    } else {
      SDL_ResetHint(name_);
    }
  }
  ScopedHint(const ScopedHint&) = delete;
  ScopedHint& operator=(const ScopedHint&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The window an event belongs to; 0 for events of no window (quit, joysticks, ...).
Uint32 window_of(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE: return e.drop.windowID;
    default: return 0;
  }
}

// Input a disabled window never gets. Releases are not among it: a key or button pressed
// before the dialog opened must still come up.
bool is_press_or_motion(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL: return true;
    default: return false;
  }
}

SDL_Keycode keycode_of(DialogKey key) {
  switch (key) {
    case DialogKey::Enter: return SDLK_RETURN;
    case DialogKey::Escape: return SDLK_ESCAPE;
    case DialogKey::Up: return SDLK_UP;
    case DialogKey::Down: return SDLK_DOWN;
    case DialogKey::Left: return SDLK_LEFT;
    case DialogKey::Right: return SDLK_RIGHT;
    case DialogKey::Home: return SDLK_HOME;
    case DialogKey::End: return SDLK_END;
    case DialogKey::Y: return SDLK_y;
    case DialogKey::N: return SDLK_n;
    case DialogKey::None: break;
  }
  return SDLK_UNKNOWN;
}

std::uint32_t read_u32_be(const std::vector<char>& data, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
  return v;
}

}  // namespace

bool looks_like_font(const std::vector<char>& data, int index) {
  if (data.size() < 12) return false;
  const std::uint32_t tag = read_u32_be(data, 0);
  if (tag == 0x74746366) return index >= 0 && static_cast<std::uint32_t>(index) < read_u32_be(data, 8);  // "ttcf"
  return index == 0 && (tag == 0x00010000 || tag == 0x74727565 || tag == 0x4F54544F);  // 1.0, "true", "OTTO"
}

std::vector<char> read_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  if (size <= 0) return {};
  std::vector<char> data(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(data.data(), size)) return {};
  return data;
}

ImVec2 text_size(ImFont* font, const std::string& text) {
  return font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, text.c_str(), text.c_str() + text.size());
}

std::string imgui_label(const std::string& text_utf8, int id) { return text_utf8 + "##" + std::to_string(id); }

void record(DialogFrame& frame, DialogItem kind, int id, std::string text, bool enabled, bool checked,
            std::string font) {
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  frame.items.push_back({kind, id, std::move(text), min.x, min.y, max.x - min.x, max.y - min.y, enabled, checked,
                         std::move(font)});
}

PixelRect usable_area(SDL_Window* window) {
  int display = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
  if (display < 0) display = 0;
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(display, &r) != 0 && SDL_GetDisplayBounds(display, &r) != 0) return {};
  return {r.x, r.y, r.w, r.h};
}

DialogSession::DialogSession(SdlWindowSystem& windows, const DialogDriver* driver, bool keyboard_navigation)
    : windows_(windows), driver_(driver), previous_context_(ImGui::GetCurrentContext()) {
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  if (keyboard_navigation) io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  ImGui::StyleColorsLight();
}

DialogSession::~DialogSession() {
  if (renderer_backend_) ImGui_ImplSDLRenderer_Shutdown();
  if (platform_backend_) ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(context_);
  ImGui::SetCurrentContext(previous_context_);
  for (SDL_Texture* texture : textures_) SDL_DestroyTexture(texture);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) {
    // The keyboard goes back to the owner, which a bare X server would leave without it.
    SDL_Window* owner = SDL_GetWindowFromID(owner_id_);
    if (owner != nullptr && SDL_GetKeyboardFocus() == window_) SDL_SetWindowInputFocus(owner);
    SDL_DestroyWindow(window_);
  }
  for (SDL_Event& e : kept_) SDL_PushEvent(&e);
  if (cursor_shown_before_ >= 0) SDL_ShowCursor(cursor_shown_before_);
}

ImFont* DialogSession::add_ui_font(Fonts& fonts, const ImWchar* ranges, const std::vector<std::string>& texts) {
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(ranges);
  for (const std::string& text : texts) builder.AddText(text.c_str(), text.c_str() + text.size());
  ImFont* font = nullptr;
  if (std::optional<FontFile> file = fonts.font_file_for_face(sjis("ＭＳ ゴシック")))
    font = add_font(*file, kDialogFontSize, builder);
  if (font == nullptr) {
    std::fputs("kobu: no Japanese font for the dialogs; Japanese text shows as '?'\n", stderr);
    ImFontConfig config;
    config.SizePixels = kDialogFontSize;
    font = ImGui::GetIO().Fonts->AddFontDefault(&config);
  }
  return font;
}

ImFont* DialogSession::add_text_font(const FontFile& file, float size, const std::string& text) {
  ImFontGlyphRangesBuilder builder;
  builder.AddText(text.c_str(), text.c_str() + text.size());
  return add_font(file, size, builder);
}

bool DialogSession::build_fonts() { return ImGui::GetIO().Fonts->Build(); }

bool DialogSession::open(const std::string& title, Size size, SDL_Window* owner, bool foreground) {
  const bool program_has_keyboard = SDL_GetKeyboardFocus() != nullptr;
  const PixelRect usable = usable_area(owner);
  PixelRect over = usable;
  Uint32 owner_flags = owner != nullptr ? SDL_GetWindowFlags(owner) : 0;
  // A hidden or minimized owner has no place to be centred on.
  if ((owner_flags & SDL_WINDOW_SHOWN) != 0 && (owner_flags & SDL_WINDOW_MINIMIZED) == 0) {
    SDL_GetWindowPosition(owner, &over.x, &over.y);
    SDL_GetWindowSize(owner, &over.width, &over.height);
  }
  // The position is worked out here, not left to SDL or a window manager: without one
  // (a bare X server) nothing else would centre the dialog on its owner.
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (usable.width > 0 && usable.height > 0) {
    const Point at = dialog_position(over, size, usable);
    x = at.x;
    y = at.y;
  }
  // Above a topmost owner (a full-screen game) the dialog must be topmost too to be seen.
  const Uint32 flags = SDL_WINDOW_HIDDEN | (owner_flags & SDL_WINDOW_ALWAYS_ON_TOP);
  window_ = SDL_CreateWindow(title.c_str(), x, y, size.width, size.height, flags);
  if (window_ == nullptr) return false;
  // Told before the window is mapped, so that a window manager treats it as the owner's
  // dialog from the start (X11 only).
  if (owner != nullptr) {
    SDL_SetWindowModalFor(window_, owner);
    owner_id_ = SDL_GetWindowID(owner);
  }
  {
    // The software renderer on the driver's own window framebuffer: SDL would otherwise
    // put the framebuffer in a GL texture, making a context current behind the game's back.
    const ScopedHint framebuffer(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_ == nullptr) return false;
  platform_backend_ = ImGui_ImplSDL2_InitForSDLRenderer(window_);
  renderer_backend_ = ImGui_ImplSDLRenderer_Init(renderer_);
  if (!platform_backend_ || !renderer_backend_) return false;
  if (SDL_Surface* icon = surface_of(icon_)) {
    SDL_SetWindowIcon(window_, icon);  // SDL keeps a copy
    SDL_FreeSurface(icon);
  }
  SDL_ShowWindow(window_);
  // A dialog of the program in front takes the keyboard from its owner; it does not pull
  // the program in front of the one the user works in unless asked to.
  if (foreground || program_has_keyboard) {
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);  // drivers without a desktop cannot; nothing is lost
  }
  window_id_ = SDL_GetWindowID(window_);
  title_ = title;
  cursor_shown_before_ = SDL_ShowCursor(SDL_QUERY);
  SDL_ShowCursor(SDL_ENABLE);
  return true;
}

SDL_Texture* DialogSession::picture_texture(const DialogPicture& picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
    return nullptr;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, picture.width, picture.height);
  if (texture == nullptr) return nullptr;
  SDL_UpdateTexture(texture, nullptr, picture.pixels.data(), picture.width * 4);
  textures_.push_back(texture);
  return texture;
}

// Not SDL_WaitEventTimeout: while it waits, SDL's X11 driver wakes itself with an event sent
// to one of the program's windows over a second connection to the server, which can reach
// the server after the window is gone (the dialog closing on the key just read); the error
// that comes back ends the program (Xlib's default handling of an error). Looking at the
// queue every few milliseconds sends no such event.
bool DialogSession::wait_for_event(SDL_Event& e, Uint32 timeout_ms) {
  const Uint64 until = SDL_GetTicks64() + timeout_ms;
  for (;;) {
    if (SDL_PollEvent(&e) != 0) return true;
    if (SDL_GetTicks64() >= until) return false;
    SDL_Delay(4);
  }
}

std::optional<int> DialogSession::take_event(const SDL_Event& e, const DialogKeys& keys, bool& window_closed) {
  if (e.type == SDL_QUIT) {
    // Closing the last window makes SDL ask to quit: that one is the dialog's own.
    if (!window_closed) kept_.push_back(e);
    return keys.escape;
  }
  if (window_of(e) != window_id_) {
    // The game's window is painted while the dialog covers part of it, as the modal loop
    // of a Windows dialog dispatches paints to the other windows: its procedure presents
    // the last picture again (SDL keeps nothing of a window's contents over an exposure).
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED && windows_.paint_now(e.window.windowID))
      return std::nullopt;
    if (!is_press_or_motion(e)) kept_.push_back(e);
    return std::nullopt;
  }
  ImGui_ImplSDL2_ProcessEvent(&e);
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
    window_closed = true;
    return keys.escape;
  }
  if (e.type != SDL_KEYDOWN) return std::nullopt;
  const SDL_Keycode key = e.key.keysym.sym;
  // An auto-repeat of a key held since before the dialog opened does not answer it.
  const bool repeat = e.key.repeat != 0;
  if (key == SDLK_ESCAPE) return repeat ? std::nullopt : keys.escape;
  if (key == SDLK_RETURN || key == SDLK_KP_ENTER) return repeat ? std::nullopt : keys.enter;
  return keys.other ? keys.other(key, repeat) : std::nullopt;
}

int DialogSession::run(const std::function<std::optional<int>(DialogFrame&)>& draw, const DialogKeys& keys) {
  DialogInput input;
  bool want_pixels = false;
  for (int number = 1;; ++number) {
    bool window_closed = false;
    std::optional<int> answer;
    SDL_Event e;
    bool have = driver_ != nullptr ? SDL_PollEvent(&e) != 0 : wait_for_event(e, 100);
    for (; have; have = SDL_PollEvent(&e) != 0) {
      const std::optional<int> pressed = take_event(e, keys, window_closed);
      if (!answer) answer = pressed;
    }
    if (answer) return *answer;

    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    if (driver_ != nullptr) {
      io.MousePos = input.x < 0 || input.y < 0 ? ImVec2(-FLT_MAX, -FLT_MAX) : ImVec2(input.x, input.y);
      io.MouseDown[0] = input.button_down;
    }
    ImGui::NewFrame();
    DialogFrame frame;
    frame.title = title_;
    SDL_GetWindowPosition(window_, &frame.x, &frame.y);
    frame.width = static_cast<int>(io.DisplaySize.x);
    frame.height = static_cast<int>(io.DisplaySize.y);
    frame.number = number;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kDialogPadding, kDialogPadding));
    ImGui::Begin("##dialog", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::PopStyleVar();
    const std::optional<int> pressed = draw(frame);
    ImGui::End();
    ImGui::Render();

    const ImVec4 background = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(background.x * 255), static_cast<Uint8>(background.y * 255),
                           static_cast<Uint8>(background.z * 255), 255);
    SDL_RenderClear(renderer_);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    if (want_pixels) read_pixels(frame);
    SDL_RenderPresent(renderer_);
    if (pressed) return *pressed;

    if (driver_ != nullptr) {
      input = (*driver_)(frame);
      want_pixels = input.capture;
      if (input.key != DialogKey::None) push_key(keycode_of(input.key));
      if (input.close) push_close();
    }
  }
}

ImFont* DialogSession::add_font(const FontFile& file, float size, ImFontGlyphRangesBuilder& builder) {
  std::vector<char>& bytes = font_data(file.path);
  // The low 16 bits are the face in a collection; the high ones a variable font's instance.
  const int face = file.index & 0xFFFF;
  if (!looks_like_font(bytes, face)) return nullptr;
  auto ranges = std::make_unique<ImVector<ImWchar>>();
  builder.BuildRanges(ranges.get());
  ImFontConfig config;
  config.FontDataOwnedByAtlas = false;
  config.FontNo = face;
  config.OversampleH = config.OversampleV = 1;
  config.PixelSnapH = true;
  ImFont* font = ImGui::GetIO().Fonts->AddFontFromMemoryTTF(bytes.data(), static_cast<int>(bytes.size()), size,
                                                            &config, ranges->Data);
  ranges_.push_back(std::move(ranges));
  return font;
}

// A font file's bytes, read once however many fonts use it.
std::vector<char>& DialogSession::font_data(const std::string& path) {
  std::unique_ptr<std::vector<char>>& data = fonts_data_[path];
  if (!data) data = std::make_unique<std::vector<char>>(read_file_bytes(path));
  return *data;
}

void DialogSession::read_pixels(DialogFrame& frame) {
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return;
  frame.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, frame.pixels.data(), width * 4) != 0)
    frame.pixels.clear();
}

void DialogSession::push_key(SDL_Keycode key) {
  for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = window_id_;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
  }
}

void DialogSession::push_close() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = window_id_;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&e);
}

}  // namespace kobu::platform::sdl
