#include "host/program.h"

#include <cstdio>

#include "host/message_pump.h"
#include "host/runtime.h"
#include "host/window_procedure.h"
#include "platform/text_encoding.h"

namespace kobu::host {
namespace {

constexpr const char* kWindowClass = "KobuStageShell";

bool create_main_window(Runtime& runtime) {
  platform::WindowSystem& windows = runtime.platform.windows();
  platform::WindowClass window_class;
  window_class.name = kWindowClass;
  window_class.icon_resource = 109;
  window_class.procedure = [&runtime](const platform::Message& m) { return window_procedure(runtime, m); };
  if (!windows.register_class(window_class)) return false;

  platform::WindowParams params;
  params.class_name = kWindowClass;
  params.title = "tarnwick";
  params.style = platform::WS_VISIBLE | platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX |
                 platform::WS_MAXIMIZEBOX;
  params.ex_style = platform::WS_EX_APPWINDOW;
  runtime.state.main_window = windows.create_window(params);
  if (runtime.state.main_window == platform::kNoWindow) return false;
  windows.show_window(runtime.state.main_window, platform::SW_SHOWNORMAL);
  windows.update_window(runtime.state.main_window);
  windows.set_focus(runtime.state.main_window);
  return true;
}

}  // namespace

int run_program(Runtime& runtime, const CommandLine& command_line) {
  Diagnostics& diagnostics = runtime.diagnostics;
  platform::FileSystem& files = runtime.platform.files();
  const std::string info = platform::sjis("情報");
  diagnostics.write_log(platform::sjis("起動しました"), info);

  if (!command_line.game_dir.empty() && !files.set_current_directory(files.engine_path(command_line.game_dir))) {
    std::fprintf(stderr, "kobu: cannot open the game folder %s\n", command_line.game_dir.c_str());
    return 1;
  }
  runtime.settings.install_folder = files.current_directory();
  runtime.settings.data_folder = runtime.settings.install_folder;
  detect_processor(runtime.platform, runtime.settings, runtime.processor);

  if (create_main_window(runtime)) {
    diagnostics.write_log(platform::sjis("ゲームを開始します"), info);
    const std::int32_t start = diagnostics.clock_ms();
    pump_messages(runtime.platform.windows());
    while (runtime.state.quit_flag <= 0 && runtime.state.main_window != platform::kNoWindow) {
      if (command_line.run_for_ms >= 0 && diagnostics.clock_ms() - start >= command_line.run_for_ms) {
        // Game time is over: the window goes without the quit question.
        runtime.platform.windows().destroy_window(runtime.state.main_window);
        break;
      }
      runtime.platform.clock().sleep(16);
      pump_messages(runtime.platform.windows());
    }
  }
  if (!command_line.platform.screenshot_path.empty() &&
      !runtime.platform.write_screenshot(command_line.platform.screenshot_path))
    std::fprintf(stderr, "kobu: could not write the screenshot %s\n", command_line.platform.screenshot_path.c_str());
  diagnostics.write_log(platform::sjis("ゲームを終了しました"), info);
  return 0;
}

}  // namespace kobu::host
