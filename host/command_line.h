#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform_options.h"
#include "services/runtime_services.h"

namespace kobu::host {

enum class Backend { Launcher, Gdi, DirectDraw, Direct3D };

// `kobu [options] [GAME_DIR]`.
struct CommandLine {
  std::string game_dir;       // disk path; empty = the current directory
  std::string game_options;   // the game's own options (-cd, -v, -w) as one command-line text
  bool headless = false;
  Backend backend = Backend::Launcher;
  platform::PlatformOptions platform;
  std::string input_file;
  std::int64_t run_for_ms = -1;  // -1 = until the game ends
  services::ServiceOptions services;  // the reading comforts and the other services asked for
  bool help = false;
  bool version = false;
  std::string error;  // set when the arguments cannot be used
};

CommandLine parse_kobu_arguments(const std::vector<std::string>& arguments);
// The text of --help.
std::string kobu_usage();
// The text of --version.
std::string kobu_version();

}  // namespace kobu::host
