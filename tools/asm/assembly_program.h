#pragma once
// A parsed assembly source: the items of the image in order, before their sizes and the
// offsets of labels and string records are known.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/asm/diagnostic.h"
#include "tools/asm/opcodes.h"

namespace kobu::tools::assembly {

// A value that becomes a number once the image is laid out.
struct Reference {
  enum class Kind { Number, Label, Variable, PoolString };
  Kind kind = Kind::Number;
  std::int64_t number = 0;  // Number
  std::string name;         // Label, Variable
  std::size_t pool = 0;     // PoolString: index into Program::pool

  static Reference of_number(std::int64_t n) { return {Kind::Number, n, {}, 0}; }
};

// Text of a string constant record: plain code-page-932 bytes and embedded-value escapes.
struct TextPiece {
  enum class Kind { Bytes, Variable, Pop };
  Kind kind = Kind::Bytes;
  std::string bytes;    // Bytes
  Reference variable;   // Variable: a Number or a Variable name
  bool with_width = false;  // the 17- and 13-byte forms (0x08, 0x0A)
  std::int32_t width = 0;
  std::int32_t mode = 0;
  std::int32_t unused = 0;  // the int32 the runtime skips
  SourceLocation where;     // for errors found when the variable is resolved
};

struct StringText {
  std::vector<TextPiece> pieces;
  std::size_t size() const;  // bytes in the record after the length field
};

enum class Operation { PushInteger, PushReal, PushString, PushLabel, PushVariable, PushVoid, Call, Gosub, Operator };

struct Instruction {
  Operation operation = Operation::PushVoid;
  std::optional<int> forced_bytes;  // 1, 2 or 4 when the source writes a width
  Reference operand;                // PushReal: the float's bits; Operator: the opcode
};

struct DataField {
  int bytes = 1;  // 1, 2 or 4
  Reference value;
};

struct Item {
  enum class Kind { Label, Instruction, Data, StringRecord, PoolHere };
  Kind kind = Kind::Label;
  SourceLocation where;
  std::string label;               // Label
  Instruction instruction;         // Instruction
  std::vector<DataField> data;     // Data
  StringText text;                 // StringRecord
};

// A string written in a push (`push "text"`); it goes into the pool segment that the next
// `.strings` line, or else the end of the image, emits.
struct PoolString {
  StringText text;
  std::size_t segment = 0;
  SourceLocation where;
};

struct Program {
  std::vector<Item> items;
  std::vector<PoolString> pool;
  std::size_t pool_segments = 1;  // one per `.strings` line, plus the one at the end
  std::map<std::string, std::int64_t> declared_variables;  // `.var name id`
  std::vector<std::string> variables_in_order;             // every variable name, first mention first
  std::map<std::string, SourceLocation> variable_first_use;
  std::optional<std::int64_t> variable_base;  // `.varbase`
  std::vector<std::string> sources;           // every file read, the main one first
  std::vector<Diagnostic> errors;
};

// Variables named without an id are numbered from here up, skipping declared ids.
inline constexpr std::int64_t kDefaultVariableBase = 0;
inline constexpr std::int64_t kVariableCount = 2048;  // ids 0-2047 exist in a variable table
inline constexpr std::int64_t kLargestEscapeId = 9999;  // four decimal digits

}  // namespace kobu::tools::assembly
