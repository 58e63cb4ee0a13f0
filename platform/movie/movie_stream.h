#pragma once
// A movie file's decoders on a thread of their own: pictures converted to 0xAARRGGBB and
// queued with their times, sound resampled to the mixer's 44100 Hz 16-bit stereo. Every
// FFmpeg call of playback is made here.
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/movie_player.h"

namespace kobu::platform {

struct MovieDecoders;

class MovieStream {
 public:
  // Exact streams make their readers wait for the decoder, so that what is shown and
  // heard at a given movie time is the same on every run (the headless platform).
  explicit MovieStream(bool exact);
  ~MovieStream();
  MovieStream(const MovieStream&) = delete;
  MovieStream& operator=(const MovieStream&) = delete;

  // Main thread, before decoding starts: opens the file (a disk path).
  bool open(const std::string& disk_path);
  bool has_video() const { return video_width_ > 0; }
  bool has_audio() const { return audio_; }
  int video_width() const { return video_width_; }
  int video_height() const { return video_height_; }
  // The container's length in nanoseconds (0 when it does not say).
  std::int64_t duration_ns() const { return duration_ns_; }

  // Main thread: decoding (re)starts from the key frame at or before `position_ns`; sound
  // starts at the position itself and ends at `stop_ns` (none after it, none at all when
  // the stop is not after the position).
  static constexpr std::int64_t kNoStop = INT64_MAX;
  void start_at(std::int64_t position_ns, std::int64_t stop_ns = kNoStop);
  // Main thread: the picture to show at movie time `t_ns`; false before the first one.
  bool frame_at(std::int64_t t_ns, MovieFrame& frame);
  // Main thread: whether every stream has played out by movie time `t_ns`.
  bool ended_by(std::int64_t t_ns);
  // Mixer thread: up to `frames` stereo frames of sound; fewer only at its end or its stop
  // (or, for a stream that is not exact, while the decoder is behind).
  std::size_t read_audio(std::int16_t* out, std::size_t frames);
  // The position decoding last started from, and the sound frames read since.
  std::int64_t started_ns();
  std::uint64_t audio_frames_read();

 private:
  struct Picture {
    std::int64_t pts_ns = 0;
    std::shared_ptr<const MovieFrame> frame;
  };
  void stop_thread();
  void decode_loop();
  bool may_decode() const;  // with the lock held
  void trim();              // with the lock held
  void push_picture(std::int64_t pts_ns, std::int64_t end_ns, std::shared_ptr<const MovieFrame> frame);
  void push_audio(const std::int16_t* samples, std::size_t frames, std::int64_t pts_ns);

  const bool exact_;
  // Set by open() before the thread starts, read-only while it runs.
  std::unique_ptr<MovieDecoders> decoders_;
  int video_width_ = 0, video_height_ = 0;
  bool audio_ = false;
  std::int64_t duration_ns_ = 0;

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable data_ready_;
  std::condition_variable space_free_;
  // Under mutex_:
  bool quit_ = false;
  bool video_done_ = true, audio_done_ = true;
  std::int64_t start_ns_ = 0;
  std::uint64_t audio_allowed_ = 0;  // frames from start_ns_ to the stop
  std::deque<Picture> pictures_;
  std::shared_ptr<const MovieFrame> shown_;
  std::int64_t video_end_ns_ = 0;
  std::deque<std::int16_t> samples_;  // interleaved stereo
  std::uint64_t audio_given_ = 0;     // frames read since start_at
  std::uint64_t audio_dropped_ = 0;   // frames before the start position still to skip
  std::int64_t audio_end_ns_ = 0;
  std::int64_t video_wanted_ns_ = -1;  // a reader waits for a picture after this time
  bool audio_wanted_ = false;          // a reader waits for sound
  std::int64_t floor_ns_ = 0;          // no picture before this time will be asked for
};

}  // namespace kobu::platform
