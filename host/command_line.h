#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform_options.h"
#include "services/runtime_services.h"

namespace kobu::host {

enum class Backend { Launcher, Gdi, DirectDraw, Direct3D };

// `kobu [options] [GAME_DIR]`. Our own `--` options are strict: an unknown one or a bad
// value is an error. An unknown single-dash option is ignored with a note, as the game
// ignores options it does not know (a shortcut may carry one of another version).
struct CommandLine {
  std::string game_dir;       // disk path; empty = the current directory
  std::string game_options;   // the game's own options (-cd, -v, -w) as one command-line text
  bool headless = false;
  Backend backend = Backend::Launcher;
  platform::PlatformOptions platform;
  std::string input_file;
  std::int64_t run_for_ms = -1;  // -1 = until the game ends
  // --quit-after-first-frame: the run ends once the game's first picture reached its window.
  bool quit_after_first_frame = false;
  std::int64_t memory_limit = 0;  // bytes frames and sound buffers may hold; 0 = the default
  services::ServiceOptions services;  // the reading comforts and the other services asked for
  bool dap = false;  // --dap: a debugging session on standard input and output names the game
  int dap_port = 0;  // --dap-port N: the session on 127.0.0.1:N instead
  bool help = false;
  bool version = false;
  std::string error;  // set when the arguments cannot be used
  // Lines for standard error about arguments that were ignored (without "kobu: ").
  std::vector<std::string> notes;
};

CommandLine parse_kobu_arguments(const std::vector<std::string>& arguments);
// A size as --memory-limit takes it: a whole number of bytes, or of KiB, MiB or GiB with
// the suffix K, M or G (KB, KiB, MB, ... too, any letter case); nothing for anything
// else, for 0 and for sizes past 2^63 − 1.
std::optional<std::int64_t> parse_memory_size(const std::string& text);
// The text of --help.
std::string kobu_usage();
// The text of --version.
std::string kobu_version();

}  // namespace kobu::host
