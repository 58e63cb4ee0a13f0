#pragma once
// The movie player on FFmpeg: a MovieStream decodes, the clock gives the movie time, the
// sound joins the mixer as one more source and the video area is one of the platform's.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/mix_source.h"
#include "platform/movie_player.h"
#include "platform/sound.h"
#include "platform/movie/video_areas.h"

namespace kobu::platform {

class MovieStream;

class FfmpegMoviePlayer final : public MoviePlayer, private MixSource {
 public:
  // `exact`: see MovieStream.
  FfmpegMoviePlayer(Clock& clock, FileSystem& files, Sound& sound, VideoAreas& areas, bool exact);
  ~FfmpegMoviePlayer() override;

  MovieResult render_file(const std::string& path) override;
  MovieResult run() override;
  MovieResult stop() override;
  MovieResult get_state(std::uint32_t timeout_ms, MovieRunState& state) override;
  MovieResult wait_for_completion(std::uint32_t timeout_ms) override;
  MovieResult get_available(std::int64_t& earliest, std::int64_t& latest) override;
  MovieResult set_positions(std::int64_t current, std::int64_t stop) override;
  MovieResult get_current_position(std::int64_t& current) override;
  MovieResult set_volume(std::int32_t volume) override;
  MovieResult get_volume(std::int32_t& volume) override;
  MovieResult native_video_size(int& width, int& height) override;

  void set_owner(WindowHandle owner) override { owner_ = owner; }
  void set_visible(bool visible) override { visible_ = visible; }
  void set_window_position(const PixelRect& area) override { area_ = area; }
  PixelRect window_position() const override { return area_; }
  bool visible() const override { return visible_; }
  WindowHandle owner() const override { return owner_; }
  bool current_frame(MovieFrame& frame) override;
  bool playback_state(MoviePlaybackState& out) override;
  bool resume_playback(const MoviePlaybackState& state) override;

 private:
  void mix_into(std::int32_t* sum, std::size_t frames) override;
  std::int64_t clock_ns();
  std::int64_t movie_ns();  // the movie time now
  bool completed();
  void listen(bool on);

  Clock& clock_;
  FileSystem& files_;
  Sound& sound_;
  VideoAreas& areas_;
  const bool exact_;
  std::unique_ptr<MovieStream> stream_;
  // Main thread only:
  bool running_ = false;
  bool listening_ = false;
  std::int64_t position_ns_ = 0;  // where a stopped movie stands, or where running started
  std::int64_t run_clock_ns_ = 0;
  std::int64_t stop_ns_ = 0;  // MovieStream::kNoStop when the length is not known
  std::int32_t volume_ = 0;
  WindowHandle owner_ = kNoWindow;
  bool visible_ = false;
  PixelRect area_;
  // Read by the mixer: the sound's gain in 1/65536 steps.
  std::atomic<std::int32_t> gain_{65536};
  // Mixer thread only (under the mixer's lock).
  std::vector<std::int16_t> scratch_;
};

}  // namespace kobu::platform
