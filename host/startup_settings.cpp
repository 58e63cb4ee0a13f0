/*
 * Fills the settings from the command text, gamestr.txt, the settings store and the configuration
 * file, and writes that file back. The sources build on each other: the store's key needs the
 * title name and the save folder's path needs the folder and game names, so read_game_strings
 * comes before both. read_config_file looks at the inst_mode that read_registry leaves, so the
 * store is read first. The configuration file holds either a running marker or the full set of
 * lines, and the reader tells them apart by the first character.
 */
#include "host/startup_settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "data/file_saving.h"
#include "platform/text/text_encoding.h"

namespace kobu::host {
namespace {

constexpr std::size_t kLineBuffer = 256;  // lines are read with a 256-byte buffer

// Text such as -cd "A B" gives the two tokens -cd and A B. A pair of quotes with nothing between
// them still makes an empty token, because a quote alone sets in_token, and a quote left open runs
// to the end of the text.
std::vector<std::string> command_tokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::string token;
  bool quoted = false, in_token = false;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
      in_token = true;
    } else if (static_cast<unsigned char>(c) <= 0x20 && !quoted) {
      if (in_token) tokens.push_back(std::move(token));
      // A moved-from string has no guaranteed content, so it is cleared before the next token is
      // gathered.
      token.clear();
      in_token = false;
    } else {
      token += c;
      in_token = true;
    }
  }
  if (in_token) tokens.push_back(std::move(token));
  return tokens;
}

// A whole small text file as lines, read as a text-mode file reads: CR LF ends a line like
// LF, and each line is cut to what a 256-byte line buffer holds (a longer line goes on as
// the next read).
std::vector<std::string> read_text_lines(platform::FileSystem& files, std::string_view path) {
  std::vector<std::string> lines;
  std::FILE* file = files.open_file(path, "rb");
  if (!file) return lines;
  std::string line;
  // True while bytes have been read that no pushed line holds yet, so a last line without a line
  // end is kept and a file ending in LF gains no empty line.
  bool pending = false;
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    pending = true;
    // A CR without an LF after it stays in the line as an ordinary byte, and the byte read ahead
    // is put back.
    if (c == '\r') {
      const int next = std::fgetc(file);
      if (next == '\n') c = '\n';
      else if (next != EOF) std::ungetc(next, file);
    }
    if (c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      pending = false;
      continue;
    }
    line += static_cast<char>(c);
    // The buffer's last byte is for the terminator, so a line holds 255 bytes at most. A line of
    // exactly 255 bytes is pushed here and its LF then makes an empty line, which shifts the
    // numbers of the lines after it.
    if (line.size() == kLineBuffer - 1) {
      lines.push_back(std::move(line));
      line.clear();
      pending = false;
    }
  }
  if (pending) lines.push_back(std::move(line));
  std::fclose(file);
  return lines;
}

