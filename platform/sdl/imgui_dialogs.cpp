#include "platform/sdl/imgui_dialogs.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/text_encoding.h"

namespace kobu::platform::sdl {
namespace {

constexpr float kFontSize = 16.0f;
constexpr float kPadding = 12.0f;
constexpr float kMinButtonWidth = 96.0f;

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

std::uint32_t read_u32_be(const std::vector<char>& data, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
  return v;
}

// Whether the bytes start like a TrueType/OpenType font or a collection holding face
// `index`: the atlas builder trusts what it is given.
bool looks_like_font(const std::vector<char>& data, int index) {
  if (data.size() < 12) return false;
  const std::uint32_t tag = read_u32_be(data, 0);
  if (tag == 0x74746366) return index >= 0 && static_cast<std::uint32_t>(index) < read_u32_be(data, 8);  // "ttcf"
  return index == 0 && (tag == 0x00010000 || tag == 0x74727565 || tag == 0x4F54544F);  // 1.0, "true", "OTTO"
}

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

std::vector<char> read_file(const std::string& path) {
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

// ImGui labels with the control number after "##", so equal texts stay distinct controls.
std::string label(const std::string& text_utf8, int id) { return text_utf8 + "##" + std::to_string(id); }

void record(DialogFrame& frame, DialogItem kind, int id, std::string text, bool enabled = true, bool checked = false,
            std::string font = {}) {
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  frame.items.push_back({kind, id, std::move(text), min.x, min.y, max.x - min.x, max.y - min.y, enabled, checked,
                         std::move(font)});
}

// One dialog on the screen: its window, renderer, ImGui context and fonts. Fonts are added
// and built first, so that the layout can be measured before the window is made.
class DialogSession {
 public:
  explicit DialogSession(const DialogDriver* driver) : driver_(driver), previous_context_(ImGui::GetCurrentContext()) {
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::StyleColorsLight();
  }

  ~DialogSession() {
    if (renderer_backend_) ImGui_ImplSDLRenderer_Shutdown();
    if (platform_backend_) ImGui_ImplSDL2_Shutdown();
    clickthrough_.reset();
    ImGui::DestroyContext(context_);
    ImGui::SetCurrentContext(previous_context_);
    for (SDL_Texture* texture : textures_) SDL_DestroyTexture(texture);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    for (SDL_Event& e : kept_) SDL_PushEvent(&e);
    if (cursor_shown_before_ >= 0) SDL_ShowCursor(cursor_shown_before_);
  }
  DialogSession(const DialogSession&) = delete;
  DialogSession& operator=(const DialogSession&) = delete;

  // The dialog's own font: a Japanese face with ImGui's Japanese ranges and every
  // character of `texts` (UTF-8). ImGui's built-in font when no face has a file.
  ImFont* add_ui_font(Fonts& fonts, const std::vector<std::string>& texts) {
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(ImGui::GetIO().Fonts->GetGlyphRangesJapanese());
    for (const std::string& text : texts) builder.AddText(text.c_str(), text.c_str() + text.size());
    ImFont* font = nullptr;
    if (std::optional<FontFile> file = fonts.font_file_for_face(sjis("ＭＳ ゴシック")))
      font = add_font(*file, kFontSize, builder);
    if (font == nullptr) {
      std::fputs("kobu: no Japanese font for the dialogs; Japanese text shows as '?'\n", stderr);
      ImFontConfig config;
      config.SizePixels = kFontSize;
      font = ImGui::GetIO().Fonts->AddFontDefault(&config);
    }
    return font;
  }

  // A face at a pixel height with the characters of one text; nullptr when its file
  // cannot be read.
  ImFont* add_text_font(const FontFile& file, float size, const std::string& text) {
    ImFontGlyphRangesBuilder builder;
    builder.AddText(text.c_str(), text.c_str() + text.size());
    return add_font(file, size, builder);
  }

  bool build_fonts() { return ImGui::GetIO().Fonts->Build(); }

  bool open(const std::string& title, int width, int height, SDL_Window* owner) {
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (window_ == nullptr) return false;
    if (owner != nullptr) SDL_SetWindowModalFor(window_, owner);  // honoured on X11 only
    {
      // The software renderer on the driver's own window framebuffer: SDL would otherwise
      // put the framebuffer in a GL texture, making a context current behind the game's back.
      const ScopedHint framebuffer(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) return false;
    // The backend lets clicks through to windows without focus, for as long as it runs.
    clickthrough_.emplace(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    platform_backend_ = ImGui_ImplSDL2_InitForSDLRenderer(window_);
    renderer_backend_ = ImGui_ImplSDLRenderer_Init(renderer_);
    if (!platform_backend_ || !renderer_backend_) return false;
    window_id_ = SDL_GetWindowID(window_);
    title_ = title;
    cursor_shown_before_ = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(SDL_ENABLE);
    return true;
  }

  // A picture as a texture; nullptr when it cannot be made.
  SDL_Texture* picture_texture(const DialogPicture& picture) {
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

  // Draws frames until `draw` answers with a button, or a key or a close request does.
  int run(const std::function<std::optional<int>(DialogFrame&)>& draw, int enter_id, int cancel_id) {
    DialogInput input;
    bool want_pixels = false;
    for (int number = 1;; ++number) {
      bool closed = false, window_closed = false, enter = false;
      SDL_Event e;
      bool have = driver_ != nullptr ? SDL_PollEvent(&e) != 0 : SDL_WaitEventTimeout(&e, 100) != 0;
      for (; have; have = SDL_PollEvent(&e) != 0) {
        if (e.type == SDL_QUIT) {
          // Closing the last window makes SDL ask to quit: that one is the dialog's own.
          if (!window_closed) kept_.push_back(e);
          closed = true;
        } else if (window_of(e) != window_id_) {
          kept_.push_back(e);
        } else {
          if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) closed = window_closed = true;
          if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) closed = true;
          if (e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER))
            enter = true;
          ImGui_ImplSDL2_ProcessEvent(&e);
        }
      }
      if (closed) return cancel_id;
      if (enter) return enter_id;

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
      frame.width = static_cast<int>(io.DisplaySize.x);
      frame.height = static_cast<int>(io.DisplaySize.y);
      frame.number = number;
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(io.DisplaySize);
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kPadding, kPadding));
      ImGui::Begin("##dialog", nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                       ImGuiWindowFlags_NoBringToFrontOnFocus);
      ImGui::PopStyleVar();
      const std::optional<int> answer = draw(frame);
      ImGui::End();
      ImGui::Render();

      const ImVec4 background = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
      SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(background.x * 255), static_cast<Uint8>(background.y * 255),
                             static_cast<Uint8>(background.z * 255), 255);
      SDL_RenderClear(renderer_);
      ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
      if (want_pixels) read_pixels(frame);
      SDL_RenderPresent(renderer_);
      if (answer) return *answer;

      if (driver_ != nullptr) {
        input = (*driver_)(frame);
        want_pixels = input.capture;
        if (input.key != DialogKey::None) push_key(input.key == DialogKey::Enter ? SDLK_RETURN : SDLK_ESCAPE);
        if (input.close) push_close();
      }
    }
  }

