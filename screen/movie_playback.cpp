#include "screen/movie_playback.h"

#include "base/message_pump.h"

namespace kobu::screen {

MoviePlayback::MoviePlayback(platform::Platform& platform, base::HostState& host, base::InputDevices& devices,
                             Display& display, Scene& scene)
    : platform_(platform), host_(host), devices_(devices), display_(display), scene_(scene) {
  display_.set_movie_window(this);
}

MoviePlayback::~MoviePlayback() { display_.set_movie_window(nullptr); }

void MoviePlayback::movie_play(const std::string& path, std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height, std::int32_t volume) {
  movie_x_ = x;
  movie_y_ = y;
  movie_width_ = width;
  movie_height_ = height;
  movie_path_ = path;
  movie_volume_ = volume;
  // A movie asked for while another one's window is still there replaces it: the old one
  // stops with its player rather than linger unreachable.
  player_ = platform_.create_movie_player();
  if (!player_) return;
  if (player_->render_file(path) != platform::kMovieOk) return;
  player_->set_owner(host_.main_window);
  movie_layout();
  player_->set_volume(volume);
  display_.prepare_for_movie();
  // The video area is drawn above its owner's picture: it is in front already.
  player_->run();
}

void MoviePlayback::movie_layout() {
  if (!player_) return;
  player_->set_owner(host_.main_window);
  player_->set_visible(true);
  int w = 0, h = 0;
  if (player_->native_video_size(w, h) != platform::kMovieOk) w = h = 0;
  player_->set_window_position(display_.movie_area(movie_rect(), {w, h}));
}

std::int32_t MoviePlayback::movie_state() {
  std::int32_t result = -1;
  if (player_) {
    result = player_->wait_for_completion(0) == platform::kMovieAbort ? 1 : -1;
    // Asked as the system does; the answer does not change the result.
    platform::MovieRunState state;
    player_->get_state(0, state);
  }
  devices_.update_button_flags();
  return result;
}

void MoviePlayback::movie_stop() {
  if (player_) {
    player_->stop();
    player_->set_visible(false);
    player_.reset();
  }
  devices_.update_button_flags();
  base::pump_messages(platform_.windows());
  platform_.clock().sleep(100);
  // What the video window covered is painted again at the next presentation.
  scene_.mark_whole_screen(display_.screen_width(), display_.screen_height());
}

void MoviePlayback::movie_seek(std::int32_t start, std::int32_t stop) {
  if (!player_) return;
  std::int64_t current = 0, end = 0;
  player_->get_available(current, end);
  if (start >= 0) current = start;
  if (stop >= 0) end = stop;
  player_->set_positions(current, end);
  player_->run();
}

void MoviePlayback::movie_volume(std::int32_t volume) {
  if (player_) player_->set_volume(volume);
}

}  // namespace kobu::screen
