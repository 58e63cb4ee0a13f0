/*
 * Reads numbers and words from one line of assembly source. LineScanner keeps a cursor into the
 * line: word and token cut pieces from it, and number passes a token to parse_number_literal,
 * which works on the text alone. Callers can move the cursor through position(), so they may
 * rewind and read the same text another way. Mistakes are thrown as SyntaxError without a
 * location.
 */
#include "tools/asm/line_scanner.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace kobu::tools::assembly {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The dot counts as a word character so that push.8 and .byte come back whole; is_identifier rules
// it out again.
bool is_word_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.'; }
bool is_word_char(char c) { return is_word_start(c) || is_digit(c); }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

constexpr std::uint32_t kQuietNan = 0x7FC00000;
constexpr std::uint32_t kPositiveInfinity = 0x7F800000;
constexpr std::uint32_t kNegativeInfinity = 0xFF800000;

// Takes neither a sign nor a 0x prefix. The limit is the largest signed 64-bit value, so callers
// can negate the result without overflow; a larger number throws, while a stray character only
// gives nullopt.
std::optional<std::int64_t> parse_unsigned(std::string_view digits, int base) {
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (base == 16 ? !is_hex_digit(c) : !is_digit(c)) return std::nullopt;
  }
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
  if (ec == std::errc::result_out_of_range || v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    throw SyntaxError("the number " + std::string(digits) + " is too large");
  if (end != digits.data() + digits.size()) return std::nullopt;
  return static_cast<std::int64_t>(v);
}

// digits [. digits] [e [+-] digits] with a point or an exponent present.
bool looks_real(std::string_view s) {
  // "1." and "1e5" pass; "12" fails for having neither point nor exponent, and "1e+" for having no
  // digits after the sign.
  std::size_t i = 0;
  const std::size_t start = i;
  while (i < s.size() && is_digit(s[i])) ++i;
  if (i == start) return false;
  bool point = false, exponent = false;
  if (i < s.size() && s[i] == '.') {
    point = true;
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    exponent = true;
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t digits = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    if (i == digits) return false;
  }
  return i == s.size() && (point || exponent);
}

}  // namespace

std::optional<NumberLiteral> parse_number_literal(std::string_view token) {
  NumberLiteral n;
  if (token == "nan") {
    n.real = true;
    n.bits = kQuietNan;
    return n;
  }
  if (token == "inf" || token == "-inf") {
    n.real = true;
    n.bits = token[0] == '-' ? kNegativeInfinity : kPositiveInfinity;
    return n;
  }
  if (token.starts_with("nan(") && token.ends_with(")")) {
    // Drops "nan(" and ")": for nan(0x7FC00001), 15 characters long, the 10 from index 4 remain.
    std::string_view inner = token.substr(4, token.size() - 5);
    if (!inner.starts_with("0x") && !inner.starts_with("0X")) throw SyntaxError("nan() takes the 32 bits in hexadecimal, e.g. nan(0x7FC00001)");
    auto v = parse_unsigned(inner.substr(2), 16);
    if (!v || *v > 0xFFFFFFFF) throw SyntaxError("nan() takes 32 bits, e.g. nan(0x7FC00001)");
    const auto bits = static_cast<std::uint32_t>(*v);
    // A NaN has all exponent bits set and a nonzero fraction. 0x7F800000 is refused because its
    // fraction is zero, which makes it infinity; the sign bit may be either.
    if ((bits & 0x7F800000) != 0x7F800000 || (bits & 0x007FFFFF) == 0)
      throw SyntaxError(std::string(token) + " is not a NaN; write the number itself");
    n.real = true;
    n.bits = bits;
    return n;
  }
  const bool negative = token.starts_with("-");
  std::string_view body = negative ? token.substr(1) : token;
  // Names leave here as "not a number", and so does "+5", since a plus sign is not accepted.
  if (body.empty() || !is_digit(body[0])) return std::nullopt;
  if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
    auto v = parse_unsigned(body.substr(2), 16);
    if (!v) return std::nullopt;
    n.integer = negative ? -*v : *v;
    return n;
  }
  // Integers are tried before reals, so "12" stays an integer, while "1.5" fails on the point and
  // goes on to looks_real.
  if (auto v = parse_unsigned(body, 10)) {
    n.integer = negative ? -*v : *v;
    return n;
  }
  if (!looks_real(body)) return std::nullopt;
  float f = 0;
  // Converts the whole token, minus sign included, so that -0.0 keeps its sign bit.
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), f);
  if (ec == std::errc::result_out_of_range || (ec == std::errc{} && std::isinf(f)))
    throw SyntaxError("the real " + std::string(token) + " is beyond the range of a 32-bit float");
  if (ec != std::errc{} || end != token.data() + token.size()) return std::nullopt;
  n.real = true;
  n.bits = std::bit_cast<std::uint32_t>(f);
  return n;
}

