/*
 * Turns the argument list into a CommandLine in one pass from left to right, where an option that
 * needs a value also consumes the argument after it. Nothing is thrown for bad input: the first
 * error is kept as text, the pass goes on, and the result comes back partly filled, so a caller
 * has to look at the error before using the rest. The game's own options are not interpreted but
 * joined again into one text. Numbers are converted with the C library and then checked for
 * leftover characters and range.
 */
#include "host/command_line.h"

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <cstdint>
#include <cstdlib>

#include "services/text/text_hooks.h"

namespace kobu::host {
namespace {

// The game reads its options from one command-line text; a value with blanks is quoted.
void append_game_token(std::string& text, const std::string& token) {
  // Tokens are parted by one blank, and only those holding a blank or tab get quotes: -cd followed
  // by the value my disc becomes -cd "my disc".
  if (!text.empty()) text += ' ';
  if (token.find_first_of(" \t") != std::string::npos) text += '"' + token + '"';
  else text += token;
}

// The words match exactly, in lower case. On false the answer keeps the value it had.
bool parse_answer(const std::string& value, platform::BoxAnswer& answer) {
  if (value == "ok") answer = platform::BoxAnswer::Ok;
  else if (value == "cancel") answer = platform::BoxAnswer::Cancel;
  else if (value == "yes") answer = platform::BoxAnswer::Yes;
  else if (value == "no") answer = platform::BoxAnswer::No;
  else return false;
  return true;
}

// Backend::Launcher has no word here: it is the default that stays when the option is not given.
bool parse_backend(const std::string& value, Backend& backend) {
  if (value == "gdi") backend = Backend::Gdi;
  else if (value == "ddraw") backend = Backend::DirectDraw;
  else if (value == "d3d") backend = Backend::Direct3D;
  else return false;
  return true;
}

// clipboard, ws or ws:PORT.
bool parse_text_hook(const std::string& value, services::ServiceOptions& options) {
  if (value == "clipboard") {
    options.clipboard_hook = true;
    return true;
  }
  if (value == "ws") {
    options.socket_hook_port = services::text::kTextHookPort;
    return true;
  }
  // The two kinds of hook fill different fields, so giving the option once for each turns both on,
  // while a second ws form replaces the port of the first.
  if (!value.starts_with("ws:")) return false;
  const std::string port = value.substr(3);
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(port.c_str(), &end, 10);
  // strtol stops at the first character it cannot use, so *end catches 80x. With nothing after the
  // colon it also stops at the terminator, which is why the empty text needs its own test.
  if (port.empty() || *end != '\0' || errno == ERANGE || n < 1 || n > 65535) return false;
  options.socket_hook_port = static_cast<int>(n);
  return true;
}

}  // namespace

// Splits the text into leading digits and a unit, and turns the unit into a shift: 512M gives 512
// and 20, so 512 << 20 = 536870912 bytes.
std::optional<std::int64_t> parse_memory_size(const std::string& text) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // Requiring a digit first also refuses signs and leading blanks, which strtoull would take: it
  // would turn -1 into a huge positive number.
  if (digits == 0) return std::nullopt;
  std::string unit = text.substr(digits);
  // toupper is undefined for negative values other than EOF, and a plain char outside ASCII can be
  // negative, hence the cast to unsigned char first.
  for (char& c : unit) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int shift = 0;
  if (unit == "K" || unit == "KB" || unit == "KIB") shift = 10;
  else if (unit == "M" || unit == "MB" || unit == "MIB") shift = 20;
  else if (unit == "G" || unit == "GB" || unit == "GIB") shift = 30;
  else if (!unit.empty() && unit != "B") return std::nullopt;
  errno = 0;
  const unsigned long long n = std::strtoull(text.substr(0, digits).c_str(), nullptr, 10);
  // The limit is shifted down instead of the number up, so the test itself cannot overflow. With G
  // the largest number accepted is 8589934591, as one more would be 2^63 bytes.
  if (errno == ERANGE || n == 0 || n > (static_cast<unsigned long long>(INT64_MAX) >> shift)) return std::nullopt;
  return static_cast<std::int64_t>(n << shift);
}

