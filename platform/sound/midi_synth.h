#pragma once
// Music synthesis for the sequencer: FluidSynth with a General MIDI soundfont, playing a
// MIDI file into the mixer on the synthesizer line. The file's events are timed by the
// samples rendered, so a headless run renders the same sound on every run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/ending_source.h"
#include "platform/sound/midi_file.h"

namespace kobu::platform {

class MidiSynth final : public EndingSource {
 public:
  // Nothing when the soundfont does not load.
  static std::unique_ptr<MidiSynth> create(const std::string& soundfont_disk_path);
  ~MidiSynth() override;
  MidiSynth(const MidiSynth&) = delete;
  MidiSynth& operator=(const MidiSynth&) = delete;

  // The rest under the mixer's lock.
  // Plays `file` (a Standard MIDI File) from `tick` for `frames` frames, the time to its
  // last event, silencing what sounded before; false when the player refuses it. The end
  // is the file's last event, not the library's own (which waits for held notes). Notes
  // begun before `tick` that still sound there sound from the start.
  bool start(const std::vector<std::uint8_t>& file, std::uint64_t tick, std::uint64_t frames);
  void halt();
  bool playing() const { return player_ != nullptr; }

  void mix_into(std::int32_t* sum, std::size_t frames) override;
  MixLine line() const override { return MixLine::Synthesizer; }

 private:
  struct Library;
  explicit MidiSynth(std::unique_ptr<Library> library);
  // The player's tick hook: the chased notes start once the player has reached its start
  // position (with the programs and controllers before it set).
  static int on_tick(void* self, int tick);
  std::unique_ptr<Library> library_;
  void* player_ = nullptr;  // fluid_player_t
  std::uint64_t frames_left_ = 0;
  std::vector<MidiNote> chased_;  // still to start
  std::vector<float> left_, right_;
};

}  // namespace kobu::platform
