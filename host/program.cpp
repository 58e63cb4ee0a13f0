/*
 * Takes one run of the game from the attached services to the exit code. run_program prepares the
 * settings in a fixed order: game options, install folder, registry, configuration file, DirectX
 * check, then the player's display choice. Only then does it create the window and start the main
 * script, because the window and the display mode depend on that choice. main_loop runs the game
 * and closes the window; afterwards the failures of services and scripts are turned into the exit
 * code and the requested output files are written. The helpers share their state through the
 * runtime, mostly its settings.
 */
#include "host/program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/input_devices.h"
#include "base/message_pump.h"
#include "data/archive_format.h"
#include "engine/file_bank.h"
#include "engine/graphics_bank.h"
#include "engine/runtime.h"
#include "engine/sound_bank.h"
#include "engine/sprite_bank.h"
#include "engine/system_bank.h"
#include "host/archive_check.h"
#include "host/launcher.h"
#include "host/main_loop.h"
#include "host/program_cursors.h"
#include "host/program_icons.h"
#include "host/startup_settings.h"
#include "services/dap/debug_session.h"
#include "services/runtime_services.h"
#include "host/window_procedure.h"
#include "platform/text/text_encoding.h"
#include "platform/virtual_keys.h"
#include "screen/font_choice.h"

