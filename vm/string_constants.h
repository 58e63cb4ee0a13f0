#pragma once
// String constant records in an object file: a 16-bit byte count L, then L bytes of CP932
// text with embedded-value escapes.
//   0x07 d d d d                 the value of variable dddd
//   0x08 w:int32 -:int32 m:int32 d d d d   the same with field width w, full width when m = 1
//   0x09                         a value popped from the parameter stack
//   0x0A w:int32 -:int32 m:int32 a popped value with field width w, full width when m = 1
#include <cstdint>

namespace kobu::vm {

class ScriptContext;

// Expands the record at `offset` of the task's image and pushes the result as a new
// String value. False, with nothing popped or pushed, when the record does not lie wholly
// inside the image.
//
// Texts longer than 2047 bytes are cut there (the system's buffer is 2048 bytes with the
// NUL), never in the middle of a double-byte character; escapes after the cut still pop
// their values so the stack stays as the script expects. An escape whose fields run past
// the end of the record ends the text. Variable ids are 0-2047; a digit group naming any
// other id (ids 2048-9999, or bytes that are not digits) finds no variable and adds
// nothing, like any unknown variable.
bool expand_string_constant(ScriptContext& ctx, std::int64_t offset);

}  // namespace kobu::vm
