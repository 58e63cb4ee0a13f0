// The movie module's entry point (see movie_module.h): the only symbol the program looks up.
#include "platform/movie/ffmpeg_movie_player.h"
#include "platform/movie/movie_module.h"

extern "C" __attribute__((visibility("default"))) kobu::platform::MoviePlayer* kobu_movie_player_create_v1(
    kobu::platform::Clock& clock, kobu::platform::FileSystem& files, kobu::platform::Sound& sound,
    kobu::platform::VideoAreas& areas, bool exact) {
  return new kobu::platform::FfmpegMoviePlayer(clock, files, sound, areas, exact);
}

// The type the program calls it through.
static_assert(std::is_same_v<decltype(&kobu_movie_player_create_v1), kobu::platform::MovieModule::CreatePlayer>);
