#pragma once
// Speech synthesis with eSpeak NG, as 44100 Hz 16-bit stereo samples for the mixer. The
// library keeps one synthesizer per process: every voice of the program shares it, one
// synthesis at a time.
//
// eSpeak NG and the sound libraries under it are a tenth of a headless program's start, and
// only games that read text aloud need them: the voice is a module of its own
// (kobu-speech.so, see espeak_ng_voice.h), loaded when the first voice opens.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kobu::platform {

class EspeakVoice {
 public:
  // Null with `error` set when the library cannot start (its data missing) or its module
  // cannot be loaded.
  static std::unique_ptr<EspeakVoice> open(std::string& error);
  virtual ~EspeakVoice() = default;

  // `utf8` spoken in `language` ("ja", "en"), left and right interleaved at the mixer's rate;
  // empty when the language has no voice.
  virtual std::vector<std::int16_t> synthesize(std::string_view utf8, std::string_view language) = 0;

  // The module's one entry point, by this name and type.
  using Open = EspeakVoice* (*)(std::string& error);
  static constexpr const char* kModuleEntryName = "kobu_espeak_voice_open_v1";
};

}  // namespace kobu::platform
