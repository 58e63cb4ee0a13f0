#pragma once
// Music synthesis for the sequencer: a General MIDI soundfont playing a MIDI file into the
// mixer on the synthesizer line. The file's events are timed by the samples rendered, so a
// headless run renders the same sound on every run.
//
// FluidSynth and the libraries under it take longer to load than the rest of a headless
// program, and only games with MIDI music need them: the synthesizer is a module of its own
// (kobu-midi.so, see fluid_midi_synth.h), loaded the first time one is made.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/ending_source.h"

namespace kobu::platform {

class MidiSynth : public EndingSource {
 public:
  // Nothing when the soundfont does not load, or the synthesizer's module (the reason then
  // in `why_not`).
  static std::unique_ptr<MidiSynth> create(const std::string& soundfont_disk_path, std::string& why_not);

  // The rest under the mixer's lock.
  // Plays `file` (a Standard MIDI File) from `tick` for `frames` frames, the time to its
  // last event, silencing what sounded before; false when the player refuses it. The end
  // is the file's last event, not the library's own (which waits for held notes). Notes
  // begun before `tick` that still sound there sound from the start.
  virtual bool start(const std::vector<std::uint8_t>& file, std::uint64_t tick, std::uint64_t frames) = 0;
  virtual void halt() = 0;
  virtual bool playing() const = 0;

  MixLine line() const override { return MixLine::Synthesizer; }

  // The module's one entry point, by this name and type: the synthesizer, or null when the
  // soundfont does not load.
  using Create = MidiSynth* (*)(const std::string& soundfont_disk_path);
  static constexpr const char* kModuleEntryName = "kobu_midi_synth_create_v1";
};

}  // namespace kobu::platform
