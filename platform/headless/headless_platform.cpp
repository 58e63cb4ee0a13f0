#include "platform/headless/headless_platform.h"

#include <algorithm>

#include "platform/movie/ffmpeg_log.h"
#include "platform/movie/movie_module.h"
#if KOBU_HAVE_SPEECH
#include "platform/speech/software_speech.h"
#endif
#include "platform/window/png_writer.h"
#include "platform/text/text_encoding.h"
#include "platform/virtual_keys.h"

namespace kobu::platform {

CpuidResult HeadlessSystemServices::cpuid(std::uint32_t function) {
  CpuidResult r;
  if (!cpuid_present_) return r;
  if (function == 0) {
    r.eax = 1;
    // "KobuHeadless" in the vendor order EBX, EDX, ECX.
    r.ebx = 0x75626F4B;  // "Kobu"
    r.edx = 0x64616548;  // "Head"
    r.ecx = 0x7373656C;  // "less"
  } else if (function == 1) {
    r.eax = 0x000006F0;
    r.edx = feature_edx_;
  }
  return r;
}

HeadlessPlatform::HeadlessPlatform(const PlatformOptions& options)
    : trace_(options.verbose ? stderr : nullptr),
      clock_(options),
      dialogs_(options.answer),
      files_(options.app_data_dir),
      system_(files_, options.config_dir, options.disc_folder, clock_),
      mci_(sound_, files_, soundfont_candidates(options.soundfont_path)) {
  route_ffmpeg_log();
  sound_.set_recording(!options.audio_out_path.empty());
  clock_.set_follower(&sound_);
  // What finished playing while time moved is told before the next message is read.
  windows_.set_before_peek([this] {
    mci_.deliver_notifications(windows_);
    deliver_due_input();
  });
}

HeadlessPlatform::~HeadlessPlatform() { clock_.set_follower(nullptr); }

// A build without a library (the web build, until it has them) has no such device: the
// engine is told so as when the device cannot open.
std::unique_ptr<Speech> HeadlessPlatform::create_speech(std::string& error) {
#if KOBU_HAVE_SPEECH
  return SoftwareSpeech::open(sound_, SoftwareSpeech::Synthesis::AtOnce, error);
#else
  error = "this build of the runtime has no speech synthesis";
  return nullptr;
#endif
}

std::unique_ptr<MoviePlayer> HeadlessPlatform::create_movie_player() {
  return movie_module_.create_player(clock_, files_, sound_, video_areas_, true, trace_);
}

std::vector<std::uint32_t> HeadlessPlatform::window_picture(Size& size) {
  std::vector<std::uint32_t> picture = windows_.last_picture(size);
  video_areas_.draw_over(picture, size);
  return picture;
}

bool HeadlessPlatform::write_screenshot(const std::string& disk_path) {
  Size size;
  const std::vector<std::uint32_t> picture = window_picture(size);
  if (picture.size() != static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height)) return false;
  return write_png_rgb(disk_path, size.width, size.height, picture.data(), size.width);
}

std::vector<std::uint8_t> HeadlessPlatform::window_png() {
  Size size;
  const std::vector<std::uint32_t> picture = window_picture(size);
  if (picture.size() != static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height)) return {};
  return encode_png_rgb(size.width, size.height, picture.data(), size.width);
}

void HeadlessPlatform::set_input_script(InputScript script) {
  pending_input_ = std::move(script.events);
  next_input_ = 0;
  due_ms_.assign(pending_input_.size(), 0);
  window_since_ms_.reset();
}

void HeadlessPlatform::deliver_due_input() {
  if (next_input_ >= pending_input_.size()) return;
  // Until the game has a window, input waits for it rather than go nowhere.
  if (input_target() == kNoWindow) return;
  const std::uint64_t now_ms = clock_.input_ns() / 1'000'000;
  if (!window_since_ms_) {
    // What was timed before the window existed plays from the moment it appears, and the
    // rest of the file moves with it, so every spacing stays: a key tapped during start-up
    // is seen held and let go as a player's would be, and a run recorded on a desktop, whose
    // start-up took another time, keeps its timeline.
    window_since_ms_ = now_ms;
    std::uint64_t previous = 0;
    const std::uint64_t first = pending_input_[next_input_].time_ms;
    const std::uint64_t shift = first < now_ms ? now_ms - first : 0;
    for (std::size_t i = next_input_; i < pending_input_.size(); ++i) {
      std::uint64_t& t = due_ms_[i];
      t = std::max<std::uint64_t>(pending_input_[i].time_ms + shift, previous);  // the order of the file stays
      previous = t;
    }
  }
  while (next_input_ < pending_input_.size() && due_ms_[next_input_] <= now_ms) deliver(pending_input_[next_input_++]);
}

void HeadlessPlatform::deliver(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::Key: key_event(e.code, e.down); break;
    case InputEvent::Kind::Type: type_text(e.text); break;
    case InputEvent::Kind::Move: mouse_move(e.point); break;
    case InputEvent::Kind::Button: mouse_button(e.code, e.down); break;
    case InputEvent::Kind::Wheel: wheel(e.code); break;
    case InputEvent::Kind::Close: windows_.post_message({input_target(), WM_CLOSE, 0, 0}); break;
    case InputEvent::Kind::Focus:
      if (e.down) windows_.set_focus(windows_.first_window());
      else windows_.deactivate();
      break;
  }
}

