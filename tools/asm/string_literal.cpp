/*
 * Turns quoted strings in assembly source into record bytes and back. Parsing walks the scanner's
 * line, splitting the literal into pieces: runs of finished code page 932 bytes, and variable and
 * pop escapes kept as fields, because a variable may so far be only a name. A piece's size does
 * not depend on its variable's id, which encoding takes later, so sizing and encoding must agree
 * on each layout. Formatting works on raw bytes instead and picks, at each position, a spelling
 * that parses back to the same bytes.
 */
#include "tools/asm/string_literal.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/text/text_encoding.h"

namespace kobu::tools::assembly {
namespace {

constexpr unsigned char kVariableEscape = 0x07;       // 4 digits
constexpr unsigned char kVariableWidthEscape = 0x08;  // width, unused, mode, 4 digits
// The same byte as TAB, and kPopWidthEscape is the same as LF, so \t and {pop} in source give
// identical records and the formatter has to choose one spelling.
constexpr unsigned char kPopEscape = 0x09;
constexpr unsigned char kPopWidthEscape = 0x0A;  // width, unused, mode
constexpr std::size_t kDigits = 4;
constexpr std::size_t kFields = 12;  // three int32

// Exactly two digits, because the parser's \x reads exactly two; a digit that follows as text is
// not drawn into the escape.
std::string hex_byte(unsigned char b) {
  char s[8];
  std::snprintf(s, sizeof s, "\\x%02x", b);
  return s;
}

// Decodes one UTF-8 character at s[i] for an error message; nullopt when malformed.
std::optional<char32_t> code_point_at(std::string_view s, std::size_t i, std::size_t& length) {
  const auto b = static_cast<unsigned char>(s[i]);
  // How many continuation bytes the lead byte calls for; -1 for a byte that cannot start a
  // character.
  int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) return std::nullopt;
  // The lead byte keeps 5, 4 or 3 value bits when extra is 1, 2 or 3. E3 81 82 goes 0x3, 0xC1,
  // 0x3042.
  char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    cp = cp << 6 | (c & 0x3F);
  }
  length = static_cast<std::size_t>(extra) + 1;
  return cp;
}

// UTF-8 source text as code page 932, or a SyntaxError naming the first character that
// has no spelling there.
std::string to_cp932(std::string_view utf8) {
  // The whole text is converted in one call; the walk below runs only after that fails, to find
  // the character to name.
  if (auto cp932 = platform::utf8_to_cp932(utf8)) return *cp932;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t length = 1;
    const auto cp = code_point_at(utf8, i, length);
    if (!cp) throw SyntaxError("the string is not valid UTF-8");
    if (!platform::utf8_to_cp932(utf8.substr(i, length))) {
      char u[16];
      std::snprintf(u, sizeof u, "U+%04X", static_cast<unsigned>(*cp));
      throw SyntaxError("the character " + std::string(utf8.substr(i, length)) + " (" + u +
                        ") has no code page 932 spelling");
    }
    i += length;
  }
  // Reached when each character converts alone but the whole text did not, so there is none to
  // name.
  throw SyntaxError("the string is not valid UTF-8");
}

std::int32_t int32_field(LineScanner& s, std::string_view what) {
  // Read as 64 bits so that the range test comes before the narrowing cast.
  const std::int64_t v = s.integer("a number after " + quote(what));
  if (v < INT32_MIN || v > INT32_MAX) throw SyntaxError(std::string(what) + " must fit in 32 bits");
  return static_cast<std::int32_t>(v);
}

