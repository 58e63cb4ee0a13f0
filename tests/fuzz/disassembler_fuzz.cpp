// Object files through kobu-dis: any image disassembles to text that assembles back to it.
#include "tests/fuzz/support/round_trip.h"

namespace kobu::fuzz {

int fuzz_disassembler(const std::uint8_t* data, std::size_t size) {
  check_round_trip({data, size});
  return 0;
}

}  // namespace kobu::fuzz
