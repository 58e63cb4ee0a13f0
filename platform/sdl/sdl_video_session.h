#pragma once
#include <stdexcept>

namespace kobu::platform::sdl {

// SDL's own global start-up, which the library keeps for itself: SDL_Init of the video
// subsystem on construction, SDL_Quit on destruction. Throws VideoUnavailable when video
// cannot start, and also when SDL found no display and fell back on a driver without one
// (offscreen, dummy) that nobody asked for: the game would run unseen. Those drivers are
// used when SDL_VIDEODRIVER names them.
class SdlVideoSession {
 public:
  struct VideoUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  SdlVideoSession();
  ~SdlVideoSession();
  SdlVideoSession(const SdlVideoSession&) = delete;
  SdlVideoSession& operator=(const SdlVideoSession&) = delete;
};

}  // namespace kobu::platform::sdl