std::string kobu_usage() {
  // The ranges and defaults are written out here, while the parser takes several of them from
  // constants such as kMaxPace and kMaxWindowScale. A change to one of those needs this text
  // changed too.
  return "usage: kobu [options] [GAME_DIR]\n"
         "Runs the game in GAME_DIR (default: the current directory).\n"
         "\n"
         "Game options:\n"
         "  -cd NAME             the file that identifies the game disc\n"
         "  -v N                 number of script values\n"
         "  -w                   no previous-run warning, allow a second instance\n"
         "\n"
         "Runtime options:\n"
         "  --headless           no window and no audio device (used when there is no display)\n"
         "  --appdata DIR        the per-user application-data folder\n"
         "  --config-dir DIR     where the settings store and the instance lock live\n"
         "  --backend gdi|ddraw|d3d  skip the launcher and start with that display\n"
         "  --cd DIR             a folder that stands for the game disc (searched after the drives)\n"
         "  --answer ok|cancel|yes|no  headless: how message boxes are answered (default ok)\n"
         "  --input FILE         headless: timed input events\n"
         "  --record FILE        desktop: write every input event of the run in the --input format\n"
         "  --run-for MS         stop after MS milliseconds of game time\n"
         "  --quit-after-first-frame  stop once the game's first picture is shown, printing when\n"
         "                       (nanoseconds of the monotonic clock) on standard output\n"
         "  --screenshot FILE    write the window's picture as PNG when the program ends\n"
         "  --audio-out FILE     headless: write everything mixed as a 44100 Hz 16-bit stereo WAVE file\n"
         "  --soundfont FILE     the General MIDI soundfont MIDI music is played with\n"
         "  --scale N            desktop: the window N times the game screen, 1 to 8 (default: the largest that fits)\n"
         "  --smooth             desktop: the enlarged window's picture filtered smoothly, not in square blocks\n"
         "  --verbose            show the trace (the movie and sound libraries' messages) on standard error\n"
         "  --memory-limit SIZE  what frames and sound buffers may hold together, as 512M or 2G\n"
         "                       (default: a quarter of the machine's memory, at most 1G)\n"
         "  --text-log FILE      write each line of the game's text, with its game time, as UTF-8\n"
         "  --text-hook clipboard|ws[:PORT]  hand each line of the game's text to the clipboard, or to\n"
         "                       WebSocket clients on 127.0.0.1 (default port 6677); may be given twice\n"
         "  --speak              read each line of the game's text aloud\n"
         "  --speed N            the game's time N times as fast as it passes (1 to 64; --run-for counts\n"
         "                       the time that passes)\n"
         "  --fast-forward N     while F8 is held the game's time runs N times as fast (default 8)\n"
         "  --skip-read          fast-forward stops at a line never read before\n"
         "  --dap                debug the game's scripts: speak the Debug Adapter Protocol on\n"
         "                       standard input and output (the client's launch request names\n"
         "                       the game folder and these options; see docs/debugging.md)\n"
         "  --dap-port N         the same on 127.0.0.1:N (waits for the client to connect)\n"
         "  --save-state-at MS FILE  save the whole runtime to FILE once MS milliseconds of game time passed\n"
         "  --load-state FILE    start the game from the save state in FILE\n"
         "  --autosave-minutes N  an automatic save state every N minutes of game time (default 5, 0 none)\n"
         "  --version            the program's version\n"
         "  --help               this text\n";
}

namespace {
// The most minutes of game time the game's 31-bit millisecond clock holds.
constexpr long kMaxAutosaveMinutes = 0x7FFFFFFF / 60'000;
// A file named on the command line is where the user stood, not in the game's folder,
// which the program enters before it runs the game.
std::string from_start_folder(const std::string& path) {
  // With an error code the call does not throw. On failure it gives an empty path, and the text is
  // then returned as it was typed.
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  return absolute.empty() ? path : absolute.string();
}
}  // namespace

