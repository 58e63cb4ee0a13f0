#pragma once
// The movie services: a DirectShow-like player of one file with a child video area placed
// over the main window's client area.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/window_system.h"

namespace kobu::platform {

// Results of the player calls. The numbers are ours; only the names mean anything.
using MovieResult = std::int32_t;
inline constexpr MovieResult kMovieOk = 0;
inline constexpr MovieResult kMovieAbort = 1;          // E_ABORT: the wait timed out
inline constexpr MovieResult kMovieWrongState = -1;    // VFW_E_WRONG_STATE: nothing rendered
inline constexpr MovieResult kMovieCannotRender = -2;  // the file cannot be opened or decoded
inline constexpr MovieResult kMovieNoVideo = -3;       // no video stream for the video calls
inline constexpr MovieResult kMovieNoAudio = -4;       // no audio stream for the volume

enum class MovieRunState { Stopped, Paused, Running };

// One decoded picture: top-down 0xAARRGGBB rows, `width` pixels each.
struct MovieFrame {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

// Where playback stands, for a save state: the position decoding last started from, the
// stop, the sound frames heard since that start, and the movie time.
struct MoviePlaybackState {
  std::int64_t started_ns = 0, stop_ns = 0;
  std::uint64_t audio_frames = 0;
  bool running = false;
  std::int64_t position_ns = 0;     // where a stopped movie stands, or where running started
  std::int64_t running_for_ns = 0;  // clock time since running started
  std::int32_t volume = 0;
};

// Positions are media time in units of 100 ns. Every call comes from the main thread;
// decoding and sound run on threads of the player's own.
class MoviePlayer {
 public:
  virtual ~MoviePlayer() = default;
  // Opens the file (a CP932 engine path) and builds its decoders.
  virtual MovieResult render_file(const std::string& path) = 0;
  virtual MovieResult run() = 0;
  // Stops at the current position (a later run goes on from there).
  virtual MovieResult stop() = 0;
  virtual MovieResult get_state(std::uint32_t timeout_ms, MovieRunState& state) = 0;
  // kMovieOk once the movie has played to its stop position, kMovieAbort while it has not.
  virtual MovieResult wait_for_completion(std::uint32_t timeout_ms) = 0;
  virtual MovieResult get_available(std::int64_t& earliest, std::int64_t& latest) = 0;
  // The current position goes to the key frame at or before `current`.
  virtual MovieResult set_positions(std::int64_t current, std::int64_t stop) = 0;
  virtual MovieResult get_current_position(std::int64_t& current) = 0;
  // Hundredths of a decibel: 0 full, −10000 silent.
  virtual MovieResult set_volume(std::int32_t volume) = 0;
  virtual MovieResult get_volume(std::int32_t& volume) = 0;
  virtual MovieResult native_video_size(int& width, int& height) = 0;

  // The video area: a child of `owner`, at `area` of its client area when visible.
  virtual void set_owner(WindowHandle owner) = 0;
  virtual void set_visible(bool visible) = 0;
  virtual void set_window_position(const PixelRect& area) = 0;
  virtual PixelRect window_position() const = 0;
  virtual bool visible() const = 0;
  virtual WindowHandle owner() const = 0;
  // The picture the video area shows now; false when none has been decoded yet.
  virtual bool current_frame(MovieFrame& frame) = 0;
  // Where playback stands, and the same file brought there: decoding starts again where it
  // last started and runs on, unheard, to the same sound frame, so pictures and sound go
  // on as they would have. False where it cannot be told.
  virtual bool playback_state(MoviePlaybackState& /*out*/) { return false; }
  virtual bool resume_playback(const MoviePlaybackState& /*state*/) { return false; }
};

}  // namespace kobu::platform
