#pragma once
// Opening a document or starting a program for a script, the way the desktop opens what
// the user double-clicks.
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace kobu::data {

// The arguments a program makes of its parameter text on the system the games come from:
// split at blanks and tabs; a double quote switches quoting on and off and is dropped;
// 2n backslashes before a quote give n and the quote acts, 2n + 1 give n and a literal
// quote; other backslashes are kept (also the second byte of a double-byte character).
// CP932 in and out.
std::vector<std::string> split_parameters(std::string_view parameters);

// Whether `file` is an address ("https://...", "mailto:..."): a scheme of two or more
// letters, digits, '+', '-' or '.', starting with a letter, then a colon. A drive ("C:")
// is no scheme.
bool is_address(std::string_view file);

// Opens `file` with the parameters as a program's own arguments
// (platform::SystemServices::shell_open), never through a shell. An address goes to the
// opener as it is written. Any other name is a file, looked for once: a relative name in
// `data_folder` (where a game's relative names point everywhere else), a name from the
// root or a drive as it stands. Exactly the file found is opened or started; a name that
// is not there is not looked for anywhere else, so nothing starts. Returns at once; false
// when nothing could be started.
bool shell_open(platform::Platform& platform, std::string_view data_folder, std::string_view file,
                std::string_view parameters);

}  // namespace kobu::data
