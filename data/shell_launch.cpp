#include "data/shell_launch.h"

#include "platform/text/text_encoding.h"

namespace kobu::data {

std::vector<std::string> split_parameters(std::string_view text) {
  std::vector<std::string> arguments;
  std::string current;
  bool in_argument = false, quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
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
  if (in_argument) arguments.push_back(std::move(current));
  return arguments;
}

bool shell_open(platform::Platform& platform, std::string_view file, std::string_view parameters) {
  platform::FileSystem& files = platform.files();
  // A file of the game by its disk path; anything else (a web address) as it is written.
  const std::string target = files.file_attributes(file) != platform::INVALID_FILE_ATTRIBUTES
                                 ? files.native_path(file)
                                 : platform::cp932_to_utf8(file);
  std::vector<std::string> arguments;
  for (const std::string& a : split_parameters(parameters)) arguments.push_back(platform::cp932_to_utf8(a));
  return platform.system().shell_open(target, arguments);
}

}  // namespace kobu::data
