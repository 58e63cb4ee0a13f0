#pragma once
// Values a test pushes the way bytecode does, one push instruction each.
#include <bit>
#include <cstdint>
#include <string>

#include "tests/vm/bytecode_builder.h"
#include "vm/value.h"

namespace kobu::vm::testing {

struct Arg {
  ValueType type;
  std::uint32_t payload = 0;
  std::string text;
};
inline Arg I(std::int32_t v) { return {ValueType::Integer, static_cast<std::uint32_t>(v), {}}; }
inline Arg R(float v) { return {ValueType::Real, std::bit_cast<std::uint32_t>(v), {}}; }
inline Arg S(std::string text) { return {ValueType::String, 0, std::move(text)}; }
inline Arg L(std::int32_t offset) { return {ValueType::Label, static_cast<std::uint32_t>(offset), {}}; }
inline Arg V() { return {ValueType::Void, 0, {}}; }

// Strings become string-constant pushes whose records the caller places with
// place_texts(); a LabelDiff is pushed as a label minus the label 0.
inline void push_arg(Bytecode& code, const Arg& a) {
  switch (a.type) {
    case ValueType::Integer: code.push_int(static_cast<std::int32_t>(a.payload)); break;
    case ValueType::Real: code.push_real(std::bit_cast<float>(a.payload)); break;
    case ValueType::Label: code.push_label_offset(static_cast<std::int32_t>(a.payload)); break;
    case ValueType::Void: code.push_void(); break;
    case ValueType::LabelDiff:
      code.push_label_offset(static_cast<std::int32_t>(a.payload)).push_label_offset(0).op(0x8A);
      break;
    default: code.push_text(a.text); break;
  }
}

}  // namespace kobu::vm::testing
