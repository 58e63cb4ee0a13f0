// A file's bytes as a slot of the menu of save states: what the menu shows of it. The
// header's own version and game are taken as the expected ones, so that the body and the
// thumbnail are reached; whatever the bytes, the reader stays inside them and a picture it
// shows is whole.
#include "services/states/state_slots.h"
#include "tests/fuzz/fuzz_entry.h"

namespace kobu::fuzz {

int fuzz_state_slot(const std::uint8_t* data, std::size_t size) {
  using namespace services::states;
  const std::vector<std::uint8_t> bytes(data, data + size);
  StateFile header;
  StateExpectation expected{"1.0.0", 0};
  if (decode_state_header(bytes, header).empty()) expected = {header.program_version, header.game_identity};
  const platform::StateMenuSlot shown = describe_slot({SlotName::Kind::Menu, 1}, bytes, expected);
  KOBU_FUZZ_EXPECT(shown.filled);
  KOBU_FUZZ_EXPECT(shown.thumbnail.size() ==
                   static_cast<std::size_t>(shown.thumbnail_width) * static_cast<std::size_t>(shown.thumbnail_height));
  KOBU_FUZZ_EXPECT(!shown.usable || !shown.time_utf8.empty());
  return 0;
}

}  // namespace kobu::fuzz
