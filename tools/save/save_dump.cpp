/*
 * Prints file contents as a list of variable records, one heading per record and one line per
 * element. dump_records drives the loop, while the helpers before it each build one piece of text
 * from a stored variable or element. The position inside the FileRecord carries the state from one
 * record to the next. Output stops at the first bytes that do not read as a complete record,
 * because nothing then tells where another one would start.
 */
#include "tools/save/save_dump.h"

#include <bit>
#include <cstdio>
#include <limits>
#include <string>

#include "data/file_record.h"
#include "data/variable_record.h"
#include "platform/text/text_encoding.h"
#include "tools/common/escaped_text.h"
#include "vm/limits.h"

namespace kobu::tools {
namespace {

std::string type_word(std::int32_t type) {
  switch (type) {
    case -1: return "no value";
    case 0: return "void";
    case 1: return "integer";
    case 2: return "real";
    case 3: return "string";
    case 4: return "variable";
    case 5: return "reference";
    case 6: return "label";
    case 7: return "constant string";
    case 8: return "label difference";
    case 9: return "reference (9)";
    default: return "type " + std::to_string(type);
  }
}

// Gives "82 A0" for two bytes. The buffer fits exactly a space, two digits and the NUL; without
// the cast to unsigned char a negative char would widen to eight digits and be cut off.
std::string hex_bytes(std::string_view bytes) {
  std::string out;
  char b[4];
  for (const char c : bytes) {
    std::snprintf(b, sizeof b, "%s%02X", out.empty() ? "" : " ", static_cast<unsigned char>(c));
    out += b;
  }
  return out;
}

// The text of a string up to its NUL, in UTF-8, on one line: quotes, backslashes and
// control characters escaped.
std::string quoted_text(std::string_view bytes) {
  // Without a NUL, find gives npos and substr keeps the whole string. Bytes after a NUL show up
  // only in the hex list of element_text.
  const std::size_t nul = bytes.find('\0');
  return "\"" + escaped_text(platform::cp932_to_utf8(bytes.substr(0, nul))) + "\"";
}

std::string element_text(const data::StoredElement& e) {
  std::string text = type_word(e.type);
  char b[64];
  switch (e.type) {
    // The payload holds raw bits, so 0xFFFFFFFF is shown as -1.
    case 1: return text + " " + std::to_string(static_cast<std::int32_t>(e.payload));
    case 2:
      // Nine significant digits are enough to tell any two floats apart, and the bits also
      // distinguish NaNs. 1.0 gives "real 1 (0x3F800000)".
      std::snprintf(b, sizeof b, " %.9g (0x%08X)", static_cast<double>(std::bit_cast<float>(e.payload)), e.payload);
      return text + b;
    case 3:
      // The bytes 41 00 give: string, 2 bytes: "A" (41 00). An empty string gets no parentheses.
      return text + ", " + std::to_string(e.bytes.size()) + " bytes: " + quoted_text(e.bytes) +
             (e.bytes.empty() ? "" : " (" + hex_bytes(e.bytes) + ")");
    case 4:
    case 6:
    case 8: return text + " " + std::to_string(static_cast<std::int32_t>(e.payload));
    default: return text;
  }
}

std::string shape(const data::StoredVariable& v) {
  if (v.dim1 == 0) return "scalar";
  if (v.dim1 > 0) return "array of " + std::to_string(v.dim1);
  // Widened to 64 bits before the negation, since the most negative dim1 has no positive 32-bit
  // counterpart. D1 -3 and D2 2 give "array 3 x 2 (D1 -3, D2 2)".
  return "array " + std::to_string(-static_cast<std::int64_t>(v.dim1)) + " x " + std::to_string(v.dim2) + " (D1 " +
         std::to_string(v.dim1) + ", D2 " + std::to_string(v.dim2) + ")";
}

std::string element_name(const data::StoredVariable& v, std::size_t i) {
  if (v.dim1 == 0) return "value:";
  if (v.dim1 > 0) return "[" + std::to_string(i) + "]";
  const auto w = static_cast<std::size_t>(-static_cast<std::int64_t>(v.dim1));
  // The first index runs fastest: with a width of 3, element 5 is (2,1). The width cannot be 0
  // here because dim1 is negative.
  return "(" + std::to_string(i % w) + "," + std::to_string(i / w) + ")";
}

void dump_raw(std::span<const std::uint8_t> bytes, std::size_t from, std::ostream& out) {
  out << "bytes " << from << " to " << bytes.size() << " are no variable record:\n";
  for (std::size_t at = from; at < bytes.size(); at += 16) {
    // The last row takes what is left: 20 bytes make rows of 16 and 4.
    const std::size_t n = std::min<std::size_t>(16, bytes.size() - at);
    char offset[32];
    std::snprintf(offset, sizeof offset, "  %08zX  ", at);
    out << offset << hex_bytes({reinterpret_cast<const char*>(bytes.data() + at), n}) << "\n";
  }
}

}  // namespace

void dump_records(std::span<const std::uint8_t> contents, std::ostream& out) {
  data::FileRecord record;
  if (!data::assign_contents(record, contents)) {
    out << "the contents are too long to read\n";
    return;
  }
  for (int n = 1; record.position < record.length; ++n) {
    // Kept because reading moves record.position, and both the heading and the raw dump need the
    // place where the record began.
    const std::int32_t start = record.position;
    // No value pool limits a dump: any record the machine could have written is shown.
    const data::LoadedVariable loaded =
        data::read_variable_record(record, std::numeric_limits<std::int32_t>::max(), vm::kMaxArrayElements);
    // A record cut short before any element is shown as the bytes it is.
    if (loaded.result == data::RecordRead::Corrupt ||
        (loaded.result == data::RecordRead::Truncated && loaded.variable.elements.empty())) {
      dump_raw(contents, static_cast<std::size_t>(start), out);
      return;
    }
    const data::StoredVariable& v = loaded.variable;
    // The count the dimensions promise; a truncated record has fewer loaded elements, so the loop
    // below goes by elements.size() instead.
    const std::int64_t count = data::element_count(v.dim1, v.dim2);
    out << "record " << n << " at byte " << start << ": " << shape(v) << ", " << count
        << (count == 1 ? " element\n" : " elements\n");
    for (std::size_t i = 0; i < v.elements.size(); ++i)
      out << "  " << element_name(v, i) << " " << element_text(v.elements[i]) << "\n";
    if (loaded.result == data::RecordRead::Truncated) {
      out << "  the contents end inside this record, after " << v.elements.size() << " of " << count
          << " elements\n";
      return;
    }
  }
  out << "end of the contents at byte " << record.length << "\n";
}

}  // namespace kobu::tools