 private:
  ImFont* add_font(const FontFile& file, float size, ImFontGlyphRangesBuilder& builder) {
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
  std::vector<char>& font_data(const std::string& path) {
    std::unique_ptr<std::vector<char>>& data = fonts_data_[path];
    if (!data) data = std::make_unique<std::vector<char>>(read_file(path));
    return *data;
  }

  void read_pixels(DialogFrame& frame) {
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return;
    frame.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, frame.pixels.data(), width * 4) != 0)
      frame.pixels.clear();
  }

  void push_key(SDL_Keycode key) {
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

  void push_close() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window_id_;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
  }

  const DialogDriver* driver_;
  ImGuiContext* previous_context_;
  ImGuiContext* context_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  Uint32 window_id_ = 0;
  std::string title_;
  bool platform_backend_ = false;
  bool renderer_backend_ = false;
  int cursor_shown_before_ = -1;
  std::optional<ScopedHint> clickthrough_;
  std::vector<SDL_Texture*> textures_;
  std::vector<SDL_Event> kept_;
  // Font bytes and glyph ranges the atlas points into for its whole life.
  std::map<std::string, std::unique_ptr<std::vector<char>>> fonts_data_;
  std::vector<std::unique_ptr<ImVector<ImWchar>>> ranges_;
};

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
  ImGui::SetCursorPosX(kPadding + content_width - 2 * width - style.ItemSpacing.x);
  for (const DialogControl* button : {&first, &second}) {
    const std::string text = cp932_to_utf8(button->text);
    ImGui::BeginDisabled(!button->enabled);
    if (ImGui::Button(label(text, button->id).c_str(), ImVec2(width, frame_height))) pressed = button->id;
    ImGui::EndDisabled();
    record(frame, DialogItem::Button, button->id, text, button->enabled);
    if (button == &first) ImGui::SameLine();
  }
  return pressed;
}

}  // namespace

