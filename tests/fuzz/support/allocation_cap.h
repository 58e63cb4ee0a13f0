#pragma once
// A limit on single allocations through operator new while a hostile input runs. The games
// were made for a 32-bit system, where a request for hundreds of megabytes fails; with the
// cap the same requests fail here, quickly, through the paths the engine has for it (a
// nothrow form gives null, the others throw std::bad_alloc), instead of taking the time and
// memory of the machine the fuzzer shares. This file's operator new and delete replace the
// standard ones in every program it is linked into; without a cap they only forward to
// malloc and free.
#include <cstddef>

namespace kobu::fuzz {

class AllocationCap {
 public:
  explicit AllocationCap(std::size_t largest_bytes);
  ~AllocationCap();
  AllocationCap(const AllocationCap&) = delete;
  AllocationCap& operator=(const AllocationCap&) = delete;
};

}  // namespace kobu::fuzz
