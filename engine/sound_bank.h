#pragma once
// Commands 1280 to 1300: sound channels, background music, raw samples, and the numbers of
// the MIDI, disc and movie commands.
namespace kobu::engine {

class Runtime;

// Enters the bank into the runtime's machine; false when it was entered already.
bool register_sound_bank(Runtime& runtime);

}  // namespace kobu::engine
