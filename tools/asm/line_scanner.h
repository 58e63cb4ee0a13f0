#pragma once
// Reading one line of assembly source: words, numbers, punctuation and the comment that
// ends a line (`#` outside a string).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kobu::tools::assembly {

// A mistake in the line being read; the parser adds the file and line.
class SyntaxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A number as written: an integer (decimal or 0x hexadecimal, optionally negative) or a
// real (with a decimal point or an exponent, inf, -inf, nan, or nan(0xBITS) for a NaN
// with exactly those 32 bits).
struct NumberLiteral {
  bool real = false;
  std::int64_t integer = 0;  // when !real
  std::uint32_t bits = 0;    // when real: the 32-bit float
};

// nullopt when the token is not a number; SyntaxError when it is one but cannot be held
// (an integer beyond 64 bits, a real beyond the float range, a nan() that is no NaN).
std::optional<NumberLiteral> parse_number_literal(std::string_view token);

// Letters, digits and underscores, not starting with a digit.
bool is_identifier(std::string_view s);

// `s` in single quotes, for messages.
std::string quote(std::string_view s);

class LineScanner {
 public:
  explicit LineScanner(std::string_view line) : line_(line) {}

  std::string_view line() const { return line_; }
  std::size_t& position() { return pos_; }

  void skip_space();
  // Only blanks and perhaps a comment remain.
  bool at_end();
  // The next character after blanks, or '\0' at the end of the line.
  char peek();
  bool consume(char c);
  void expect(char c, std::string_view what);

  // A run of letters, digits, underscores and dots (`push.8`, `.byte`, `score`); empty when
  // the next character cannot start one.
  std::string_view word();
  // Everything up to the next blank, comma, closing brace, quote or comment.
  std::string_view token();

  // The next token as a number; SyntaxError naming `what` when it is none.
  NumberLiteral number(std::string_view what);
  std::int64_t integer(std::string_view what);

  // Nothing but blanks and a comment may follow.
  void expect_end();

 private:
  std::string_view line_;
  std::size_t pos_ = 0;
};

}  // namespace kobu::tools::assembly