// Input goes to the active window; with another application active (focus off), mouse
// and close events still reach the game's window, as a pointer over it would.
WindowHandle HeadlessPlatform::input_target() {
  const WindowHandle active = windows_.active_window();
  return active != kNoWindow ? active : windows_.first_window();
}

void HeadlessPlatform::key_event(int virtual_key, bool down) {
  if (const std::uint32_t own = program_key_message(virtual_key)) {
    if (down && windows_.active_window() != kNoWindow) windows_.post_message({windows_.active_window(), own, 0, 0});
    return;
  }
  if (windows_.kept_key(virtual_key) || windows_.input_kept()) {
    // A key held for the game before all input was kept comes up for it still.
    if (!down && windows_.input_kept() && input_.key_state(virtual_key) < 0) input_.set_key(virtual_key, false);
    if (windows_.active_window() != kNoWindow)
      windows_.post_message({windows_.active_window(), WM_APP_KEPT_KEY, static_cast<std::uintptr_t>(virtual_key),
                             down ? 1 : 0});
    return;
  }
  input_.set_key(virtual_key, down);
  const bool alt = input_.key_state(VK_MENU) < 0;
  const bool system_key = alt || virtual_key == VK_F10 || virtual_key == VK_MENU || virtual_key == VK_LMENU ||
                          virtual_key == VK_RMENU;
  const std::uint32_t message = down ? (system_key ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system_key ? WM_SYSKEYUP : WM_KEYUP);
  // Repeat count 1; bit 29 Alt held; bits 30 and 31 set on release. Sign-extended, as
  // make_lparam gives 32-bit parameters.
  const std::uint32_t bits = 1u | (alt ? 1u << 29 : 0u) | (down ? 0u : 0xC0000000u);
  const std::intptr_t lparam = static_cast<std::int32_t>(bits);
  // Keys reach only the window with the focus.
  if (windows_.active_window() != kNoWindow)
    windows_.post_message({windows_.active_window(), message, static_cast<std::uintptr_t>(virtual_key), lparam});
}

void HeadlessPlatform::type_text(std::string_view cp932) {
  // Typing reaches the focused window only, and not while the program keeps all input.
  if (windows_.active_window() == kNoWindow || windows_.input_kept()) return;
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    const auto b = static_cast<unsigned char>(cp932[i]);
    if (is_cp932_lead_byte(b) && i + 1 < cp932.size()) {
      const auto code = static_cast<std::uintptr_t>((b << 8) | static_cast<unsigned char>(cp932[++i]));
      windows_.post_message({windows_.active_window(), WM_IME_CHAR, code, 1});
    } else {
      windows_.post_message({windows_.active_window(), WM_CHAR, b, 1});
    }
  }
}

std::uintptr_t HeadlessPlatform::mouse_flags() {
  std::uintptr_t flags = 0;
  if (input_.key_state(VK_LBUTTON) < 0) flags |= MK_LBUTTON;
  if (input_.key_state(VK_RBUTTON) < 0) flags |= MK_RBUTTON;
  if (input_.key_state(VK_MBUTTON) < 0) flags |= MK_MBUTTON;
  if (input_.key_state(VK_SHIFT) < 0) flags |= MK_SHIFT;
  if (input_.key_state(VK_CONTROL) < 0) flags |= MK_CONTROL;
  return flags;
}

void HeadlessPlatform::mouse_move(Point client) {
  const WindowHandle target = input_target();
  Point screen = client;
  if (const HeadlessWindows::Window* w = windows_.find(target))
    screen = {client.x + w->position.x, client.y + w->position.y};
  input_.set_cursor_position(screen);
  windows_.post_message({target, WM_MOUSEMOVE, mouse_flags(), make_lparam(client.x, client.y)});
}

void HeadlessPlatform::mouse_button(int virtual_button, bool down) {
  if (windows_.input_kept()) {
    // Only a button held before comes up; a left press is the overlay's.
    if (!down) input_.set_key(virtual_button, false);
    if (down && virtual_button == VK_LBUTTON) {
      const WindowHandle target = input_target();
      const Point client = windows_.screen_to_client(target, input_.cursor_position());
      windows_.post_message({target, WM_APP_KEPT_CLICK, 0, make_lparam(client.x, client.y)});
    }
    return;
  }
  input_.set_key(virtual_button, down);
  std::uint32_t message = 0;
  switch (virtual_button) {
    case VK_LBUTTON: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case VK_RBUTTON: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case VK_MBUTTON: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    default: return;
  }
  const WindowHandle target = input_target();
  const Point client = windows_.screen_to_client(target, input_.cursor_position());
  windows_.post_message({target, message, mouse_flags(), make_lparam(client.x, client.y)});
}

void HeadlessPlatform::wheel(int delta) {
  const WindowHandle target = input_target();
  const Point screen = input_.cursor_position();
  const auto wparam = static_cast<std::uintptr_t>((static_cast<std::uint32_t>(delta & 0xFFFF) << 16) | (mouse_flags() & 0xFFFF));
  windows_.post_message(
      {target, windows_.input_kept() ? WM_APP_KEPT_WHEEL : WM_MOUSEWHEEL, wparam, make_lparam(screen.x, screen.y)});
}

}  // namespace kobu::platform
