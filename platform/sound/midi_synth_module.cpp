// The synthesizer made by its module, kobu-midi.so, loaded the first time one is made.
#include "platform/posix/program_module.h"
#include "platform/sound/midi_synth.h"

namespace kobu::platform {

std::unique_ptr<MidiSynth> MidiSynth::create(const std::string& soundfont_disk_path, std::string& why_not) {
  std::string reasons;
  const auto create = reinterpret_cast<Create>(
      find_module_entry({KOBU_MIDI_MODULE_FROM_BINDIR, KOBU_MIDI_MODULE_BUILT}, kModuleEntryName, reasons));
  if (create == nullptr) {
    why_not = "no MIDI synthesizer: " + reasons;
    return nullptr;
  }
  return std::unique_ptr<MidiSynth>(create(soundfont_disk_path));
}

}  // namespace kobu::platform