// The part of a brace escape after '{'.
TextPiece parse_brace_escape(LineScanner& s, const SourceLocation& where) {
  TextPiece piece;
  piece.where = where;
  const auto variable_name = [&] {
    const std::string_view name = s.word();
    if (!is_identifier(name)) throw SyntaxError("expected a variable name after $");
    // Only the name is stored here; the id is supplied when the piece is encoded.
    piece.variable.kind = Reference::Kind::Variable;
    piece.variable.name = std::string(name);
  };
  if (s.consume('$')) {
    piece.kind = TextPiece::Kind::Variable;
    variable_name();
  } else {
    const std::string_view head = s.word();
    if (head == "var") {
      piece.kind = TextPiece::Kind::Variable;
      if (s.consume('$')) {
        variable_name();
      } else {
        const std::int64_t id = s.integer("a variable id or $name after 'var'");
        // The record holds the id as four decimal digits, which sets the upper limit.
        if (id < 0 || id > kLargestEscapeId) throw SyntaxError("a variable id in a string must be 0 to 9999");
        piece.variable = Reference::of_number(id);
      }
    } else if (head == "pop") {
      piece.kind = TextPiece::Kind::Pop;
    } else {
      throw SyntaxError("expected var, $name or pop after '{'");
    }
  }
  bool seen_width = false, seen_mode = false, seen_unused = false;
  while (!s.consume('}')) {
    // Stops at the closing quote too, so a forgotten brace is reported as such and not as an
    // unknown key.
    if (s.at_end() || s.peek() == '"') throw SyntaxError("missing '}' in a string escape");
    const std::string_view key = s.word();
    // Keys may come in any order, each at most once; a null pointer marks an unknown key.
    bool* seen = key == "width" ? &seen_width : key == "mode" ? &seen_mode : key == "unused" ? &seen_unused : nullptr;
    if (!seen) throw SyntaxError("expected width, mode, unused or '}' in a string escape");
    if (*seen) throw SyntaxError(quote(key) + " appears twice in a string escape");
    *seen = true;
    const std::int32_t v = int32_field(s, key);
    (key == "width" ? piece.width : key == "mode" ? piece.mode : piece.unused) = v;
  }
  // One key is enough for the wide form, which carries all three fields: {pop width 3} takes 13
  // bytes, {pop} takes 1.
  piece.with_width = seen_width || seen_mode || seen_unused;
  return piece;
}

// Low byte first, whatever the host's byte order: -5 becomes FB FF FF FF.
void put_int32(std::string& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out += static_cast<char>(u >> (8 * i) & 0xFF);
}

// Inverse of put_int32. The caller must make sure that four bytes are there. The unsigned char
// cast keeps bytes from 0x80 up from sign-extending over the others.
std::int32_t get_int32(std::string_view s, std::size_t at) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
  return static_cast<std::int32_t>(u);
}

std::optional<int> four_digits(std::string_view s, std::size_t at) {
  if (at + kDigits > s.size()) return std::nullopt;
  int v = 0;
  for (std::size_t i = 0; i < kDigits; ++i) {
    const char c = s[at + i];
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Needs kFields bytes from `at`, stored as width, unused, mode. Width and mode are spelled even
// when 0, so that the parser selects the wide form again.
std::string width_fields(std::string_view s, std::size_t at) {
  std::string out = " width " + std::to_string(get_int32(s, at)) + " mode " + std::to_string(get_int32(s, at + 8));
  if (const std::int32_t unused = get_int32(s, at + 4)) out += " unused " + std::to_string(unused);
  return out;
}

// A character that prints as itself and reads back as the same bytes.
bool round_trips(std::string_view cp932, std::string& utf8) {
  utf8 = platform::cp932_to_utf8(cp932);
  if (utf8 == "\xEF\xBF\xBD") return false;
  // Code page 932 has some characters under two codes; the one that converts back differently must
  // be shown as \xHH to keep its bytes.
  const auto back = platform::utf8_to_cp932(utf8);
  return back && *back == cp932;
}

}  // namespace

StringText parse_string_literal(LineScanner& s, const SourceLocation& where) {
  s.expect('"', "a string in double quotes");
  // A reference to the scanner's own position: parse_brace_escape moves it past '}' and this loop
  // carries on from there.
  std::size_t& pos = s.position();
  const std::string_view line = s.line();
  StringText text;
  std::string utf8;  // plain text not yet converted
  std::string raw;   // converted text and byte escapes
  const auto flush_text = [&] {
    raw += to_cp932(utf8);
    utf8.clear();
  };
  const auto flush_piece = [&] {
    flush_text();
    if (!raw.empty()) {
      TextPiece p;
      p.bytes = std::move(raw);
      text.pieces.push_back(std::move(p));
    }
    // A moved-from string has no set value, so it is emptied before reuse.
    raw.clear();
  };
  for (;;) {
    if (pos >= line.size()) throw SyntaxError("missing '\"' at the end of a string");
    const char c = line[pos++];
    if (c == '"') break;
    if (c == '{') {
      flush_piece();
      text.pieces.push_back(parse_brace_escape(s, where));
      continue;
    }
    // Bytes of a multi-byte UTF-8 character are all 0x80 or above, so none can be mistaken for a
    // quote, brace or backslash.
    if (c != '\\') {
      utf8 += c;
      continue;
    }
    if (pos >= line.size()) throw SyntaxError("missing '\"' at the end of a string");
    const char e = line[pos++];
    // Pending text must be converted before the escape's byte goes into raw, or the two would
    // change places.
    flush_text();
    switch (e) {
      case '\\': raw += '\\'; break;
      case '"': raw += '"'; break;
      case '{': raw += '{'; break;
      case '}': raw += '}'; break;
      case 'n': raw += '\n'; break;
      case 't': raw += '\t'; break;
      case 'r': raw += '\r'; break;
      case '0': raw += '\0'; break;
      case 'x': {
        const auto hex = [&](std::size_t at) -> int {
          if (at >= line.size()) return -1;
          const char h = line[at];
          return h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
        };
        const int hi = hex(pos), lo = hex(pos + 1);
        if (hi < 0 || lo < 0) throw SyntaxError("\\x takes two hexadecimal digits");
        // Stored without conversion, so an escape can give a byte that is no valid character by
        // itself.
        raw += static_cast<char>(hi * 16 + lo);
        pos += 2;
        break;
      }
      default:
        throw SyntaxError("unknown escape \\" + std::string(1, e) + " in a string");
    }
  }
  flush_piece();
  return text;
}

// Counts what encode_text_piece will write: 5 or 17 bytes for a variable, 1 or 13 for a pop. A
// named variable counts the same before its id is known.
std::size_t StringText::size() const {
  std::size_t n = 0;
  for (const TextPiece& p : pieces) {
    switch (p.kind) {
      case TextPiece::Kind::Bytes: n += p.bytes.size(); break;
      case TextPiece::Kind::Variable: n += p.with_width ? 1 + kFields + kDigits : 1 + kDigits; break;
      case TextPiece::Kind::Pop: n += p.with_width ? 1 + kFields : 1; break;
    }
  }
  return n;
}

// `variable_id` matters only for a Variable piece and must be 0 to 9999: 12 is written as 0012,
// but 10000 would take five digits and exceed size().
std::string encode_text_piece(const TextPiece& p, std::int64_t variable_id) {
  std::string out;
  switch (p.kind) {
    case TextPiece::Kind::Bytes:
      return p.bytes;
    case TextPiece::Kind::Pop:
      out += static_cast<char>(p.with_width ? kPopWidthEscape : kPopEscape);
      if (p.with_width) {
        put_int32(out, p.width);
        put_int32(out, p.unused);
        put_int32(out, p.mode);
      }
      return out;
    case TextPiece::Kind::Variable: {
      out += static_cast<char>(p.with_width ? kVariableWidthEscape : kVariableEscape);
      if (p.with_width) {
        put_int32(out, p.width);
        put_int32(out, p.unused);
        put_int32(out, p.mode);
      }
      char digits[8];
      std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(variable_id));
      out += digits;
      return out;
    }
  }
  return out;
}

