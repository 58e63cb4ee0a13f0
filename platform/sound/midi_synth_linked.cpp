// The synthesizer of a build without loadable modules (the web build): FluidSynth is linked
// into the program, and a synthesizer is made directly.
#include "platform/sound/fluid_midi_synth.h"
#include "platform/sound/midi_synth.h"

namespace kobu::platform {

std::unique_ptr<MidiSynth> MidiSynth::create(const std::string& soundfont_disk_path, std::string&) {
  return FluidMidiSynth::create(soundfont_disk_path);
}

}  // namespace kobu::platform
