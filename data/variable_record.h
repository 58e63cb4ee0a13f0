#pragma once
// The record of a script variable inside a file's contents, all values 32-bit
// little-endian: the first dimension D1 (0 a scalar, > 0 a one-dimensional array of D1
// elements, < 0 a two-dimensional array of width -D1), the height D2 only when D1 < 0,
// then one element record per element in the variable's own order. An element record is
// the value's type code, or -1 for an element without a value, then a payload: the
// integer for 1, the float for 2, the byte count L and the L bytes for 3 (a string), the
// 32-bit payload for 4, 6 and 8, and nothing for any other type.
//
// The records are made of plain values, so files can be read and written without a
// machine; the file commands move them into and out of script variables.
#include <cstdint>
#include <string>
#include <vector>

#include "data/file_record.h"

namespace kobu::data {

inline constexpr std::int32_t kNoValueType = -1;
inline constexpr std::int32_t kIntegerType = 1;
inline constexpr std::int32_t kRealType = 2;
inline constexpr std::int32_t kStringType = 3;

struct StoredElement {
  std::int32_t type = kNoValueType;  // -1: the element holds no value
  std::uint32_t payload = 0;
  std::string bytes;  // a string's bytes as its record holds them, its NUL included
  friend bool operator==(const StoredElement&, const StoredElement&) = default;
};

struct StoredVariable {
  std::int32_t dim1 = 0;
  std::int32_t dim2 = 0;
  // In element order. A loaded variable may hold fewer than element_count: the rest were
  // past the end of the contents and stay without a value.
  std::vector<StoredElement> elements;
  friend bool operator==(const StoredVariable&, const StoredVariable&) = default;
};

// Elements of a variable of these dimensions: 1, D1, or -D1 x D2 (negative for a
// negative height).
std::int64_t element_count(std::int32_t dim1, std::int32_t dim2);

// Whether a type's element record carries a 32-bit payload (1, 2, 4, 6, 8).
bool has_word_payload(std::int32_t type);

// Writes the variable's record at the position (element_count records, those missing from
// `elements` without a value), growing the contents. False when the contents cannot grow
// so far; the record is then partly written.
bool write_variable_record(FileRecord& record, const StoredVariable& variable);

enum class RecordRead {
  Complete,
  // The contents ended inside the record: loading stopped there. The dimensions, when they
  // were read, and the elements before that point are kept.
  Truncated,
  // Dimensions no variable can have: D1 larger than the value pool, a negative height, or
  // more elements than one array may have. Nothing is kept.
  Corrupt,
};

struct LoadedVariable {
  RecordRead result = RecordRead::Complete;
  StoredVariable variable;
};

// Reads one record at the position, never past the length, and advances past what it
// read. A string whose byte count runs past the contents takes the bytes that are there;
// a negative byte count ends loading as the end of the contents does.
LoadedVariable read_variable_record(FileRecord& record, std::int32_t pool_size, std::int64_t max_elements);

}  // namespace kobu::data
