// The movie "module" of a build without loadable modules (the web build): the player and
// FFmpeg are linked into the program, and a player is made directly.
#include "platform/movie/ffmpeg_movie_player.h"
#include "platform/movie/movie_module.h"

namespace kobu::platform {

std::unique_ptr<MoviePlayer> MovieModule::create_player(Clock& clock, FileSystem& files, Sound& sound,
                                                        VideoAreas& areas, bool exact, Trace&) {
  return std::make_unique<FfmpegMoviePlayer>(clock, files, sound, areas, exact);
}

}  // namespace kobu::platform
