#pragma once
#include <cstdint>
#include <vector>

namespace kobu::vm {

// A task's view of its object file: a flat byte image, executed from offset 0, in which
// every reference is a byte offset from the start.
struct CodeImage {
  // The image: the ObjectCache's bytes when shared, else `owned`.
  const std::uint8_t* bytes = nullptr;
  std::int32_t size = 0;
  // The stored code position (the program counter as a byte offset).
  std::int32_t position = 0;
  // True when the bytes belong to the ObjectCache and the task must not free them.
  bool shared = false;
  std::vector<std::uint8_t> owned;
};

}  // namespace kobu::vm