std::optional<LauncherResult> ImguiDialogs::run_launcher(const LauncherModel& model, const DialogDriver* driver) {
  DialogSession session(driver);
  const std::string caption = cp932_to_utf8(model.caption);
  const std::string group = cp932_to_utf8(model.display_group);
  const std::string start = cp932_to_utf8(model.start_button.text);
  const std::string end = cp932_to_utf8(model.end_button.text);
  std::vector<std::string> texts{caption, group, start, end};
  for (const DialogControl& radio : model.radios) texts.push_back(cp932_to_utf8(radio.text));
  ImFont* font = session.add_ui_font(fonts_, texts);
  if (!session.build_fonts()) return std::nullopt;

  // The layout: the picture, the group with one radio button a line, the buttons.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float frame_height = kFontSize + 2 * style.FramePadding.y;
  const float buttons = button_width(font, start, end);
  float content_width = std::max(static_cast<float>(model.picture.width), 2 * buttons + style.ItemSpacing.x);
  for (std::size_t i = 4; i < texts.size(); ++i)
    content_width = std::max(content_width, text_size(font, texts[i]).x + frame_height + style.ItemInnerSpacing.x +
                                                2 * style.WindowPadding.x);
  const float radios = static_cast<float>(model.radios.size());
  const float group_height =
      kFontSize + radios * (frame_height + style.ItemSpacing.y) + 2 * style.WindowPadding.y;
  const float height = kPadding + static_cast<float>(model.picture.height) + style.ItemSpacing.y + group_height +
                       style.ItemSpacing.y + frame_height + kPadding;
  if (!session.open(caption, static_cast<int>(content_width + 2 * kPadding), static_cast<int>(height), nullptr))
    return std::nullopt;
  SDL_Texture* picture = session.picture_texture(model.picture);

  const ImVec2 picture_size(static_cast<float>(model.picture.width), static_cast<float>(model.picture.height));
  int checked = 0;
  for (const DialogControl& radio : model.radios) {
    if (radio.checked && checked == 0) checked = radio.id;
  }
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
          if (ImGui::RadioButton(label(text, radio.id).c_str(), checked == radio.id)) checked = radio.id;
          ImGui::EndDisabled();
          record(frame, DialogItem::Radio, radio.id, text, radio.enabled, checked == radio.id);
        }
        ImGui::EndChild();
        const std::optional<int> pressed =
            button_row(frame, content_width, buttons, model.start_button, model.end_button);
        ImGui::PopFont();
        return pressed;
      },
      model.start_button.id, model.end_button.id);

  LauncherResult result;
  result.button = button;
  result.checked_radio = checked;
  result.checks = model.hidden_checks;
  return result;
}

std::optional<FontDialogResult> ImguiDialogs::font_dialog(const FontDialogModel& model, const DialogDriver* driver) {
  DialogSession session(driver);
  const std::string caption = cp932_to_utf8(model.caption);
  const std::string prompt = cp932_to_utf8(model.label.text);
  const std::string ok = cp932_to_utf8(model.ok_button.text);
  const std::string cancel = cp932_to_utf8(model.cancel_button.text);
  std::vector<std::string> texts{caption, prompt, ok, cancel};
  std::vector<std::string> faces;
  for (const std::string& face : model.faces) faces.push_back(cp932_to_utf8(face));
  texts.insert(texts.end(), faces.begin(), faces.end());
  ImFont* font = session.add_ui_font(fonts_, texts);
  // The label in every face of the list, so that a new highlight only picks another font.
  const float label_size = model.label_font.height > 0 ? static_cast<float>(model.label_font.height) : kFontSize;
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
  const float rows = std::clamp(static_cast<float>(model.faces.size()), 4.0f, 8.0f) + 0.25f;
  const float list_height = rows * (kFontSize + style.ItemSpacing.y) + 2 * style.FramePadding.y;
  const float height = kPadding + list_height + style.ItemSpacing.y + label_size + style.ItemSpacing.y * 3 +
                       frame_height + kPadding;
  if (!session.open(caption, static_cast<int>(content_width + 2 * kPadding), static_cast<int>(height),
                    windows_.sdl_window(model.owner)))
    return std::nullopt;

  const int count = static_cast<int>(model.faces.size());
  int selected = model.selected >= 0 && model.selected < count ? model.selected : -1;
  bool first_frame = true;
  const int button = session.run(
      [&](DialogFrame& frame) -> std::optional<int> {
        ImGui::PushFont(font);
        if (ImGui::BeginListBox("##faces", ImVec2(content_width, list_height))) {
          for (int i = 0; i < count; ++i) {
            const std::string& face = faces[static_cast<std::size_t>(i)];
            if (ImGui::Selectable(label(face, i).c_str(), selected == i)) selected = i;
            if (first_frame && selected == i) ImGui::SetScrollHereY();
            record(frame, DialogItem::ListEntry, i, face);
          }
          ImGui::EndListBox();
        }
        record(frame, DialogItem::List, model.list_id, {});
        for (DialogItemView& entry : frame.items) {
          if (entry.kind == DialogItem::ListEntry) entry.checked = selected == entry.id;
        }
        first_frame = false;

        ImGui::Dummy(ImVec2(0, style.ItemSpacing.y));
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
      model.ok_button.id, model.cancel_button.id);

  FontDialogResult result;
  result.button = button;
  result.selected = selected;
  return result;
}

}  // namespace kobu::platform::sdl
