#include "host/window_procedure.h"

#include "host/runtime.h"

namespace kobu::host {

std::intptr_t window_procedure(Runtime& runtime, const platform::Message& message) {
  platform::WindowSystem& windows = runtime.platform.windows();
  switch (message.message) {
    case platform::WM_CREATE:
      return 0;
    case platform::WM_CLOSE:
      if (runtime.diagnostics.confirm_quit(runtime.state.main_window)) {
        windows.destroy_window(message.window);
        if (message.window == runtime.state.main_window) runtime.state.main_window = platform::kNoWindow;
      }
      return 0;
    case platform::WM_DESTROY:
    case platform::WM_ENDSESSION:
      runtime.state.quit_flag = 2;
      if (message.window == runtime.state.main_window) runtime.state.main_window = platform::kNoWindow;
      return windows.default_window_procedure(message);
    default:
      return windows.default_window_procedure(message);
  }
}

}  // namespace kobu::host