namespace kobu::host {
namespace {

using platform::sjis;

// Used both to register the class and to find the window of a copy already running, so the two
// have to stay the same name.
constexpr const char* kWindowClass = "KobuStageShell";

bool register_window_class(engine::Runtime& runtime) {
  platform::WindowClass window_class;
  window_class.name = kWindowClass;
  window_class.icon_resource = kWindowIcon;
  // Captures the runtime by reference: no message may reach this procedure once the runtime is
  // gone.
  window_class.procedure = [&runtime](const platform::Message& m) { return window_procedure(runtime, m); };
  return runtime.platform.windows().register_class(window_class);
}

bool create_main_window(engine::Runtime& runtime) {
  platform::WindowSystem& windows = runtime.platform.windows();
  platform::WindowParams params;
  params.class_name = kWindowClass;
  params.title = "tarnwick";
  params.style = platform::WS_VISIBLE | platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX |
                 platform::WS_MAXIMIZEBOX;
  params.ex_style = platform::WS_EX_APPWINDOW;
  // Takes the final value of use_direct3d, so the window can be created only after run_program has
  // settled the display choice.
  params.for_gpu_device = runtime.settings.use_direct3d != 0;
  // The display says where the window goes: around the screen, in the middle of the desktop.
  const platform::PixelRect client = runtime.display.initial_client_rect();
  params.x = client.x;
  params.y = client.y;
  params.width = client.width;
  params.height = client.height;
  runtime.state.main_window = windows.create_window(params);
  // The handle in the shared state is then kNoWindow, and nothing below may run without a window.
  if (runtime.state.main_window == platform::kNoWindow) return false;
  // The class names its icon by number; the picture behind the number is the program's.
  windows.set_icon(runtime.state.main_window, program_icon(kWindowIcon));
  windows.show_window(runtime.state.main_window, platform::SW_SHOWNORMAL);
  windows.update_window(runtime.state.main_window);
  windows.set_focus(runtime.state.main_window);
  return true;
}

// The install folder is GAME_DIR (the current directory when none was given): the games'
// files live there, and relative names are tried there first. The platform names it by a
// drive, whatever its disk name holds.
bool set_install_folder(engine::Runtime& runtime, const CommandLine& command_line) {
  platform::FileSystem& files = runtime.platform.files();
  const std::optional<std::string> folder = files.enter_install_folder(command_line.game_dir);
  if (!folder) {
    std::fprintf(stderr, "kobu: cannot open the game folder %s\n",
                 command_line.game_dir.empty() ? "(the current directory)" : command_line.game_dir.c_str());
    return false;
  }
  runtime.settings.install_folder = *folder;
  // A folder on a network is refused with a box, which has no owner because the main window does
  // not exist yet. The caller then ends with kExitCannotStart.
  if (runtime.platform.system().is_remote_path(runtime.settings.install_folder)) {
    runtime.platform.dialogs().message_box(platform::kNoWindow, sjis("ネットワーク上では実行できません"), "kobu",
                                           platform::MB_OK);
    return false;
  }
  return true;
}

// Shows its box only while startup_warning is 1, and then either for a config_state of 2 or with
// Shift held, which lets a player call it up by hand. It has to run before run_program sets
// config_state to 1, or the state it looks for would be lost.
void previous_run_warning(engine::Runtime& runtime) {
  const base::Settings& s = runtime.settings;
  const bool shift = runtime.platform.input().key_state(platform::VK_SHIFT) < 0;
  if (s.startup_warning != 1 || (s.config_state != 2 && !shift)) return;
  runtime.platform.dialogs().message_box(
      platform::kNoWindow,
      sjis("前回正常終了しませんでした\nゲームが安定動作しない場合、DirectXを使わない設定にするか\n"
           "Windowsのアクセラレーションなどの設定を見直して下さい\n電子マニュアルに、正常動作しない場合の詳しい対処法があります\n"
           "是非ご参照下さい"),
      sjis("起動時の情報"), platform::MB_OK);
}

// Looks for a joystick input that is already active before the game starts and offers to turn the
// joystick off. One non-zero value among the logical inputs 0 to 7 is enough; with joystick_mode 0
// nothing is asked.
void startup_input_check(engine::Runtime& runtime) {
  if (runtime.settings.joystick_mode == 0) return;
  base::InputDevices& devices = runtime.devices;
  bool held = false;
  for (int n = 0; n <= 7 && !held; ++n) held = devices.input_logical(n) != 0;
  if (!held) return;
  // The main window does not exist yet, so the box has no owner.
  const int answer = runtime.platform.dialogs().message_box(
      platform::kNoWindow,
      sjis("現在ジョイスティックが有効になっていますが\n入力しっぱなし状態になっています\nジョイスティック入力を無効にしますか？"),
      sjis("ジョイスティック(パッド)設定"), platform::MB_YESNO);
  if (answer == platform::IDYES) runtime.settings.joystick_mode = 0;
}

// The launcher, unless --backend chose the display already. False when the player ended
// the program there.
bool choose_display(engine::Runtime& runtime, Backend backend) {
  base::Settings& s = runtime.settings;
  switch (backend) {
    // 2 is kEndButton, which run_launcher also gives when the dialog is closed.
    case Backend::Launcher: return run_launcher(s, runtime.platform) != 2;
    case Backend::Gdi:
      // use_direct3d may still be 1 here; run_program clears it after this function returns.
      s.use_directx = 0;
      break;
    case Backend::DirectDraw:
    case Backend::Direct3D:
      // An unusable DirectX stays unusable; the display falls back as it always does.
      if (s.use_directx >= 0) s.use_directx = 1;
      s.use_direct3d = backend == Backend::Direct3D ? 1 : 0;
      break;
  }
  return true;
}

// Why the first script could not be read, for the terminal.
std::string main_script_problem(engine::Runtime& runtime, const std::vector<ArchiveProblem>& archives) {
  platform::FileSystem& files = runtime.platform.files();
  const std::string script = "obj\\tarnwick.o";
  std::unique_ptr<std::uint8_t[]> bytes;
  const std::int64_t size = runtime.resources.load_resource(script, bytes);
  // A negative size means the script could not be loaded, and the tests below narrow down why,
  // from the folder to the file. Any other size means the bytes were read, so the content itself
  // is at fault.
  if (size < 0) {
    // Without an obj folder the scripts would have to come from an archive, so an unreadable
    // archive of that name is reported with its own reason.
    if (files.file_attributes("obj") == platform::INVALID_FILE_ATTRIBUTES) {
      for (const ArchiveProblem& p : archives)
        if (data::compare_member_names(p.archive, "obj") == 0)
          return "the folder has no obj folder, and its archive obj cannot be read: " + p.reason;
      return "the folder has no scripts (no obj folder, and no archive holds obj\\tarnwick.o)";
    }
    if (files.file_attributes(script) == platform::INVALID_FILE_ATTRIBUTES) return "obj\\tarnwick.o is missing";
    // Cleared first so that the text below comes from this attempt to open the file and not from
    // an earlier call.
    errno = 0;
    if (std::FILE* f = files.open_file(script, "rb")) {
      std::fclose(f);
      return "obj\\tarnwick.o cannot be read";
    }
    return "obj\\tarnwick.o cannot be read: " + std::string(std::strerror(errno));
  }
  return "obj\\tarnwick.o (" + std::to_string(size) + " bytes) is not a script object file";
}

}  // namespace

// Joins position, place and message into one line of UTF-8 for the terminal and the debugger.
std::string script_failure_line(const base::ScriptFailure& failure) {
  std::string message = platform::cp932_to_utf8(failure.message);
  // One line for the terminal: the box's line breaks become spaces.
  for (char& c : message)
    if (c == '\n' || c == '\r') c = ' ';
  std::string line = "the script " + platform::cp932_to_utf8(failure.script_name) +
                     " stopped with an error at code position " + std::to_string(failure.code_position);
  if (failure.line >= 0) line += " (line " + std::to_string(failure.line) + ")";
  return line + " in " + platform::cp932_to_utf8(failure.name) + ": " + message;
}

// Each early return, from failed services to a player leaving the launcher, comes before the
// window exists and skips the screenshot, the sound file and the closing log entry. From the
// launcher on, control runs through to the end of the function, with exit_code carrying the
// result.
int run_program(engine::Runtime& runtime, const CommandLine& command_line) {
  runtime.devices.set_program_cursors(program_cursor_shape);
  base::Diagnostics& diagnostics = runtime.diagnostics;
  base::Settings& settings = runtime.settings;
  platform::Platform& platform = runtime.platform;
  const std::string info = sjis("情報");
  services::RuntimeServices services(command_line.services);
  if (const std::string why = services.attach(runtime); !why.empty()) {
    std::fprintf(stderr, "kobu: %s\n", why.c_str());
    return 2;
  }
  for (const std::string& note : services.notes()) std::fprintf(stderr, "kobu: %s\n", note.c_str());
  diagnostics.write_log(sjis("起動しました"), info);

  // Parsed before the instance test below, since the options write into the settings and that test
  // reads startup_warning from them.
  if (!command_line.game_options.empty()) {
    for (const std::string& note : parse_command_line(command_line.game_options, settings, platform.files()))
      std::fprintf(stderr, "kobu: %s\n", note.c_str());
  }
  if (command_line.memory_limit > 0) runtime.memory.set_limit(command_line.memory_limit);

  // Held for the whole run so that a second copy can notice this one; an early return releases it
  // through the unique_ptr.
  std::unique_ptr<platform::InstanceLock> instance = platform.system().create_instance_lock("KOBU");
  if (settings.startup_warning == 1 && instance->already_exists()) {
    platform.windows().set_foreground_window(platform.windows().find_window(kWindowClass));
    std::fputs("kobu: the game is running already (-w allows a second one)\n", stderr);
    return kExitCannotStart;
  }
  // Has to come before the archives, game strings and configuration file are read, as relative
  // names are looked up in this folder first.
  if (!set_install_folder(runtime, command_line)) return kExitCannotStart;
  // The game only finds such an archive's members missing; say which file is at fault.
  const std::vector<ArchiveProblem> archives = archive_problems(platform.files());
  for (const ArchiveProblem& p : archives)
    std::fprintf(stderr, "kobu: the archive %s cannot be read: %s\n", p.archive.c_str(), p.reason.c_str());
  read_game_strings(settings, platform.files());
  if (const std::string problem = read_registry(settings, platform.system(), platform.files()); !problem.empty()) {
    std::fprintf(stderr, "kobu: %s\n", problem.c_str());
    return 1;
  }
  // The launcher shows this depth, so it is stored before choose_display.
  settings.desktop_bits = platform.desktop_bits();
  read_config_file(settings, platform.files());
  // Only an empty font_face starts the search, and the second font is tried only if the first is
  // not accepted. Failing with both is not an error here.
  if (settings.font_face.empty() && !screen::font_auto_select(settings, platform, sjis("ＭＳ 明朝")))
    screen::font_auto_select(settings, platform, sjis("ＭＳ ゴシック"));
  // Only the ready state goes back to not yet opened; −1, a failed opening, is kept.
  if (runtime.state.sound_state == 1) runtime.state.sound_state = 0;
  // Has to precede the launcher, which decides from the version found here which display choices
  // are open.
  check_directx_version(settings, platform);
  base::start_processor_checks(platform, settings, runtime.processor);
  previous_run_warning(runtime);
  if (!choose_display(runtime, command_line.backend)) return 0;

  // The previous run's state has been used by previous_run_warning, so it may be overwritten now.
  settings.config_state = 1;
  // Direct3D needs use_directx above 0. With use_directx −1 and the Direct3D back end asked for,
  // choose_display leaves −1 and sets use_direct3d to 1; this line brings it back to 0 before the
  // window is created.
  if (settings.use_directx <= 0) settings.use_direct3d = 0;
  runtime.devices.release_held_keys();
  runtime.machine.recreate_pool(settings.value_pool_size);
  startup_input_check(runtime);
  engine::register_system_bank(runtime);
  engine::register_graphics_bank(runtime);
  engine::register_sprite_bank(runtime);
  engine::register_file_bank(runtime);
  engine::register_sound_bank(runtime);

  int exit_code = 0;
  // The window is created only if its class could be registered.
  if (register_window_class(runtime) && create_main_window(runtime)) {
    runtime.display.init_display();
    runtime.display.set_display_mode(settings.use_directx > 0 ? 32 : 0);
    if (!runtime.machine.start_main_task("tarnwick")) {
      platform.dialogs().message_box(
          runtime.state.main_window,
          sjis("起動時に必要なファイルが読めません\nインストールしたフォルダに異常がないか\nまたはＣＤがちゃんと挿入されているか\n"
               "確認し直してみてください"),
          sjis("起動時のエラー"), platform::MB_OK | platform::MB_ICONEXCLAMATION);
      // main_loop, which otherwise closes the window, is not reached on this path.
      platform.windows().destroy_window(runtime.state.main_window);
      // The box says the game cannot start; the terminal is told which file and why.
      std::fprintf(stderr, "kobu: cannot start the game in %s: %s\n",
                   platform.files().native_path(settings.install_folder).c_str(), main_script_problem(runtime, archives).c_str());
      exit_code = kExitCannotStart;
    } else {
      // Written only once the main task has started, so a failed start leaves no marker from this
      // run.
      write_running_marker(settings, platform.files());
      platform.input().close_ime_status_window(runtime.state.main_window);
      diagnostics.write_log(sjis("ゲームを開始します"), info);
      // Returns with the main window gone, whichever way the game ended, so the steps below must
      // not use it.
      main_loop(runtime, command_line.run_for_ms, &services, command_line.quit_after_first_frame);
      if (!services.failure().empty()) {
        std::fprintf(stderr, "kobu: %s\n", services.failure().c_str());
        exit_code = 2;
      }
      // The box was the player's; a script that failed is no success for whoever started
      // the program.
      if (const std::optional<base::ScriptFailure>& failure = diagnostics.script_failure()) {
        std::fprintf(stderr, "kobu: %s\n", script_failure_line(*failure).c_str());
        if (command_line.services.debugger)
          command_line.services.debugger->output(script_failure_line(*failure) + "\n", "stderr");
        // Set after the services' result, so a script error replaces their 2 when both happened.
        exit_code = kExitScriptError;
      }
    }
  }
  // Also reached after a failed start. A file that cannot be written is reported but leaves the
  // exit code as it is.
  if (!command_line.platform.screenshot_path.empty() && !platform.write_screenshot(command_line.platform.screenshot_path))
    std::fprintf(stderr, "kobu: could not write the screenshot %s\n", command_line.platform.screenshot_path.c_str());
  if (!command_line.platform.audio_out_path.empty() &&
      !platform.write_audio_output(command_line.platform.audio_out_path))
    std::fprintf(stderr, "kobu: could not write the sound to %s (--audio-out is for headless runs)\n",
                 command_line.platform.audio_out_path.c_str());
  // Released by hand so that the lock is gone before the closing log entry is written.
  instance.reset();
  diagnostics.write_log(sjis("ゲームを終了しました"), info);
  return exit_code;
}

}  // namespace kobu::host
