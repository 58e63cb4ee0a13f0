// The synthesizer of a build without FluidSynth (the web build, until it has the library):
// no soundfont ever loads, so the sequencer reports MIDI files as unplayable, as it does on a
// machine without a soundfont.
#include "platform/sound/midi_synth.h"

namespace kobu::platform {

struct MidiSynth::Library {};

std::unique_ptr<MidiSynth> MidiSynth::create(const std::string&) { return nullptr; }

// No synthesizer is ever made; these complete the class.
MidiSynth::MidiSynth(std::unique_ptr<Library> library) : library_(std::move(library)) {}
MidiSynth::~MidiSynth() = default;
bool MidiSynth::start(const std::vector<std::uint8_t>&, std::uint64_t, std::uint64_t) { return false; }
int MidiSynth::on_tick(void*, int) { return 0; }
void MidiSynth::halt() {}
void MidiSynth::mix_into(std::int32_t*, std::size_t) {}

}  // namespace kobu::platform
