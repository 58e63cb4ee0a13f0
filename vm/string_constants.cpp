/*
 * Expands a string constant from the code image into a new String value on the parameter stack.
 * Control bytes 0x07 to 0x0A in the text are replaced by formatted values: the first two name a
 * variable by id, the other two pop the stack. The result is collected in a bounded buffer, so
 * overlong text is cut, and the pushed value gets its own copy of it.
 */
#include "vm/string_constants.h"

#include <array>
#include <cstring>
#include <string_view>

#include "platform/text/fullwidth.h"
#include "platform/text/text_encoding.h"
#include "vm/format_value.h"
#include "vm/machine.h"
#include "vm/pop_routines.h"
#include "vm/script_context.h"
#include "vm/script_reports.h"

namespace kobu::vm {
namespace {

// The 2048-byte text buffer: at most 2047 bytes and the NUL.
class TextBuffer {
 public:
  void append(std::string_view text) {
    const std::size_t room = static_cast<std::size_t>(kStringConstantLimit) - size_;
    // A cut leaves the buffer full, so no later piece can slip in after the gap.
    if (text.size() > room) cut_ = true;
    const std::size_t n = std::min(room, text.size());
    std::memcpy(bytes_.data() + size_, text.data(), n);
    size_ += n;
  }
  void append(char c) { append(std::string_view(&c, 1)); }

  std::string_view text() const {
    std::size_t n = size_;
    if (cut_) {
      // Do not end on the lead byte of a character whose trail byte was cut off.
      std::size_t i = 0;
      // The scan starts at the beginning because a trail byte can have a lead byte's value, so the
      // last byte alone does not tell. If 4 bytes are kept and a lead byte falls at index 3, n
      // becomes 3.
      while (i < n) {
        const bool lead = platform::is_cp932_lead_byte(static_cast<unsigned char>(bytes_[i]));
        if (lead && i + 1 >= n) {
          n = i;
          break;
        }
        i += lead ? 2 : 1;
      }
    }
    return {bytes_.data(), n};
  }

 private:
  std::array<char, kStringConstantLimit> bytes_;
  std::size_t size_ = 0;
  bool cut_ = false;
};

std::int32_t read_int32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

// Four ASCII digits, thousands first, each taken as (byte - '0').
std::int32_t read_digits(const std::uint8_t* p) {
  return (p[0] - '0') * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0');
}

// The first element slot's value of the variable `id` (local, else global; never created).
// `exists` tells whether the variable was found at all.
ValueHandle first_element(ScriptContext& ctx, std::int32_t id, bool& exists) {
  Machine& m = ctx.machine();
  std::int32_t k = ctx.locals.lookup(id);
  if (k < 0) k = m.globals().lookup(id);
  const Variable* v = m.variables().find(k);
  exists = v != nullptr;
  if (!v || v->slots.empty()) return kNoValue;
  const ValueHandle h = v->slots[0];
  return m.pool().in_use(h) ? h : kNoValue;
}

std::string widened(std::string text, std::int32_t mode) { return mode == 1 ? platform::to_fullwidth(text) : text; }

}  // namespace

// Returns false, with nothing pushed, when the record does not lie within the code. A control code
// truncated by the record's end just ends the text there.
bool expand_string_constant(ScriptContext& ctx, std::int64_t offset) {
  Machine& m = ctx.machine();
  const CodeImage& code = ctx.code;
  if (!code.bytes || offset < 0 || offset + 2 > code.size) return false;
  const std::uint8_t* record = code.bytes + offset;
  const std::size_t length = static_cast<std::size_t>(record[0]) | static_cast<std::size_t>(record[1]) << 8;
  if (offset + 2 + static_cast<std::int64_t>(length) > code.size) return false;
  const std::uint8_t* text = record + 2;

  TextBuffer out;
  std::size_t i = 0;
  while (i < length) {
    const std::uint8_t c = text[i];
    const std::size_t left = length - i;
    if (c == 0x07) {
      if (left < 5) break;
      const std::int32_t id = read_digits(text + i + 1);
      bool exists = false;
      const ValueHandle h = first_element(ctx, id, exists);
      if (exists) {
        // An unknown variable prints nothing, an uninitialised one prints this marker. The handle
        // still belongs to the variable, so it is not released here.
        if (h == kNoValue) out.append(sjis_printf("[no initialize reg - %d]", id));
        else out.append(format_value(m.pool(), h));
      }
      i += 5;
    } else if (c == 0x08) {
      // The code takes 1 + 4 + 4 + 4 + 4 = 17 bytes, of which those at offsets 5 to 8 are not
      // read.
      if (left < 17) break;
      const std::int32_t width = read_int32(text + i + 1);
      const std::int32_t mode = read_int32(text + i + 9);
      const std::int32_t id = read_digits(text + i + 13);
      bool exists = false;
      const ValueHandle h = first_element(ctx, id, exists);
      if (h != kNoValue) out.append(widened(format_value(m.pool(), h, width), mode));
      i += 17;
    } else if (c == 0x09) {
      // This takes the current top of the stack, so with several such codes the value for the
      // first must have been pushed last. The popped value is owned here and released once
      // formatted.
      const ValueHandle h = ngetvar(ctx, true);
      out.append(format_value(m.pool(), h));
      value_release(m, h);
      i += 1;
    } else if (c == 0x0A) {
      if (left < 13) break;
      const std::int32_t width = read_int32(text + i + 1);
      const std::int32_t mode = read_int32(text + i + 9);
      const ValueHandle h = ngetvar(ctx, true);
      out.append(widened(format_value(m.pool(), h, width), mode));
      value_release(m, h);
      i += 13;
    } else {
      // A CP932 trail byte is 0x40 or higher, so the second half of a character cannot be taken
      // for a control code.
      out.append(static_cast<char>(c));
      i += 1;
    }
  }
  push_value(ctx, make_string(m, out.text()));
  return true;
}

}  // namespace kobu::vm
