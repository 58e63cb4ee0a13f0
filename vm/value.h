#pragma once
// A script value: a type code and a 32-bit payload, read according to the type.
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace kobu::vm {

enum class ValueType : std::int32_t {
  NeverUsed = -1,  // a pool entry that has never held a value since the pool was created
  Void = 0,        // the void value (payload 0)
  Integer = 1,     // signed 32-bit integer
  Real = 2,        // IEEE single-precision float
  String = 3,      // text; its ScriptString sits beside the entry in the pool (payload 0)
  VarRef = 4,      // variable id
  Alias = 5,       // another element slot; its SlotRef sits beside the entry in the pool
  Label = 6,       // byte offset into the task's object file
  ConstString = 7, // never produced; only its printed name is used
  LabelDiff = 8,   // difference of two label offsets
  Ref2 = 9,        // never produced; only its printed name is used
};

// The name the system prints for a type code in its messages (CP932); empty for a code
// outside -1..9.
std::string type_name(ValueType type);

struct Value {
  ValueType type = ValueType::NeverUsed;
  std::uint32_t payload = 0;

  std::int32_t integer() const { return static_cast<std::int32_t>(payload); }
  float real() const { return std::bit_cast<float>(payload); }

  static Value of_integer(std::int32_t v) { return {ValueType::Integer, static_cast<std::uint32_t>(v)}; }
  static Value of_real(float v) { return {ValueType::Real, std::bit_cast<std::uint32_t>(v)}; }
  static Value of(ValueType type, std::int32_t v) { return {type, static_cast<std::uint32_t>(v)}; }
};

// The bytes of a String value. Every string the system builds ends with a NUL that length
// counts; readers stop at the first NUL but never read beyond length bytes, because a
// script may overwrite the final NUL.
struct ScriptString {
  std::unique_ptr<char[]> data;
  std::int32_t length = 0;

  std::string_view text() const {
    if (!data || length <= 0) return {};
    const auto n = static_cast<std::size_t>(length);
    const void* nul = std::memchr(data.get(), 0, n);
    return {data.get(), nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - data.get()) : n};
  }
};

}  // namespace kobu::vm
