// The kobu executable: picks the platform and runs the program.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime.h"
#include "host/command_line.h"
#include "host/game_disc_folder.h"
#include "host/program.h"
#include "platform/headless/headless_platform.h"
#include "platform/window/png_writer.h"
#include "services/dap/debug_session.h"
#if defined(KOBU_SDL_MODULE)
#include "platform/sdl/desktop_module.h"
#elif defined(KOBU_WITH_SDL)
#include "platform/sdl/sdl_platform.h"
#endif

// Parses the arguments, lets a debugger's launch request add to them if asked, then builds a
// platform and a runtime and passes them to run_program, whose result becomes the exit code. Help,
// version and argument errors end the program before any platform exists. A desktop platform is
// used when the build has one and it starts; otherwise the run is headless, the kind that takes an
// input script. The loop body is one complete run, and it comes round again only when a debugger
// asks for a restart.
int main(int argc, char** argv) {
  using namespace kobu;
  host::CommandLine command_line = host::parse_kobu_arguments(std::vector<std::string>(argv + 1, argv + argc));
  for (const std::string& note : command_line.notes) std::fprintf(stderr, "kobu: %s\n", note.c_str());
  if (command_line.help) {
    std::fputs(host::kobu_usage().c_str(), stdout);
    return 0;
  }
  if (command_line.version) {
    std::fputs(host::kobu_version().c_str(), stdout);
    return 0;
  }
  // Tested after help and version, so either of them is answered even when another argument is
  // wrong.
  if (!command_line.error.empty()) {
    std::fprintf(stderr, "kobu: %s\n%s", command_line.error.c_str(), host::kobu_usage().c_str());
    return 2;
  }

  // A debugging session: the client's launch request gives the options and the game.
  std::unique_ptr<services::dap::DebugSession> debugger;
  // The client is told how the program ended, however it ends.
  const auto ended = [&](int exit_code) {
    // Without a debugger this only passes the code through, so the returns inside the loop can all
    // use it.
    if (debugger) debugger->finish(exit_code, {});
    return exit_code;
  };
  if (command_line.dap) {
    if (command_line.dap_port > 0) {
      std::fprintf(stderr, "kobu: waiting for a debugger on 127.0.0.1:%d\n", command_line.dap_port);
      std::string error;
      debugger = services::dap::DebugSession::on_port(command_line.dap_port, error);
      if (!debugger) {
        std::fprintf(stderr, "kobu: %s\n", error.c_str());
        return 2;
      }
    } else {
      debugger = services::dap::DebugSession::on_standard_streams();
    }
    std::optional<std::vector<std::string>> launch = debugger->wait_for_launch();
    if (!launch) return 0;
    std::vector<std::string> arguments;
    // Keeps the program's own arguments except the debugger's: "--dap-port 4711 --dap game" leaves
    // "game", as the port's number is skipped along with its option. The launch arguments are
    // added after these.
    for (int i = 1; i < argc; ++i)
      if (std::string(argv[i]) == "--dap-port") ++i;
      else if (std::string(argv[i]) != "--dap") arguments.push_back(argv[i]);
    arguments.insert(arguments.end(), launch->begin(), launch->end());
    command_line = host::parse_kobu_arguments(arguments);
    // The program's own --dap and --dap-port were taken out above, and its --help or --version
    // would have ended it earlier, so one found here came with the launch. This text replaces a
    // parse error, if there was one.
    if (command_line.dap || command_line.help || command_line.version) command_line.error = "--dap, --dap-port, --help and --version are not for a launch";
    // Sent in either case; an empty error tells the client that the launch was accepted.
    debugger->answer_launch(command_line.error);
    if (!command_line.error.empty()) {
      debugger->finish(2, {});
      return 2;
    }
    // Set only now because parsing the merged arguments replaced the whole command line. The
    // pointer does not own the session, which stays with main through every restart.
    command_line.services.debugger = debugger.get();
  }

  // Has to follow the launch, which can bring another game folder or name a disc folder itself.
  host::use_game_disc_folder(command_line);

  // A debugger's restart makes the run again from the start, with the same options and
  // input file, in the same session.
  for (;;) {
    if (const std::string& shot = command_line.platform.screenshot_path; !shot.empty()) {
      // Found out now rather than after the whole run.
      if (const std::string why = platform::why_not_writable(shot); !why.empty()) {
        std::fprintf(stderr, "kobu: cannot write the screenshot %s: %s\n", shot.c_str(), why.c_str());
        return ended(2);
      }
    }
    if (const std::string& record = command_line.platform.record_path; !record.empty()) {
      if (const std::string why = platform::why_not_writable(record); !why.empty()) {
        std::fprintf(stderr, "kobu: cannot write the input record %s: %s\n", record.c_str(), why.c_str());
        return ended(2);
      }
    }

    std::unique_ptr<platform::Platform> platform;
#ifdef KOBU_WITH_SDL
    if (!command_line.headless) {
#ifdef KOBU_SDL_MODULE
      std::string why_not;
      platform = platform::load_sdl_platform(command_line.platform, why_not);
      if (!why_not.empty()) std::fprintf(stderr, "kobu: %s, running headless\n", why_not.c_str());
      else if (!platform) std::fputs("kobu: no display, running headless\n", stderr);
#else
      platform = platform::make_sdl_platform(command_line.platform);
      if (!platform) std::fputs("kobu: no display, running headless\n", stderr);
#endif
    }
#endif
    // Still null when headless was asked for, when the build has no desktop platform and when the
    // desktop one did not start.
    if (!platform) {
      auto headless = std::make_unique<platform::HeadlessPlatform>(command_line.platform);
      if (!command_line.input_file.empty()) {
        std::ifstream in(command_line.input_file, std::ios::binary);
        if (!in) {
          std::fprintf(stderr, "kobu: cannot read the input file %s\n", command_line.input_file.c_str());
          return ended(2);
        }
        std::ostringstream text;
        text << in.rdbuf();
        // Read and parsed again on each restart, so a changed input file takes effect with the
        // next run.
        platform::InputScript script = platform::parse_input_script(text.str());
        if (!script.error.empty()) {
          std::fprintf(stderr, "kobu: %s:%d: %s\n", command_line.input_file.c_str(), script.error_line,
                       script.error.c_str());
          return ended(2);
        }
        headless->set_input_script(std::move(script));
      }
      platform = std::move(headless);
    } else if (!command_line.input_file.empty()) {
      std::fputs("kobu: --input is for headless runs; ignored\n", stderr);
    }
    // A headless run's input is its --input file already.
    if (!command_line.platform.record_path.empty() && platform->name() == "headless")
      std::fputs("kobu: --record is for desktop runs; ignored\n", stderr);
    // The headless window's picture stays the game screen's own, pixel for pixel.
    if (platform->name() != "sdl" && command_line.platform.window_scaling != platform::WindowScaling{})
      std::fputs("kobu: --scale and --smooth are for the desktop; ignored\n", stderr);

    int exit_code = 0;
    {
      // The inner block destroys the runtime before the debugger is asked for a restart or told
      // the exit code. The platform, declared outside it, outlives the runtime that was built on
      // it.
      engine::Runtime runtime(*platform);
      exit_code = host::run_program(runtime, command_line);
    }
    // On a restart the platform is destroyed at the end of this pass and the next pass makes a new
    // one, after testing the output paths again.
    if (!debugger || !debugger->take_restart()) return ended(exit_code);
  }
}
