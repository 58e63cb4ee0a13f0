/*
 * Turns a script's CP932 file name and parameter text into one target and an argument list for the
 * platform's opener. shell_open lets is_address choose the route: an address is only converted to
 * UTF-8, while any other name must resolve to an existing disk path or the call ends before the
 * parameters are split. No state is kept between calls.
 */
#include "data/shell_launch.h"

#include "platform/text/text_encoding.h"

namespace kobu::data {

std::vector<std::string> split_parameters(std::string_view text) {
  std::vector<std::string> arguments;
  std::string current;
  // in_argument is kept apart from current being empty, so a bare "" still yields an empty
  // argument.
  bool in_argument = false, quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // Pairs are taken before the other tests because a second byte can equal a backslash. A lead
    // byte that ends the text falls through as a plain character.
    if (platform::is_cp932_lead_byte(b) && i + 1 < text.size()) {
      current += text.substr(i, 2);
      in_argument = true;
      ++i;
    } else if ((b == ' ' || b == '\t') && !quoted) {
      if (in_argument) arguments.push_back(std::move(current));
      current.clear();
      in_argument = false;
    } else if (b == '\\') {
      std::size_t run = 0;
      while (i + run < text.size() && text[i + run] == '\\') ++run;
      in_argument = true;
      if (i + run < text.size() && text[i + run] == '"') {
        // Three backslashes and a quote give one backslash and a literal quote; two give one
        // backslash, and i stops on the last so that the loop's step reaches the quote.
        current.append(run / 2, '\\');
        if (run % 2 == 1) {
          current += '"';
          i += run;  // the quote is taken as a character
        } else {
          i += run - 1;  // the quote acts on the next round
        }
      } else {
        current.append(run, '\\');
        i += run - 1;
      }
    } else if (b == '"') {
      quoted = !quoted;
      in_argument = true;
    } else {
      current += text[i];
      in_argument = true;
    }
  }
  // An unclosed quote runs to the end of the text, and its argument is still kept.
  if (in_argument) arguments.push_back(std::move(current));
  return arguments;
}

namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A name from the root ("\games\x", "/x") or a drive ("C:..."), which no folder goes
// in front of.
bool is_rooted(std::string_view file) {
  if (!file.empty() && (file[0] == '\\' || file[0] == '/')) return true;
  return file.size() >= 2 && file[1] == ':' && is_ascii_letter(file[0]);
}

}  // namespace

bool is_address(std::string_view file) {
  const std::size_t colon = file.find(':');
  // In "C:\x" the colon is at 1, so the name goes on as a file.
  if (colon == std::string_view::npos || colon < 2) return false;
  if (!is_ascii_letter(file[0])) return false;
  for (const char c : file.substr(1, colon - 1)) {
    if (!is_ascii_letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

bool shell_open(platform::Platform& platform, std::string_view data_folder, std::string_view file,
                std::string_view parameters) {
  std::string target;
  if (is_address(file)) {
    target = platform::cp932_to_utf8(file);
  } else {
    platform::FileSystem& files = platform.files();
    const std::string path = is_rooted(file) ? std::string(file) : std::string(data_folder) + "\\" + std::string(file);
    if (files.file_attributes(path) == platform::INVALID_FILE_ATTRIBUTES) return false;
    // The disk path from the root: whatever the platform does with it, it is this file.
    target = files.native_path(path);
    if (target.empty() || target[0] != '/') return false;
  }
  std::vector<std::string> arguments;
  // Conversion follows splitting, which tests for CP932 lead bytes.
  for (const std::string& a : split_parameters(parameters)) arguments.push_back(platform::cp932_to_utf8(a));
  return platform.system().shell_open(target, arguments);
}

}  // namespace kobu::data
