/*
 * Turns text into samples with an EspeakVoice and plays them through one source that stays in the
 * sound output for the object's life. With its own thread, say leaves a request in next_ and run
 * synthesizes it; otherwise say does the synthesis before returning. said_ counts requests and
 * stops, which lets run drop outdated results.
 */
#include "platform/speech/software_speech.h"

#include <algorithm>

namespace kobu::platform {

void SoftwareSpeech::Spoken::play(std::vector<std::int16_t> samples) {
  std::lock_guard lock(mutex_);
  samples_ = std::move(samples);
  position_ = 0;
}

void SoftwareSpeech::Spoken::mix_into(std::int32_t* sum, std::size_t frames) {
  std::lock_guard lock(mutex_);
  // position_ never passes the end, so the subtraction cannot wrap. If 1024 frames are asked for
  // and 300 samples remain, 300 are added and the rest of the sum is untouched.
  const std::size_t n = std::min(frames * 2, samples_.size() - position_);
  for (std::size_t i = 0; i < n; ++i) sum[i] += samples_[position_ + i];
  position_ += n;
}

std::unique_ptr<SoftwareSpeech> SoftwareSpeech::open(Sound& sound, Synthesis synthesis, std::string& error) {
  std::unique_ptr<EspeakVoice> voice = EspeakVoice::open(error);
  if (!voice) return nullptr;
  return std::unique_ptr<SoftwareSpeech>(new SoftwareSpeech(sound, std::move(voice), synthesis));
}

SoftwareSpeech::SoftwareSpeech(Sound& sound, std::unique_ptr<EspeakVoice> voice, Synthesis synthesis)
    : sound_(sound), voice_(std::move(voice)) {
  sound_.add_source(spoken_);
  if (synthesis == Synthesis::OnItsOwnThread) thread_ = std::thread([this] { run(); });
}

SoftwareSpeech::~SoftwareSpeech() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  // The thread uses voice_ and spoken_, so it is joined first; a synthesis under way is waited
  // for.
  if (thread_.joinable()) thread_.join();
  sound_.remove_source(spoken_);
}

void SoftwareSpeech::say(std::string_view utf8, std::string_view language) {
  spoken_.play({});
  if (!thread_.joinable()) {
    spoken_.play(voice_->synthesize(utf8, language));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // Only the latest request is kept; one not yet taken is replaced.
    next_ = Request{std::string(utf8), std::string(language)};
    ++said_;
  }
  wake_.notify_all();
}

void SoftwareSpeech::stop() {
  {
    std::lock_guard lock(mutex_);
    next_.reset();
    ++said_;
  }
  // Raising said_ before silencing matters: a result finished earlier is cleared here, and a later
  // one is dropped by run.
  spoken_.play({});
}

void SoftwareSpeech::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return ending_ || next_; });
    if (ending_) return;
    const Request request = std::move(*next_);
    next_.reset();
    const std::uint64_t asked = said_;
    // Unlocked during synthesis so that say and stop need not wait for it. If said_ was 5 when
    // taken and is 6 afterwards, the samples are discarded.
    lock.unlock();
    std::vector<std::int16_t> samples = voice_->synthesize(request.text, request.language);
    lock.lock();
    // A newer text (or a stop) came meanwhile: this one is not heard.
    if (asked == said_) spoken_.play(std::move(samples));
  }
}

}  // namespace kobu::platform