// An optional sign and at least one digit, nothing else: what atoi reads whole.
bool is_decimal_number(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Does no range check: "2..." gives 2, "A" gives 17 and an empty line gives -48, so callers can
// get values outside 0 to 9.
int first_digit(const std::string& line) { return line.empty() ? -'0' : static_cast<unsigned char>(line[0]) - '0'; }

// Saved as the game's own files are (a new file renamed over the old one), so a crash or
// a full disk never leaves half a file and a link planted at the name is replaced, not
// written through.
void write_file(platform::FileSystem& files, const std::string& path, const std::string& bytes) {
  data::replace_file(files, path, [&bytes](const data::ByteSink& sink) {
    return sink({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  });
}

}  // namespace

std::vector<std::string> parse_command_line(std::string_view text, base::Settings& settings,
                                            platform::FileSystem& files) {
  std::vector<std::string> notes;
  const std::vector<std::string> tokens = command_tokens(text);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string& t = tokens[i];
    // An empty token also goes this way, as it has no dash to look at.
    if (t.empty() || t[0] != '-') {
      files.set_current_directory(t);
      continue;
    }
    const std::string option = t.substr(1);
    // As the last token, "-cd" or "-v" has no value to take, matches no branch and is ignored.
    if (option == "cd" && i + 1 < tokens.size()) {
      settings.cd_marker = tokens[++i];
    } else if (option == "v" && i + 1 < tokens.size()) {
      const std::string& number = tokens[++i];
      settings.value_pool_size = std::atoi(number.c_str());
      const std::string taken = "; the game takes it as " + std::to_string(settings.value_pool_size) + " script values";
      // "12abc" is stored as 12 with a note. A long run of digits passes this test, but strtoll
      // stops at the limits of its type, so the range test still catches it. Only the first note
      // needs converting to UTF-8, since the second holds just a sign and digits.
      if (!is_decimal_number(number))
        notes.push_back("-v " + platform::cp932_to_utf8(number) + " is not a number" + taken);
      else if (const long long n = std::strtoll(number.c_str(), nullptr, 10); n < INT32_MIN || n > INT32_MAX)
        notes.push_back("-v " + number + " is out of the range of a number" + taken);
    } else if (option == "w") {
      settings.startup_warning = 0;
    }
  }
  return notes;
}

void read_game_strings(base::Settings& settings, platform::FileSystem& files) {
  // The order here is the order of the lines in the file; a name whose line is absent keeps its
  // earlier value.
  std::string* names[] = {&settings.title_name, &settings.game_name, &settings.folder_name, &settings.disc_folder_name};
  const std::vector<std::string> lines = read_text_lines(files, "gamestr.txt");
  for (std::size_t i = 0; i < 4 && i < lines.size(); ++i) {
    std::string value = lines[i];
    for (std::size_t k = 0; k < value.size(); ++k) {
      const auto b = static_cast<unsigned char>(value[k]);
      // "Game One" becomes "Game". Cutting byte by byte cannot split a double-byte character,
      // because code page 932 has no second bytes this low.
      if (b >= 0x01 && b <= 0x20) {
        value.resize(k);
        break;
      }
    }
    *names[i] = value;
  }
}

namespace {

// InstPath's data as an engine path. The settings store on this system holds disk paths;
// one with characters code page 932 cannot spell is named through the drive that holds it,
// or not at all: a shortened spelling would be another folder.
std::optional<std::string> data_folder_of(const platform::SettingValue& v, platform::FileSystem& files) {
  // A leading slash marks a disk path, which the file system turns into an engine path. Other text
  // is refused if code page 932 cannot spell it; what remains is taken from the data bytes.
  if (!v.text.empty() && v.text[0] == '/') return files.engine_path(v.text);
  if (!v.text.empty() && !platform::utf8_to_cp932(v.text)) return std::nullopt;
  return v.data;
}

}  // namespace

std::string read_registry(base::Settings& settings, platform::SystemServices& system, platform::FileSystem& files) {
  // The fallbacks are set first, so they hold when the key or a single value is absent. An
  // inst_mode of -1 later lets read_config_file take the DirectX choice from its own file.
  settings.inst_mode = -1;
  settings.data_folder = settings.install_folder;
  const auto values = system.read_settings_key("software\\Pellorin\\" + settings.title_name);
  if (!values) return {};
  std::string problem;
  for (const platform::SettingValue& v : *values) {
    // Names and data are read into 260-byte buffers.
    const std::string data = v.data.substr(0, 259);
    // Value names are compared in folded case, so the literals below must stay in lower case.
    const std::string name = platform::cp932_fold_case(v.name);
    if (name == "instmode") {
      settings.inst_mode = first_digit(data);
    } else if (name == "instpath") {
      if (const std::optional<std::string> folder = data_folder_of(v, files)) {
        settings.data_folder = folder->substr(0, 259);
      } else {
        // The loop goes on after this, so the other values are still read, and data_folder keeps
        // the folder it had.
        problem = "the data folder " + v.text + " (InstPath in the settings store) has no name in code page 932";
      }
    } else if (name == "mv_mode") {
      settings.movie_mode = first_digit(data);
    }
  }
  return problem;
}

std::string save_folder(const base::Settings& settings, platform::FileSystem& files) {
  return files.app_data_folder() + "\\Pellorin\\" + settings.folder_name;
}

std::string config_file_path(const base::Settings& settings, platform::FileSystem& files) {
  return save_folder(settings, files) + "\\" + settings.game_name + ".cfg";
}

void read_config_file(base::Settings& settings, platform::FileSystem& files) {
  const std::vector<std::string> lines = read_text_lines(files, config_file_path(settings, files));
  // A file that is absent or empty leaves the settings, config_state included, as they were.
  if (lines.empty()) return;
  // Counts lines from 1, as the file's layout does, and gives an empty string past the end.
  auto line = [&](std::size_t n) -> std::string { return n <= lines.size() ? lines[n - 1] : std::string(); };
  // This is the marker from write_running_marker, still there because no normal exit replaced it.
  // It carries no settings, so nothing but the state is set.
  if (!line(1).empty() && line(1)[0] == '!') {
    settings.config_state = 2;
    return;
  }
  // The padding keeps the three indexes below valid for a short or absent line. "004" gives 0 + 0
  // + 4 = 4, the version write_config_file prints.
  const std::string version = line(2) + std::string(3, '\0');
  const int v = 100 * (static_cast<unsigned char>(version[0]) - '0') + 10 * (static_cast<unsigned char>(version[1]) - '0') +
                (static_cast<unsigned char>(version[2]) - '0');
  if (v != 4) return;
  if (settings.inst_mode == -1) {
    const int c = first_digit(line(3));
    settings.use_directx = c;
    // The file folds two settings into one digit: 1 is DirectX without Direct3D, 2 is both, and
    // write_config_file does the reverse.
    if (c == 1) settings.use_direct3d = 0;
    if (c == 2) {
      settings.use_direct3d = 1;
      settings.use_directx = 1;
    }
  }
  // A saved "on" (2) detects the joystick again at first use.
  settings.joystick_mode = line(4).substr(0, 1) == "2" ? -1 : first_digit(line(4)) - 1;
  settings.midi_switch = first_digit(line(5));
  settings.configured_fullscreen = first_digit(line(8));
  if (!line(10).empty()) settings.font_face = line(10).substr(0, 255);
  settings.config_state = 1;
}

void check_directx_version(base::Settings& settings, platform::Platform& platform) {
  std::uint32_t version = 0, revision = 0;
  if (!platform.directx_version(version, revision)) {
    platform.dialogs().message_box(platform::kNoWindow,
                                   platform::sjis("インストールが不完全なのでDirectXバージョンをチェックしません"),
                                   settings.game_name, platform::MB_OK);
    // With the version unknown, the DirectX settings stay untouched.
    return;
  }
  settings.directx_version = version;
  settings.directx_revision = revision;
  if (version >= 0x40007) return;
  char text[256];
  std::snprintf(text, sizeof text, "%s(%8x)\n%s", platform::sjis("DirectXが入っていない、あるいはバージョンが７未満です").c_str(),
                version, platform::sjis("音声など一部機能に制限が入ります").c_str());
  platform.dialogs().message_box(platform::kNoWindow, text, settings.game_name, platform::MB_OK);
  // Reading the configuration file after this could replace the -1, so the check belongs after
  // that read.
  settings.use_directx = -1;
}

void write_running_marker(const base::Settings& settings, platform::FileSystem& files) {
  // The leading "!" is what read_config_file recognises, so the text must keep it.
  write_file(files, config_file_path(settings, files), platform::sjis("! 実行中です（実行中で無いなら、異常終了です）\n"));
}

void write_config_file(const base::Settings& settings, std::int32_t fullscreen, std::int32_t sound_state,
                       platform::FileSystem& files) {
  // With both flags at 1 this gives 2; with Direct3D off it gives 1, and with DirectX at 0 it
  // stays 0.
  const int directx = settings.use_directx + ((settings.use_directx != 0 && settings.use_direct3d != 0) ? 1 : 0);
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%s\r\n%03d%s\r\n%1d%s\r\n%1d%s\r\n%1d%s\r\n%1d%s\r\n%1d%s\r\n%1d%s\r\n%1d%s\r\n",
                platform::sjis("# 残念ですが、正常終了しました").c_str(), 4, platform::sjis("...環境ファイルバージョン").c_str(),
                directx, platform::sjis("...DirectX 使用フラグ").c_str(), settings.joystick_mode + 1,
                platform::sjis("...ジョイスティック").c_str(), settings.midi_switch, platform::sjis("...MIDIスイッチ").c_str(), 0,
                platform::sjis("...PCM音源スイッチ").c_str(), sound_state + 1, platform::sjis("...DirectSoundスイッチ").c_str(),
                fullscreen, platform::sjis("...ウィンドウモード").c_str(), 0, platform::sjis("...ＶＳＹＮＣに同期").c_str());
  // The font name is added outside the fixed buffer, so its length cannot crowd out the other
  // lines. It has no line end, which read_text_lines accepts for a last line.
  write_file(files, config_file_path(settings, files), std::string(buffer) + settings.font_face);
}

}  // namespace kobu::host
