#pragma once
// The name of one element slot of a variable, checked on every use.
//
// Element slots are never named by address: an address kept in an Alias value or in the
// result of a pop routine would dangle once the array is re-dimensioned or the owning
// task's variables are freed (and would not fit a 32-bit payload). A slot is named by
// the variable's index in the machine's VariableStore, the generation that variable had
// when the name was made, and the element index. The store gives a new generation to a
// variable when it is freed or re-dimensioned, so a name made before that resolves to no
// slot instead of to freed or moved memory.
#include <cstdint>

namespace kobu::vm {

struct SlotRef {
  std::int32_t variable = -1;
  std::uint32_t generation = 0;
  std::int32_t slot = -1;

  bool valid() const { return variable >= 0; }
  friend bool operator==(const SlotRef&, const SlotRef&) = default;
};

}  // namespace kobu::vm
