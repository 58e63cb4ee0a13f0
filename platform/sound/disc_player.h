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
  void halt();
  bool playing() const { return file_ != nullptr; }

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
};

}  // namespace kobu::platform
