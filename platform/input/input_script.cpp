/*
 * Reads the text of timed input line by line into a list of events. Each line is cut at its
 * comment, split into a time, an event word and that event's arguments, and checked for leftovers
 * before its event is added. The first faulty line ends the reading: its message and number are
 * stored in the script, and the events of earlier lines stay in the list, so a caller has to look
 * at the error before using them.
 */
#include "platform/input/input_script.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "platform/text/text_encoding.h"
#include "platform/virtual_keys.h"

namespace kobu::platform {
namespace {

// A whole number of `lo` to `hi`: one the event cannot hold is refused, never wrapped.
bool parse_int(const std::string& s, long long& value, long long lo = INT_MIN, long long hi = INT_MAX) {
  // As strtoll runs with base 0, "0x10" is 16 and "010" is 8. Text after the number, such as
  // "12ms", is refused.
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(s.c_str(), &end, 0);
  return *end == '\0' && errno != ERANGE && value >= lo && value <= hi;
}

int button_code(const std::string& name) {
  if (name == "left") return VK_LBUTTON;
  if (name == "right") return VK_RBUTTON;
  if (name == "middle") return VK_MBUTTON;
  return -1;
}

// A double-quoted text with \" and \\ escapes; the rest of the line after it must be empty.
bool quoted_text(std::istringstream& in, std::string& out) {
  in >> std::ws;
  // get returns EOF at the end of the line, which differs from a quote, so a missing text fails
  // here as well.
  if (in.get() != '"') return false;
  for (int c; (c = in.get()) != EOF;) {
    if (c == '"') return true;
    if (c == '\\') {
      // Whatever follows a backslash is taken as it stands: \" gives a quote, and \n gives the
      // letter n, not a line break.
      c = in.get();
      if (c == EOF) return false;
    }
    out += static_cast<char>(c);
  }
  // The line ended before the closing quote.
  return false;
}

}  // namespace

InputScript parse_input_script(std::string_view text) {
  InputScript script;
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // A '#' counts as a comment only when no quote stands before it, so type "a#b" keeps its text.
    // A line without quotes is cut too, since npos is greater than any position. After a quoted
    // text, a '#' is not cut off and ends up as unexpected text.
    if (const auto hash = line.find('#'); hash != std::string::npos && line.find('"') > hash) line.erase(hash);
    std::istringstream in(line);
    std::string time_text, kind;
    // Blank and comment-only lines have no first word. They are skipped but still counted, so
    // error_line matches the file.
    if (!(in >> time_text)) continue;
    auto fail = [&](const std::string& message) {
      script.error = message;
      script.error_line = number;
      return script;
    };
    long long time;
    // The bounds make the cast to 32 bits below lossless.
    if (!parse_int(time_text, time, 0, UINT32_MAX))
      return fail("a time in milliseconds (0 to 4294967295) comes first");
    if (!(in >> kind)) return fail("an event follows the time");
    InputEvent e;
    e.time_ms = static_cast<std::uint32_t>(time);
    std::string a, b;
    if (kind == "key") {
      e.kind = InputEvent::Kind::Key;
      in >> a >> b;
      // A missing word leaves its string empty, which fails this test; a missing key name likewise
      // gives -1 from virtual_key_from_name.
      if (a != "down" && a != "up") return fail("key takes down or up");
      e.down = a == "down";
      e.code = virtual_key_from_name(b);
      if (e.code < 0) return fail("unknown key '" + b + "'");
    } else if (kind == "type") {
      e.kind = InputEvent::Kind::Type;
      std::string utf8;
      if (!quoted_text(in, utf8)) return fail("type takes a text in double quotes");
      const auto cp932 = utf8_to_cp932(utf8);
      if (!cp932) return fail("the text has characters without a code page 932 spelling");
      e.text = *cp932;
    } else if (kind == "move") {
      e.kind = InputEvent::Kind::Move;
      long long x, y;
      in >> a >> b;
      if (!parse_int(a, x) || !parse_int(b, y)) return fail("move takes x and y");
      // parse_int has held both values to the range of int, so negative positions pass and nothing
      // is cut off.
      e.point = {static_cast<int>(x), static_cast<int>(y)};
    } else if (kind == "button" || kind == "click") {
      in >> a;
      e.kind = InputEvent::Kind::Button;
      e.code = button_code(a);
      if (e.code < 0) return fail(kind + " takes left, right or middle");
      if (kind == "button") {
        in >> b;
        if (b != "down" && b != "up") return fail("button takes down or up after the button");
        e.down = b == "down";
      } else {
        // A click becomes two events with the same time: the press is added here, and the release
        // by the common push at the end of the loop.
        e.down = true;
        script.events.push_back(e);
        e.down = false;
      }
    } else if (kind == "wheel") {
      e.kind = InputEvent::Kind::Wheel;
      long long delta;
      in >> a;
      if (!parse_int(a, delta)) return fail("wheel takes a delta (120 a notch)");
      e.code = static_cast<int>(delta);
    } else if (kind == "close") {
      e.kind = InputEvent::Kind::Close;
    } else if (kind == "focus") {
      e.kind = InputEvent::Kind::Focus;
      in >> a;
      if (a != "on" && a != "off") return fail("focus takes on or off");
      e.down = a == "on";
    } else {
      return fail("unknown event '" + kind + "'");
    }
    std::string rest;
    // Reading a word skips white space, so trailing blanks or a carriage return at the line's end
    // do no harm.
    if (in >> rest) return fail("unexpected '" + rest + "'");
    script.events.push_back(e);
  }
  return script;
}

}  // namespace kobu::platform
