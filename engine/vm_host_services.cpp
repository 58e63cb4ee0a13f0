#include "engine/vm_host_services.h"

#include <algorithm>

#include "engine/runtime.h"
#include "screen/font_choice.h"

namespace kobu::engine {

std::int32_t VmHostServices::take_char() {
  base::CharQueue& queue = runtime_.input.char_queue;
  if (queue.count <= 0) return 0;
  const std::int32_t code = queue.entries[0];
  // The others move up by one, so the queue stays in arrival order.
  const auto count = static_cast<std::size_t>(std::min<std::int32_t>(queue.count, 256));
  std::copy(queue.entries.begin() + 1, queue.entries.begin() + static_cast<std::ptrdiff_t>(count),
            queue.entries.begin());
  queue.count = static_cast<std::int32_t>(count) - 1;
  return code;
}

void VmHostServices::clear_chars() { runtime_.input.char_queue.count = 0; }

// The input method belongs to the main window; without one there is nothing to change.
void VmHostServices::set_ime_position(std::int32_t x, std::int32_t y) {
  const platform::WindowHandle window = runtime_.state.main_window;
  if (window != platform::kNoWindow) runtime_.platform.input().set_ime_composition_position(window, {x, y});
}

// The input method closes if it is open; its status window closes in any case.
void VmHostServices::ime_off() {
  const platform::WindowHandle window = runtime_.state.main_window;
  if (window == platform::kNoWindow) return;
  platform::Input& input = runtime_.platform.input();
  if (input.ime_open(window)) input.set_ime_open(window, false);
  input.close_ime_status_window(window);
}

void VmHostServices::ime_on() {
  const platform::WindowHandle window = runtime_.state.main_window;
  platform::Input& input = runtime_.platform.input();
  if (window != platform::kNoWindow && !input.ime_open(window)) input.set_ime_open(window, true);
}

void VmHostServices::font_dialog() {
  screen::font_dialog(runtime_.settings, runtime_.platform, runtime_.diagnostics, runtime_.state.main_window);
}

bool VmHostServices::font_auto_select(std::string_view text) {
  return screen::font_auto_select(runtime_.settings, runtime_.platform, text);
}

std::string_view VmHostServices::font_face() { return runtime_.settings.font_face; }

void VmHostServices::show_window_title(std::string_view title) {
  const platform::WindowHandle window = runtime_.state.main_window;
  if (window != platform::kNoWindow) runtime_.platform.windows().set_title(window, title);
}

}  // namespace kobu::engine
