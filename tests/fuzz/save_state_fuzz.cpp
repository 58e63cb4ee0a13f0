// A file's bytes read as a save state. The header's own version and game are taken as the
// expected ones, so that the body is reached; whatever the bytes, the reader stays inside
// them, and a state it accepts is written back to bytes it reads the same again.
#include "services/states/state_file.h"
#include "tests/fuzz/fuzz_entry.h"

namespace kobu::fuzz {

int fuzz_save_state(const std::uint8_t* data, std::size_t size) {
  using namespace services::states;
  const std::span<const std::uint8_t> bytes(data, size);
  StateFile header;
  if (!decode_state_header(bytes, header).empty()) return 0;
  const StateExpectation expected{header.program_version, header.game_identity};
  StateFile state;
  if (!decode_state(bytes, expected, state).empty()) {
    KOBU_FUZZ_EXPECT(state.sections.empty() && state.program_version.empty());
    return 0;
  }
  StateFile again;
  KOBU_FUZZ_EXPECT(decode_state(encode_state(state), expected, again).empty());
  KOBU_FUZZ_EXPECT(again.sections.size() == state.sections.size());
  for (std::size_t k = 0; k < state.sections.size(); ++k) {
    KOBU_FUZZ_EXPECT(again.sections[k].tag == state.sections[k].tag);
    KOBU_FUZZ_EXPECT(again.sections[k].bytes == state.sections[k].bytes);
  }
  KOBU_FUZZ_EXPECT(again.thumbnail_png == state.thumbnail_png);
  return 0;
}

}  // namespace kobu::fuzz
