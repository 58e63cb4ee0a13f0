// The movie in a save state: kept as its file and where its playback stands; restored by
// playing the file again, starting its decoding where it last started and running the
// sound on, unheard, to the frame it had reached (the exact headless stream then shows
// and sounds the same at every movie time).
#include "screen/movie_playback.h"

namespace kobu::screen {
namespace {

constexpr std::size_t kMaxPathBytes = 4096;

}  // namespace

void MoviePlayback::save_state(base::StateWriter& out) {
  out.u8(player_ ? 1 : 0);
  if (!player_) return;
  out.text(movie_path_);
  for (std::int32_t v : {movie_x_, movie_y_, movie_width_, movie_height_, movie_volume_}) out.i32(v);
  platform::MoviePlaybackState p;
  const bool playing = player_->playback_state(p);
  out.u8(playing ? 1 : 0);
  if (!playing) return;
  out.i64(p.started_ns);
  out.i64(p.stop_ns);
  out.u64(p.audio_frames);
  out.u8(p.running ? 1 : 0);
  out.i64(p.position_ns);
  out.i64(p.running_for_ns);
  out.i32(p.volume);
}

bool MoviePlayback::read_state(base::StateReader& in, MovieSnapshot& out) {
  MovieSnapshot s;
  s.window = in.u8() != 0;
  if (s.window) {
    s.path = in.text(kMaxPathBytes);
    for (std::int32_t* v : {&s.x, &s.y, &s.width, &s.height, &s.volume}) *v = in.i32();
    s.playing = in.u8() != 0;
    if (s.playing) {
      platform::MoviePlaybackState& p = s.playback;
      p.started_ns = in.i64();
      p.stop_ns = in.i64();
      p.audio_frames = in.u64();
      p.running = in.u8() != 0;
      p.position_ns = in.i64();
      p.running_for_ns = in.i64();
      p.volume = in.i32();
      in.expect(p.started_ns >= 0 && p.stop_ns >= 0 && p.position_ns >= 0 && p.running_for_ns >= 0);
    }
  }
  if (!in.ok()) return false;
  out = std::move(s);
  return true;
}

void MoviePlayback::restore_state(const MovieSnapshot& s) {
  if (player_) {
    player_->stop();
    player_->set_visible(false);
    player_.reset();
  }
  if (!s.window) return;
  movie_play(s.path, s.x, s.y, s.width, s.height, s.volume);
  if (player_ && s.playing) player_->resume_playback(s.playback);
}

}  // namespace kobu::screen
