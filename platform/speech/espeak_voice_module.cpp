// The voice made by its module, kobu-speech.so, loaded when the first voice opens.
#include "platform/posix/program_module.h"
#include "platform/speech/espeak_voice.h"

namespace kobu::platform {

std::unique_ptr<EspeakVoice> EspeakVoice::open(std::string& error) {
  std::string reasons;
  const auto open = reinterpret_cast<Open>(
      find_module_entry({KOBU_SPEECH_MODULE_FROM_BINDIR, KOBU_SPEECH_MODULE_BUILT}, kModuleEntryName, reasons));
  if (open == nullptr) {
    error = "no eSpeak NG voice: " + reasons;
    return nullptr;
  }
  return std::unique_ptr<EspeakVoice>(open(error));
}

}  // namespace kobu::platform
