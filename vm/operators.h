#pragma once
// The expression operators of opcodes 0x80-0xBF, applied to the values on top of the
// task's parameter stack. Operands are popped with ngetvar (aliases followed); binary
// operators pop the right operand first.
#include <cstdint>
#include <optional>

#include "vm/value_pool.h"

namespace kobu::vm {

class ScriptContext;

// Operator number = opcode - 0x80.
void apply_operator(ScriptContext& ctx, std::int32_t number);

// 1 when equal: two strings by their texts, the same type by payload (an alias by its
// target), a real and an integer numerically; any other pair 0, silently.
std::int32_t values_equal(const ValuePool& pool, ValueHandle l, ValueHandle r);
// 1 when b > a, else 0, for numbers and for two strings (strcmp on unsigned bytes); any
// other pair shows the comparison warning and gives -1.
std::int32_t value_greater(ScriptContext& ctx, ValueHandle b, ValueHandle a);
// The sum or difference as a new value: numbers (32-bit wrap-around for two integers,
// reals computed in double and rounded to float), string + string, label + label
// difference, label - label. nullopt for a pair that cannot be combined; kNoValue when the
// pool had no entry for the result.
std::optional<ValueHandle> add_values(ScriptContext& ctx, ValueHandle l, ValueHandle r);
std::optional<ValueHandle> subtract_values(ScriptContext& ctx, ValueHandle l, ValueHandle r);

}  // namespace kobu::vm
