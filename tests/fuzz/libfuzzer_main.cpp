// The libFuzzer program of one target: KOBU_FUZZ_ENTRY names its entry function.
#include "tests/fuzz/fuzz_entry.h"

namespace kobu::fuzz {
int KOBU_FUZZ_ENTRY(const std::uint8_t* data, std::size_t size);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return kobu::fuzz::KOBU_FUZZ_ENTRY(data, size);
}
