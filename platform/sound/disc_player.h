#pragma once
// Disc audio for the CD player: a run of track files decoded with libsndfile (Ogg Vorbis,
// FLAC, WAVE, MP3), brought to the mixer's rate and played on the CD line.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/ending_source.h"
#include "platform/sound/rate_converter.h"

namespace kobu::platform {

class DiscPlayer final : public EndingSource {
 public:
  DiscPlayer();
  ~DiscPlayer() override;
  DiscPlayer(const DiscPlayer&) = delete;
  DiscPlayer& operator=(const DiscPlayer&) = delete;

  // Under the mixer's lock. Plays the files one after the other, the first from `skip_ms`
  // in; false when the first does not open.
  bool start(std::vector<std::string> disk_paths, std::uint64_t skip_ms);
  // Ends playback at once.
  void halt();
  // Ends playback over the next kFadeFrames frames, the sound falling linearly to silence
  // (cut off at once it would click); no end is reported.
  void fade_out();
  bool playing() const { return file_ != nullptr; }
  bool fading() const { return file_ != nullptr && fading_; }
  static constexpr std::size_t kFadeFrames = 441;  // 10 ms

  void mix_into(std::int32_t* sum, std::size_t frames) override;
  MixLine line() const override { return MixLine::CompactDisc; }

 private:
  bool open_next(std::uint64_t skip_ms);
  void close_file();
  // Fills `ready_` with at least some output; false at the end of the current file.
  bool decode_more();

  std::vector<std::string> queue_;
  std::size_t next_ = 0;
  void* file_ = nullptr;  // SNDFILE
  unsigned channels_ = 0;
  std::unique_ptr<RateConverter> converter_;
  std::vector<float> input_, stereo_, ready_;  // ready_: 44100 Hz stereo
  std::size_t ready_at_ = 0;
  bool ended_ = false;  // the current file has no more input
  bool fading_ = false;
  std::size_t faded_ = 0;  // frames of the fade played
};

}  // namespace kobu::platform
