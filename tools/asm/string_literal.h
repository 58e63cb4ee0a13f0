#pragma once
// The quoted form of string constant records in assembly text. Between the quotes: UTF-8
// text (stored as code page 932), byte escapes (\\ \" \{ \} \n \t \r \0 \xHH) and the
// embedded-value escapes in braces: {var 12}, {$score}, {var 12 width -5 mode 1},
// {pop}, {pop width 3 mode 1} (each also takes `unused N`, the int32 the runtime skips).
#include <cstddef>
#include <string>
#include <string_view>

#include "tools/asm/assembly_program.h"
#include "tools/asm/line_scanner.h"

namespace kobu::tools::assembly {

// Reads the literal that starts at the scanner's position (a '"') and leaves the scanner
// after the closing quote. Variables named with $ stay names in the result. Throws
// SyntaxError, also for characters without a code page 932 spelling.
StringText parse_string_literal(LineScanner& scanner, const SourceLocation& where);

// The record bytes of one piece, with the id a variable escape names.
std::string encode_text_piece(const TextPiece& piece, std::int64_t variable_id);

// The quoted form of a record's text (the bytes after the length field); parsing it gives
// back exactly these bytes. Escapes are shown in braces where their bytes are well formed,
// CP932 characters as UTF-8 where they convert both ways unchanged, other bytes as \xHH.
std::string format_string_literal(std::string_view text);

}  // namespace kobu::tools::assembly