std::string kobu_version() { return std::string("kobu (Kobu Stage Shell) ") + KOBU_VERSION + "\n"; }

CommandLine parse_kobu_arguments(const std::vector<std::string>& arguments) {
  CommandLine cl;
  // Only the first message is kept, since later ones may merely follow from it.
  auto fail = [&](const std::string& message) {
    if (cl.error.empty()) cl.error = message;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // Moves the loop's own index past the value, so the next round does not see it as an option.
    // The next argument is taken whatever it looks like: after --input, even --headless is a file
    // name. When none is left the error is already recorded and `out` is unchanged, so callers
    // need not report it again.
    auto value = [&](std::string& out) {
      if (i + 1 >= arguments.size()) {
        fail("option " + a + " needs a value");
        return false;
      }
      out = arguments[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // The pass does not end here, so help can be set together with an error from another
      // argument.
      cl.help = true;
    } else if (a == "--version") {
      cl.version = true;
    } else if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--appdata") {
      value(cl.platform.app_data_dir);
    } else if (a == "--config-dir") {
      value(cl.platform.config_dir);
    } else if (a == "--cd") {
      value(cl.platform.disc_folder);
    } else if (a == "--screenshot") {
      value(cl.platform.screenshot_path);
    } else if (a == "--audio-out") {
      value(cl.platform.audio_out_path);
    } else if (a == "--soundfont") {
      value(cl.platform.soundfont_path);
    } else if (a == "--text-log") {
      value(cl.services.text_log_path);
    } else if (a == "--text-hook") {
      if (value(v) && !parse_text_hook(v, cl.services)) fail("--text-hook takes clipboard, ws or ws:PORT (1 to 65535)");
    } else if (a == "--speed" || a == "--fast-forward") {
      if (value(v)) {
        const bool speed = a == "--speed";
        char* end = nullptr;
        errno = 0;
        const long n = std::strtol(v.c_str(), &end, 10);
        // A speed of 1 is the ordinary pace and allowed, but fast-forward has to be at least 2 to
        // be faster than that.
        const long low = speed ? 1 : 2;
        if (v.empty() || *end != '\0' || errno == ERANGE || n < low || n > static_cast<long>(services::pacing::kMaxPace))
          fail(a + " takes a whole factor from " + std::to_string(low) + " to " + std::to_string(services::pacing::kMaxPace));
        else if (speed)
          cl.services.pacing.speed = static_cast<std::uint32_t>(n);
        else
          cl.services.pacing.fast_forward = static_cast<std::uint32_t>(n);
      }
    } else if (a == "--skip-read") {
      cl.services.pacing.skip_read = true;
    } else if (a == "--dap") {
      cl.dap = true;
    } else if (a == "--dap-port") {
      if (value(v)) {
        char* end = nullptr;
        errno = 0;
        const long n = std::strtol(v.c_str(), &end, 10);
        if (v.empty() || *end != '\0' || errno == ERANGE || n < 1 || n > 65535) fail("--dap-port takes a port from 1 to 65535");
        else {
          // The port implies the debugging session, so --dap need not be given as well, and the
          // order of the two does not matter.
          cl.dap = true;
          cl.dap_port = static_cast<int>(n);
        }
      }
    } else if (a == "--speak") {
      cl.services.speak = true;
    } else if (a == "--load-state") {
      // The path is first stored as typed and then replaced by its absolute form, which must
      // happen while the start folder is still the current one.
      if (value(cl.services.load_state_path)) cl.services.load_state_path = from_start_folder(cl.services.load_state_path);
    } else if (a == "--save-state-at") {
      if (value(v)) {
        char* end = nullptr;
        errno = 0;
        const long long ms = std::strtoll(v.c_str(), &end, 10);
        if (v.empty() || *end != '\0' || errno == ERANGE || ms < 0 || ms > 0x7FFFFFFF)
          fail("--save-state-at takes a number of milliseconds from 0 to 2147483647 and a file");
        else
          cl.services.save_state_at_ms = ms;
        // The file is taken even when the number was bad. Left in place, it would be read in the
        // next round as GAME_DIR.
        if (value(cl.services.save_state_path)) cl.services.save_state_path = from_start_folder(cl.services.save_state_path);
      }
    } else if (a == "--autosave-minutes") {
      if (value(v)) {
        // The game's clock counts milliseconds in 31 bits.
        char* end = nullptr;
        errno = 0;
        const long n = std::strtol(v.c_str(), &end, 10);
        // The bound is 2147483647 / 60000 = 35791 minutes, or 2147460000 milliseconds; 35792
        // minutes would no longer fit the clock. 0 is allowed and turns the automatic saves off.
        if (v.empty() || *end != '\0' || errno == ERANGE || n < 0 || n > kMaxAutosaveMinutes)
          fail("--autosave-minutes takes a whole number of minutes from 0 to " + std::to_string(kMaxAutosaveMinutes));
        else
          cl.services.autosave_minutes = static_cast<int>(n);
      }
    } else if (a == "--input") {
      value(cl.input_file);
    } else if (a == "--record") {
      value(cl.platform.record_path);
    } else if (a == "--answer") {
      if (value(v) && !parse_answer(v, cl.platform.answer)) fail("--answer takes ok, cancel, yes or no");
    } else if (a == "--backend") {
      if (value(v) && !parse_backend(v, cl.backend)) fail("--backend takes gdi, ddraw or d3d");
    } else if (a == "--run-for") {
      if (value(v)) {
        // The game's clock counts milliseconds in 31 bits: a longer run cannot be told apart.
        char* end = nullptr;
        errno = 0;
        const long long ms = std::strtoll(v.c_str(), &end, 10);
        // 0 is a valid length, distinct from the default of -1 that means no limit. Refusing
        // negative numbers keeps that marker from being typed in.
        if (v.empty() || *end != '\0' || errno == ERANGE || ms < 0 || ms > 0x7FFFFFFF)
          fail("--run-for takes a number of milliseconds from 0 to 2147483647");
        else
          cl.run_for_ms = ms;
      }
    } else if (a == "--quit-after-first-frame") {
      cl.quit_after_first_frame = true;
    } else if (a == "--scale") {
      if (value(v)) {
        char* end = nullptr;
        errno = 0;
        const long n = std::strtol(v.c_str(), &end, 10);
        if (v.empty() || *end != '\0' || errno == ERANGE || n < 1 || n > platform::kMaxWindowScale)
          fail("--scale takes a whole factor from 1 to " + std::to_string(platform::kMaxWindowScale));
        else
          cl.platform.window_scaling.factor = static_cast<int>(n);
      }
    } else if (a == "--memory-limit") {
      if (value(v)) {
        // A size of 0 is refused by the parser, so the 0 in memory_limit can only mean that no
        // limit was given.
        if (const std::optional<std::int64_t> bytes = parse_memory_size(v)) cl.memory_limit = *bytes;
        else fail("--memory-limit takes a size such as 512M or 2G (bytes, or K, M, G)");
      }
    } else if (a == "--smooth") {
      cl.platform.window_scaling.smooth = true;
    } else if (a == "--verbose") {
      cl.platform.verbose = true;
    } else if (a == "-cd" || a == "-v") {
      // Name and value go in as two tokens, so that only the value is quoted when it has blanks.
      // The value is not checked here.
      append_game_token(cl.game_options, a);
      if (value(v)) append_game_token(cl.game_options, v);
    } else if (a == "-w") {
      append_game_token(cl.game_options, a);
    } else if (a.starts_with("--")) {
      // This test has to come before the one for a single dash, which would match these names too
      // and turn the error into a mere note.
      fail("unknown option " + a);
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone dash is too short for this branch and falls through to be taken as GAME_DIR.
      cl.notes.push_back("ignoring the unknown option " + a + " (the game's own options are -cd, -v and -w)");
    } else if (cl.game_dir.empty()) {
      cl.game_dir = a;
    } else {
      fail("only one GAME_DIR can be given");
    }
  }
  return cl;
}

}  // namespace kobu::host
