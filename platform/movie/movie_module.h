#pragma once
// FFmpeg's decoding libraries (with the codec libraries under them) take longer to load than
// the rest of the program together, and only games that play movies need them. The movie
// player is therefore a module of its own (kobu-movie.so), loaded the first time a player is
// made; a program that shows no movie never loads it.
#include <memory>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/movie/video_areas.h"
#include "platform/movie_player.h"
#include "platform/sound.h"
#include "platform/trace.h"

namespace kobu::platform {

class MovieModule {
 public:
  // The FFmpeg movie player (`exact`: see MovieStream); null when the module cannot be
  // loaded, which the trace then tells once.
  std::unique_ptr<MoviePlayer> create_player(Clock& clock, FileSystem& files, Sound& sound, VideoAreas& areas,
                                             bool exact, Trace& trace);

  // The module's one entry point, by this name and type.
  using CreatePlayer = MoviePlayer* (*)(Clock&, FileSystem&, Sound&, VideoAreas&, bool exact);
  static constexpr const char* kEntryName = "kobu_movie_player_create_v1";

 private:
  bool tried_ = false;
  CreatePlayer create_ = nullptr;  // from the module; it stays loaded for the process's life
};

}  // namespace kobu::platform
