#pragma once
// The synthesizer on FluidSynth, built into the module kobu-midi.so (see midi_synth.h).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/midi_file.h"
#include "platform/sound/midi_synth.h"

namespace kobu::platform {

class FluidMidiSynth final : public MidiSynth {
 public:
  // Nothing when the soundfont does not load.
  static std::unique_ptr<FluidMidiSynth> create(const std::string& soundfont_disk_path);
  ~FluidMidiSynth() override;
  FluidMidiSynth(const FluidMidiSynth&) = delete;
  FluidMidiSynth& operator=(const FluidMidiSynth&) = delete;

  bool start(const std::vector<std::uint8_t>& file, std::uint64_t tick, std::uint64_t frames) override;
  void halt() override;
  bool playing() const override { return player_ != nullptr; }
  void mix_into(std::int32_t* sum, std::size_t frames) override;

 private:
  struct Library;
  explicit FluidMidiSynth(std::unique_ptr<Library> library);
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
