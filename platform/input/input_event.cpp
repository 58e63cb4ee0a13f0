/*
 * Turns key names into virtual-key codes and back, and writes an input event as one line of text.
 * Both directions share the table kKeyNames, and what virtual_key_name writes for a code from 0 to
 * 255 is meant to be read again by virtual_key_from_name. format_input_event puts the time first,
 * then the word for the kind, then the fields that this kind uses.
 */
#include "platform/input/input_event.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/text/text_encoding.h"
#include "platform/virtual_keys.h"

namespace kobu::platform {
namespace {

struct NamedKey {
  std::string_view name;
  int code;
};

// The first name of a key is the one written.
constexpr NamedKey kKeyNames[] = {
    {"BACK", VK_BACK},     {"BACKSPACE", VK_BACK},    {"TAB", VK_TAB},           {"RETURN", VK_RETURN},
    {"ENTER", VK_RETURN},  {"SHIFT", VK_SHIFT},       {"CONTROL", VK_CONTROL},   {"CTRL", VK_CONTROL},
    {"MENU", VK_MENU},     {"ALT", VK_MENU},          {"PAUSE", VK_PAUSE},       {"CAPITAL", VK_CAPITAL},
    {"ESCAPE", VK_ESCAPE}, {"ESC", VK_ESCAPE},        {"SPACE", VK_SPACE},       {"PRIOR", VK_PRIOR},
    {"NEXT", VK_NEXT},     {"END", VK_END},           {"HOME", VK_HOME},         {"LEFT", VK_LEFT},
    {"UP", VK_UP},         {"RIGHT", VK_RIGHT},       {"DOWN", VK_DOWN},         {"INSERT", VK_INSERT},
    {"DELETE", VK_DELETE}, {"SCROLL", VK_SCROLL},     {"NUMLOCK", VK_NUMLOCK},   {"LSHIFT", VK_LSHIFT},
    {"RSHIFT", VK_RSHIFT}, {"LCONTROL", VK_LCONTROL}, {"RCONTROL", VK_RCONTROL}, {"LMENU", VK_LMENU},
    {"RMENU", VK_RMENU},
};

std::string upper(std::string_view s) {
  std::string out(s);
  // The cast keeps bytes above 0x7F from reaching toupper as negative values, for which it is
  // undefined.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Base 0 lets the prefix choose the base: "0x1B" is 27 and "27" is 27 too. The whole string must
// be used up, and errno is cleared first because strtoll sets it only on overflow.
bool parse_number(const std::string& s, long long& value) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(s.c_str(), &end, 0);
  return *end == '\0' && errno != ERANGE;
}

const char* button_name(int code) {
  switch (code) {
    case VK_LBUTTON: return "left";
    case VK_RBUTTON: return "right";
    default: return "middle";
  }
}

// Text in double quotes, with the two characters the reader escapes escaped.
std::string quoted(std::string_view utf8) {
  // The backslash goes in front of a quote or another backslash, so a"b is written as "a\"b".
  std::string out = "\"";
  for (const char c : utf8) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

}  // namespace

// The order of the tests decides what a name means. A single letter or digit is taken first, so
// "7" is the key 7 with code 0x37, not the code 7; "0x07" reaches the number test at the end.
int virtual_key_from_name(std::string_view name) {
  const std::string n = upper(name);
  if (n.size() == 1 && (std::isalnum(static_cast<unsigned char>(n[0])))) return n[0];
  for (const NamedKey& k : kKeyNames)
    if (k.name == n) return k.code;
  long long number;
  // F10 gives VK_F1 + 9. A lone "F" was already returned as the letter.
  if (n.size() >= 2 && n[0] == 'F' && parse_number(n.substr(1), number) && number >= 1 && number <= 24)
    return VK_F1 + static_cast<int>(number) - 1;
  if (n.rfind("NUMPAD", 0) == 0 && n.size() == 7 && std::isdigit(static_cast<unsigned char>(n[6])))
    return VK_NUMPAD0 + (n[6] - '0');
  if (parse_number(std::string(name), number) && number >= 0 && number <= 255) return static_cast<int>(number);
  return -1;
}

std::string virtual_key_name(int virtual_key) {
  // The codes of letters and digits equal their ASCII characters, so the code itself is the name.
  if ((virtual_key >= 'A' && virtual_key <= 'Z') || (virtual_key >= '0' && virtual_key <= '9'))
    return std::string(1, static_cast<char>(virtual_key));
  // The first match wins, so VK_RETURN is written RETURN, though ENTER is read as well.
  for (const NamedKey& k : kKeyNames)
    if (k.code == virtual_key) return std::string(k.name);
  if (virtual_key >= VK_F1 && virtual_key < VK_F1 + 24) return "F" + std::to_string(virtual_key - VK_F1 + 1);
  if (virtual_key >= VK_NUMPAD0 && virtual_key <= VK_NUMPAD0 + 9)
    return "NUMPAD" + std::to_string(virtual_key - VK_NUMPAD0);
  char number[8];
  // The mask keeps two hex digits, so the text is four characters and a terminator and fits the
  // buffer.
  std::snprintf(number, sizeof number, "0x%02X", static_cast<unsigned>(virtual_key) & 0xFFu);
  return number;
}

std::string format_input_event(const InputEvent& e) {
  std::string line = std::to_string(e.time_ms) + " ";
  switch (e.kind) {
    case InputEvent::Kind::Key: return line + "key " + (e.down ? "down " : "up ") + virtual_key_name(e.code);
    // The event holds code page 932 bytes while the line is UTF-8, so the text is converted before
    // it is quoted.
    case InputEvent::Kind::Type: return line + "type " + quoted(cp932_to_utf8(e.text));
    case InputEvent::Kind::Move: return line + "move " + std::to_string(e.point.x) + " " + std::to_string(e.point.y);
    case InputEvent::Kind::Button: return line + "button " + button_name(e.code) + (e.down ? " down" : " up");
    case InputEvent::Kind::Wheel: return line + "wheel " + std::to_string(e.code);
    case InputEvent::Kind::Close: return line + "close";
    case InputEvent::Kind::Focus: return line + (e.down ? "focus on" : "focus off");
  }
  return line;
}

}  // namespace kobu::platform
