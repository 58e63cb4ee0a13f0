#pragma once
// What the display needs to know of a movie's video window over the game screen.
#include "platform/display.h"

namespace kobu::screen {

class MovieWindow {
 public:
  virtual ~MovieWindow() = default;
  // A movie plays while its video window exists (finished or not).
  virtual bool movie_playing() const = 0;
  // The movie's requested x, y, width and height.
  virtual platform::PixelRect movie_rect() const = 0;
  // Where the video window is, in the client area.
  virtual platform::PixelRect video_area() const = 0;
  // Places the video window again (after the main window moved or painted).
  virtual void movie_layout() = 0;
};

}  // namespace kobu::screen
