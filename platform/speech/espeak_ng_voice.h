#pragma once
// The voice on eSpeak NG, built into the module kobu-speech.so (see espeak_voice.h).
#include <memory>
#include <string>

#include "platform/speech/espeak_voice.h"

namespace kobu::platform {

class EspeakNgVoice final : public EspeakVoice {
 public:
  // Null with `error` set when the library cannot start (its data missing).
  static std::unique_ptr<EspeakNgVoice> open(std::string& error);
  EspeakNgVoice(const EspeakNgVoice&) = delete;
  EspeakNgVoice& operator=(const EspeakNgVoice&) = delete;

  std::vector<std::int16_t> synthesize(std::string_view utf8, std::string_view language) override;

 private:
  EspeakNgVoice() = default;
};

}  // namespace kobu::platform
