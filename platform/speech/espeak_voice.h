#pragma once
// Speech synthesis with eSpeak NG, as 44100 Hz 16-bit stereo samples for the mixer. The
// library keeps one synthesizer per process: every voice of the program shares it, one
// synthesis at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kobu::platform {

class EspeakVoice {
 public:
  // Null with `error` set when the library cannot start (its data missing).
  static std::unique_ptr<EspeakVoice> open(std::string& error);
  ~EspeakVoice();
  EspeakVoice(const EspeakVoice&) = delete;
  EspeakVoice& operator=(const EspeakVoice&) = delete;

  // `utf8` spoken in `language` ("ja", "en"), left and right interleaved at the mixer's rate;
  // empty when the language has no voice.
  std::vector<std::int16_t> synthesize(std::string_view utf8, std::string_view language);

 private:
  EspeakVoice() = default;
};

}  // namespace kobu::platform
