#pragma once
// The parts of a Standard MIDI File the sequencer needs before it plays it: that it is one
// (format 0 or 1, every track whole), its division and its tempo changes.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kobu::platform {

struct MidiFileInfo {
  std::uint16_t format = 0;
  std::uint16_t tracks = 0;
  // Ticks per quarter note; 0 for a file timed in SMPTE frames.
  std::uint16_t ticks_per_quarter = 0;
  // SMPTE files: frames per second and ticks per frame.
  std::uint8_t smpte_fps = 0, ticks_per_frame = 0;
  struct Tempo {
    std::uint64_t tick = 0;
    std::uint32_t us_per_quarter = 500000;
  };
  // By tick; the first change is at tick 0 (120 beats a minute when the file sets none).
  std::vector<Tempo> tempi;
  std::uint64_t last_tick = 0;  // of the last event of any track
};

// Nothing when the bytes are not a Standard MIDI File of format 0 or 1.
std::optional<MidiFileInfo> parse_midi_file(std::span<const std::uint8_t> bytes);

struct MidiNote {
  std::uint8_t channel = 0, key = 0, velocity = 0;
  friend bool operator==(const MidiNote&, const MidiNote&) = default;
};
// The notes that still sound at `tick`: begun before it and not ended by it, in the order
// they began. A player that starts there without them would leave them out (the first bar's
// notes of a file that loops from just after its start, say). Nothing for what is not a
// Standard MIDI File of format 0 or 1.
std::vector<MidiNote> midi_notes_sounding_at(std::span<const std::uint8_t> bytes, std::uint64_t tick);

// The tick at `ms` milliseconds from the start, and the time of a tick in microseconds.
std::uint64_t midi_tick_at_ms(const MidiFileInfo& info, std::uint64_t ms);
std::uint64_t midi_us_at_tick(const MidiFileInfo& info, std::uint64_t tick);

}  // namespace kobu::platform
