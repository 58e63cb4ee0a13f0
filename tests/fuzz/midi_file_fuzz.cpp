// Standard MIDI Files (and RIFF MIDI) as the sequencer reads them before playing: the
// header, every track's events and the tempo map, then the times a play request asks for.
// The map starts at tick 0 and runs in order with a tempo everywhere; ticks grow with time
// and times with ticks, and the time of the tick reached after a while is never later
// than that while.
#include "platform/sound/midi_file.h"
#include "tests/fuzz/fuzz_entry.h"

namespace kobu::fuzz {
namespace {

constexpr std::uint64_t kTimesMs[] = {0, 1, 250, 1000, 61'000, 3'600'000};

}  // namespace

int fuzz_midi_file(const std::uint8_t* data, std::size_t size) {
  const std::optional<platform::MidiFileInfo> info = platform::parse_midi_file({data, size});
  if (!info) return 0;
  KOBU_FUZZ_EXPECT(info->format <= 1 && info->tracks > 0);
  KOBU_FUZZ_EXPECT((info->ticks_per_quarter > 0) != (info->smpte_fps > 0 && info->ticks_per_frame > 0));
  KOBU_FUZZ_EXPECT(!info->tempi.empty() && info->tempi.front().tick == 0);
  for (std::size_t i = 0; i < info->tempi.size(); ++i) {
    KOBU_FUZZ_EXPECT(info->tempi[i].us_per_quarter > 0);
    KOBU_FUZZ_EXPECT(i == 0 || info->tempi[i - 1].tick <= info->tempi[i].tick);
  }
  std::uint64_t previous_tick = 0;
  for (const std::uint64_t ms : kTimesMs) {
    const std::uint64_t tick = platform::midi_tick_at_ms(*info, ms);
    KOBU_FUZZ_EXPECT(tick >= previous_tick);
    KOBU_FUZZ_EXPECT(platform::midi_us_at_tick(*info, tick) <= ms * 1000);
    previous_tick = tick;
  }
  const std::uint64_t half = platform::midi_us_at_tick(*info, info->last_tick / 2);
  KOBU_FUZZ_EXPECT(half <= platform::midi_us_at_tick(*info, info->last_tick));
  return 0;
}

}  // namespace kobu::fuzz