bool is_identifier(std::string_view s) {
  if (s.empty() || is_digit(s[0])) return false;
  for (char c : s) {
    if (!is_word_char(c) || c == '.') return false;
  }
  return true;
}

std::string quote(std::string_view s) { return "'" + std::string(s) + "'"; }

void LineScanner::skip_space() {
  while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
}

// Moves the cursor past blanks even when it returns false, which expect_end relies on to start its
// message at the first unexpected character.
bool LineScanner::at_end() {
  skip_space();
  return pos_ >= line_.size() || line_[pos_] == '#';
}

char LineScanner::peek() {
  if (at_end()) return '\0';
  return line_[pos_];
}

bool LineScanner::consume(char c) {
  // peek returns '\0' at the end of the line, so without the second test consume('\0') would
  // succeed there and step past the end.
  if (peek() != c || c == '\0') return false;
  ++pos_;
  return true;
}

void LineScanner::expect(char c, std::string_view what) {
  if (!consume(c)) throw SyntaxError("expected " + std::string(what));
}

// Stops right behind the word without skipping blanks, so a caller can tell whether a colon
// follows directly.
std::string_view LineScanner::word() {
  skip_space();
  if (pos_ >= line_.size() || !is_word_start(line_[pos_])) return {};
  const std::size_t start = pos_;
  while (pos_ < line_.size() && is_word_char(line_[pos_])) ++pos_;
  return line_.substr(start, pos_ - start);
}

// Colons and parentheses do not end a token, so nan(0x7FC00001) stays in one piece. The result is
// empty when a delimiter comes first.
std::string_view LineScanner::token() {
  skip_space();
  const std::size_t start = pos_;
  while (pos_ < line_.size()) {
    const char c = line_[pos_];
    if (is_blank(c) || c == ',' || c == '}' || c == '"' || c == '#') break;
    ++pos_;
  }
  return line_.substr(start, pos_ - start);
}

NumberLiteral LineScanner::number(std::string_view what) {
  const std::size_t start = pos_;
  const std::string_view t = token();
  if (t.empty()) throw SyntaxError("expected " + std::string(what));
  auto n = parse_number_literal(t);
  if (!n) {
    // Rewinds so that the caller finds the cursor where it was before the failed read.
    pos_ = start;
    throw SyntaxError("expected " + std::string(what) + ", found " + quote(t));
  }
  return *n;
}

std::int64_t LineScanner::integer(std::string_view what) {
  const NumberLiteral n = number(what);
  if (n.real) throw SyntaxError("expected " + std::string(what) + ", found a real");
  return n.integer;
}

void LineScanner::expect_end() {
  if (at_end()) return;
  const std::string_view rest = line_.substr(pos_);
  throw SyntaxError("unexpected " + quote(rest.substr(0, rest.find_first_of(" \t#"))) + " at the end of the line");
}

}  // namespace kobu::tools::assembly
