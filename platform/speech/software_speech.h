#pragma once
// Speech mixed into the program's own sound: eSpeak NG's samples played as a source of the
// mixer on the wave line, each new text cutting off the one being read. Synthesis runs on a
// thread of its own, so the game never waits for it; on a clock that moves only with the
// main thread (headless) it runs at once instead, which costs no game time there and keeps
// the mixed output the same from run to run.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/mix_source.h"
#include "platform/sound.h"
#include "platform/speech.h"
#include "platform/speech/espeak_voice.h"

namespace kobu::platform {

class SoftwareSpeech final : public Speech {
 public:
  enum class Synthesis { OnItsOwnThread, AtOnce };
  // Null with `error` set when there is no voice.
  static std::unique_ptr<SoftwareSpeech> open(Sound& sound, Synthesis synthesis, std::string& error);
  ~SoftwareSpeech() override;

  void say(std::string_view utf8, std::string_view language) override;
  void stop() override;

 private:
  // The samples being read, mixed under the mixer's lock and this one's.
  class Spoken final : public MixSource {
   public:
    void play(std::vector<std::int16_t> samples);
    void mix_into(std::int32_t* sum, std::size_t frames) override;

   private:
    std::mutex mutex_;
    std::vector<std::int16_t> samples_;
    std::size_t position_ = 0;  // in samples
  };
  struct Request {
    std::string text, language;
  };

  SoftwareSpeech(Sound& sound, std::unique_ptr<EspeakVoice> voice, Synthesis synthesis);
  void run();

  Sound& sound_;
  std::unique_ptr<EspeakVoice> voice_;
  Spoken spoken_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Request> next_;  // the newest text not yet synthesized
  std::uint64_t said_ = 0;       // texts asked for so far, so that an old synthesis is dropped
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace kobu::platform
