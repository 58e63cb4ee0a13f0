// The synthesizer of a build without FluidSynth (the web build, until it has the library):
// no soundfont ever loads, so the sequencer reports MIDI files as unplayable, as it does on a
// machine without a soundfont.
#include "platform/sound/midi_synth.h"

namespace kobu::platform {

std::unique_ptr<MidiSynth> MidiSynth::create(const std::string&, std::string&) { return nullptr; }

}  // namespace kobu::platform
