/*
 * Plays one movie by turning the platform's clock into a movie time and asking a MovieStream for
 * what belongs there. Stopped, the movie time is position_ns_; running, the clock time since
 * run_clock_ns_ is added, up to the stop position. A successful render_file comes first; run and
 * stop then join and leave the mixer. Pictures are pulled by movie time through current_frame,
 * sound by the mixer through mix_into.
 */
#include "platform/movie/ffmpeg_movie_player.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "platform/movie/movie_stream.h"

namespace kobu::platform {
namespace {

constexpr std::int64_t kNsPer100 = 100;

// Movies are read from regular files only: a pipe planted under a movie's name would hold
// the decoder's open() until something writes to it.
bool is_regular_file(const std::string& disk_path) {
  struct stat st;
  return ::stat(disk_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A position in 100 ns units as nanoseconds, negative ones as 0 and the far future held
// where it does not overflow.
std::int64_t position_to_ns(std::int64_t units) {
  // The upper limit also stays below kNoStop, so a far stop position is not taken for an unknown
  // length.
  return std::clamp<std::int64_t>(units, 0, MovieStream::kNoStop / kNsPer100 - 1) * kNsPer100;
}

// Volume is in hundredths of a decibel and 65536 is full level: -2000 gives 65536 * 0.1, rounded
// to 6554. From -10000 down it is silence, and positive volumes count as 0.
std::int32_t gain_of(std::int32_t volume) {
  if (volume <= -10000) return 0;
  return static_cast<std::int32_t>(std::lround(65536.0 * std::pow(10.0, std::min(volume, 0) / 2000.0)));
}

}  // namespace

FfmpegMoviePlayer::FfmpegMoviePlayer(Clock& clock, FileSystem& files, Sound& sound, VideoAreas& areas, bool exact)
    : clock_(clock), files_(files), sound_(sound), areas_(areas), exact_(exact) {
  areas_.add(*this);
}

FfmpegMoviePlayer::~FfmpegMoviePlayer() {
  listen(false);
  areas_.remove(*this);
}

// The listening_ flag keeps add_source and remove_source paired, however often this is called; a
// movie without sound never joins the mixer.
void FfmpegMoviePlayer::listen(bool on) {
  if (on == listening_ || !stream_ || !stream_->has_audio()) return;
  if (on)
    sound_.add_source(*this);
  else
    sound_.remove_source(*this);
  listening_ = on;
}

std::int64_t FfmpegMoviePlayer::clock_ns() {
  const std::int64_t counter = clock_.performance_counter(), hz = clock_.performance_frequency();
  // Whole seconds and the remainder are scaled apart, since counter * 1'000'000'000 overflows
  // beyond about 9.2 billion counts. With hz 10, a counter of 25 gives 2 s + 0.5 s.
  return counter / hz * 1'000'000'000 + counter % hz * 1'000'000'000 / hz;
}

std::int64_t FfmpegMoviePlayer::movie_ns() {
  if (!running_) return position_ns_;
  const std::int64_t t = position_ns_ + (clock_ns() - run_clock_ns_);
  // The movie stands still at its stop position, or where it is when the stop is behind it.
  return std::min(t, std::max(stop_ns_, position_ns_));
}

MovieResult FfmpegMoviePlayer::render_file(const std::string& path) {
  if (stream_) return kMovieWrongState;
  const std::string disk_path = files_.native_path(path);
  if (!is_regular_file(disk_path)) return kMovieCannotRender;
  // Kept local until it opens, so after a failure the player is still empty and another file can
  // be tried.
  auto stream = std::make_unique<MovieStream>(exact_);
  if (!stream->open(disk_path)) return kMovieCannotRender;
  stream_ = std::move(stream);
  stop_ns_ = stream_->duration_ns() > 0 ? stream_->duration_ns() : MovieStream::kNoStop;
  stream_->start_at(0, stop_ns_);
  return kMovieOk;
}

MovieResult FfmpegMoviePlayer::run() {
  if (!stream_) return kMovieWrongState;
  if (running_) return kMovieOk;
  run_clock_ns_ = clock_ns();
  running_ = true;
  listen(true);
  return kMovieOk;
}

MovieResult FfmpegMoviePlayer::stop() {
  if (!stream_) return kMovieWrongState;
  if (!running_) return kMovieOk;
  // Read while running_ is still set; afterwards movie_ns would give the old starting position.
  position_ns_ = movie_ns();
  running_ = false;
  listen(false);
  return kMovieOk;
}

MovieResult FfmpegMoviePlayer::get_state(std::uint32_t, MovieRunState& state) {
  state = running_ ? MovieRunState::Running : MovieRunState::Stopped;
  return stream_ ? kMovieOk : kMovieWrongState;
}

bool FfmpegMoviePlayer::completed() {
  const std::int64_t t = movie_ns();
  return t >= stop_ns_ || stream_->ended_by(t);
}

MovieResult FfmpegMoviePlayer::wait_for_completion(std::uint32_t timeout_ms) {
  if (!stream_ || !running_) return kMovieWrongState;
  // Completion is tested before the timeout, so a timeout of 0 is a single poll.
  for (std::uint32_t waited = 0;; waited += 10) {
    if (completed()) return kMovieOk;
    if (waited >= timeout_ms) return kMovieAbort;
    clock_.sleep(10);
  }
}

MovieResult FfmpegMoviePlayer::get_available(std::int64_t& earliest, std::int64_t& latest) {
  if (!stream_) return kMovieWrongState;
  earliest = 0;
  latest = stream_->duration_ns() / kNsPer100;
  return kMovieOk;
}

// The picture at the new position is the one shown there: decoding goes back to the key
// frame before it and runs forward to it.
MovieResult FfmpegMoviePlayer::set_positions(std::int64_t current, std::int64_t stop) {
  if (!stream_) return kMovieWrongState;
  const bool was_running = running_;
  // Stopping comes first because it overwrites position_ns_ and takes the mixer off the stream
  // about to restart.
  if (was_running) this->stop();
  position_ns_ = position_to_ns(current);
  // A stop of 0 is position 0 like any other, not "no stop".
  stop_ns_ = position_to_ns(stop);
  stream_->start_at(position_ns_, stop_ns_);
  if (was_running) run();
  return kMovieOk;
}

MovieResult FfmpegMoviePlayer::get_current_position(std::int64_t& current) {
  if (!stream_) return kMovieWrongState;
  current = movie_ns() / kNsPer100;
  return kMovieOk;
}

MovieResult FfmpegMoviePlayer::set_volume(std::int32_t volume) {
  if (!stream_ || !stream_->has_audio()) return kMovieNoAudio;
  volume_ = std::clamp(volume, -10000, 0);
  gain_.store(gain_of(volume_));
  return kMovieOk;
}

MovieResult FfmpegMoviePlayer::get_volume(std::int32_t& volume) {
  if (!stream_ || !stream_->has_audio()) return kMovieNoAudio;
  volume = volume_;
  return kMovieOk;
}

MovieResult FfmpegMoviePlayer::native_video_size(int& width, int& height) {
  if (!stream_ || !stream_->has_video()) return kMovieNoVideo;
  width = stream_->video_width();
  height = stream_->video_height();
  return kMovieOk;
}

bool FfmpegMoviePlayer::current_frame(MovieFrame& frame) {
  if (!stream_ || !stream_->has_video()) return false;
  return stream_->frame_at(movie_ns(), frame);
}

bool FfmpegMoviePlayer::playback_state(MoviePlaybackState& out) {
  if (!stream_) return false;
  // The stream's start and the last run's position differ after a pause: a movie started at 0, run
  // again at 2 s and 1 s into that run gives 0, 2 s and 1 s.
  out.started_ns = stream_->started_ns();
  out.stop_ns = stop_ns_;
  out.running = running_;
  out.position_ns = position_ns_;
  out.running_for_ns = running_ ? clock_ns() - run_clock_ns_ : 0;
  out.volume = volume_;
  out.audio_frames = stream_->audio_frames_read();
  return true;
}

bool FfmpegMoviePlayer::resume_playback(const MoviePlaybackState& s) {
  if (!stream_) return false;
  listen(false);
  running_ = false;
  stop_ns_ = s.stop_ns;
  stream_->start_at(std::max<std::int64_t>(s.started_ns, 0), s.stop_ns);
  // Sound heard before the save is read again and thrown away, in blocks of up to 4096 stereo
  // frames; a read of 0 frames ends this early.
  std::vector<std::int16_t> unheard(2 * 4096);
  for (std::uint64_t left = s.audio_frames; left > 0;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, 4096));
    const std::size_t got = stream_->read_audio(unheard.data(), n);
    if (got == 0) break;
    left -= got;
  }
  position_ns_ = s.position_ns;
  if (stream_->has_audio()) set_volume(s.volume);
  if (s.running) {
    // Back-dating the clock base puts movie_ns at the saved position plus the saved running time:
    // 2 s and 1 s give 3 s.
    run_clock_ns_ = clock_ns() - s.running_for_ns;
    running_ = true;
    listen(true);
  }
  return true;
}

void FfmpegMoviePlayer::mix_into(std::int32_t* sum, std::size_t frames) {
  scratch_.resize(frames * 2);
  // A short read leaves the rest of sum as it is. A sample of 1000 at gain 6554 adds 6554000 >> 16
  // = 100.
  const std::size_t n = stream_->read_audio(scratch_.data(), frames);
  const std::int64_t gain = gain_.load();
  for (std::size_t i = 0; i < n * 2; ++i) sum[i] += static_cast<std::int32_t>(scratch_[i] * gain >> 16);
}

}  // namespace kobu::platform
