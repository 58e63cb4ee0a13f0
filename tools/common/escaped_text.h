#pragma once
// Text from a file shown on a terminal: control characters in names or strings would
// reach the terminal as escape sequences (moving the cursor, retitling the window,
// hiding the rest of the line), so the tools show them as C-style escapes.
#include <string>
#include <string_view>

namespace kobu::tools {

// UTF-8 text on one line: a backslash and a double quote get a backslash before them,
// LF and TAB become \n and \t, every other byte below 0x20 and DEL become \xNN.
std::string escaped_text(std::string_view utf8);

// Whether the text holds a byte below 0x20 or DEL.
bool has_control_characters(std::string_view utf8);

}  // namespace kobu::tools