std::string format_string_literal(std::string_view s) {
  std::string out = "\"";
  std::string utf8;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == kVariableEscape) {
      // Without four digits after it the byte is no escape; it falls through to the end of the
      // chain and prints as \x07.
      if (auto id = four_digits(s, i + 1)) {
        out += "{var " + std::to_string(*id) + "}";
        i += 1 + kDigits;
        continue;
      }
    } else if (b == kVariableWidthEscape) {
      if (i + 1 + kFields <= s.size()) {
        if (auto id = four_digits(s, i + 1 + kFields)) {
          out += "{var " + std::to_string(*id) + width_fields(s, i + 1) + "}";
          i += 1 + kFields + kDigits;
          continue;
        }
      }
    } else if (b == kPopEscape) {
      out += "{pop}";
      ++i;
      continue;
    } else if (b == kPopWidthEscape) {
      // LF followed by at least 12 bytes is always shown as a pop with fields, even if it began as
      // a line break; the bytes come out the same.
      if (i + 1 + kFields <= s.size()) {
        out += "{pop" + width_fields(s, i + 1) + "}";
        i += 1 + kFields;
        continue;
      }
      out += "\\n";
      ++i;
      continue;
    }
    if (b == '"' || b == '\\' || b == '{') {
      // A closing brace needs no backslash, since outside an escape the parser takes it as plain
      // text.
      out += '\\';
      out += static_cast<char>(b);
      ++i;
    } else if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
      ++i;
    } else if (platform::is_cp932_lead_byte(b) && i + 1 < s.size() &&
               platform::is_cp932_trail_byte(static_cast<unsigned char>(s[i + 1])) &&
               round_trips(s.substr(i, 2), utf8)) {
      // Both bytes are consumed together, so a trail byte equal to 0x5C is not escaped as a
      // backslash.
      out += utf8;
      i += 2;
    } else if (b >= 0xA1 && b <= 0xDF && round_trips(s.substr(i, 1), utf8)) {
      // Single-byte half-width katakana.
      out += utf8;
      ++i;
    } else {
      // Also takes a lead byte whose pair fails; only that byte is consumed and the next is judged
      // afresh.
      out += hex_byte(b);
      ++i;
    }
  }
  return out + "\"";
}

}  // namespace kobu::tools::assembly
