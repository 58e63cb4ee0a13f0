#pragma once
// Movies scripts play in a video window over the game screen: play, place, poll, stop,
// seek and volume. Scripts poll the state and stop the movie themselves; nothing stops it
// by itself.
#include <cstdint>
#include <memory>
#include <string>

#include "base/host_state.h"
#include "base/input_devices.h"
#include "base/state_bytes.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "screen/movie_window.h"
#include "screen/scene.h"

namespace kobu::screen {

// The movie's part of a save state, read on its own before anything changes.
struct MovieSnapshot {
  bool window = false;  // a player stands for the video window
  std::string path;
  std::int32_t x = 0, y = 0, width = 0, height = 0, volume = 0;
  bool playing = false;  // its file rendered: the playback below
  platform::MoviePlaybackState playback;
};

class MoviePlayback final : public MovieWindow {
 public:
  MoviePlayback(platform::Platform& platform, base::HostState& host, base::InputDevices& devices, Display& display,
                Scene& scene);
  ~MoviePlayback() override;
  MoviePlayback(const MoviePlayback&) = delete;
  MoviePlayback& operator=(const MoviePlayback&) = delete;

  // `path` is the located file (an engine path).
  void movie_play(const std::string& path, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                  std::int32_t volume);
  void movie_layout() override;
  // 1 while the movie still runs, −1 otherwise.
  std::int32_t movie_state();
  void movie_stop();
  void movie_seek(std::int32_t start, std::int32_t stop);
  void movie_volume(std::int32_t volume);

  bool movie_playing() const override { return player_ != nullptr; }
  platform::PixelRect movie_rect() const override { return {movie_x_, movie_y_, movie_width_, movie_height_}; }
  platform::PixelRect video_area() const override { return player_ ? player_->window_position() : platform::PixelRect{}; }
  platform::MoviePlayer* player() { return player_.get(); }

  // A save state's part (movie_state.cpp): the file, its rectangle and volume, and where
  // its playback stands.
  void save_state(base::StateWriter& out);
  static bool read_state(base::StateReader& in, MovieSnapshot& out);
  // The movie of the snapshot played again from where it stood (or none).
  void restore_state(const MovieSnapshot& snapshot);

 private:
  platform::Platform& platform_;
  base::HostState& host_;
  base::InputDevices& devices_;
  Display& display_;
  Scene& scene_;
  std::int32_t movie_x_ = 0, movie_y_ = 0, movie_width_ = 0, movie_height_ = 0;
  std::string movie_path_;
  std::int32_t movie_volume_ = 0;  // as asked for with the play
  // The player stands for the video window: it exists from the moment playing was asked
  // for until movie_stop, even when its file could not be rendered.
  std::unique_ptr<platform::MoviePlayer> player_;
};

}  // namespace kobu::screen
