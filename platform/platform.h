#pragma once
// The operating-system layer. Engine code reaches the system only through these services.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backlog_view.h"
#include "platform/state_menu_view.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/glyphs.h"
#include "platform/gpu_device.h"
#include "platform/input.h"
#include "platform/mci.h"
#include "platform/movie_player.h"
#include "platform/sound.h"
#include "platform/speech.h"
#include "platform/system_services.h"
#include "platform/trace.h"
#include "platform/window_system.h"

namespace kobu::platform {

class Platform {
 public:
  virtual ~Platform() = default;
  virtual std::string_view name() const = 0;  // "headless" or "sdl"
  virtual Clock& clock() = 0;
  virtual WindowSystem& windows() = 0;
  virtual Input& input() = 0;
  virtual Dialogs& dialogs() = 0;
  virtual FileSystem& files() = 0;
  virtual SystemServices& system() = 0;
  virtual Fonts& fonts() = 0;
  // The glyphs text is drawn with.
  virtual GlyphRasteriser& glyphs() = 0;
  // Display modes, window placement and the GDI- and DirectDraw-like presenters.
  virtual Display& display() = 0;
  // The Direct3D-like device maker; null when the platform has none.
  virtual GpuSystem* gpu() { return nullptr; }
  // The DirectSound-like device, its mixer and the streaming threads' timers.
  virtual Sound& sound() = 0;
  // The MIDI sequencer and the CD player; null when the platform has none.
  virtual Mci* mci() { return nullptr; }
  // A movie player with its video area; null when the platform plays no movies.
  virtual std::unique_ptr<MoviePlayer> create_movie_player() { return nullptr; }
  // A voice that reads text aloud; null with `error` set when the platform has none.
  virtual std::unique_ptr<Speech> create_speech(std::string& error) = 0;
  // Draws the backlog over the game's window; null when the platform cannot.
  virtual BacklogView* backlog_view() { return nullptr; }
  // Draws the menu of save-state slots over the game's window; null when the platform cannot.
  virtual StateMenuView* state_menu_view() { return nullptr; }
  // Writes everything the sound output mixed as a 44100 Hz 16-bit stereo WAVE file (disk
  // path); false when the platform keeps no such record.
  virtual bool write_audio_output(const std::string& /*disk_path*/) { return false; }
  // Diagnostic lines of the platform and its libraries, and the program's notes about how
  // it runs a game (standard error with --verbose).
  virtual Trace& trace() = 0;
  // The size of the desktop (the primary display) in pixels.
  virtual Size desktop_size() = 0;
  // Writes the main window's picture as a PNG file (disk path); false when there is none.
  virtual bool write_screenshot(const std::string& /*disk_path*/) { return false; }
  // The window's picture as a PNG in memory (a save state's thumbnail); empty where the
  // platform keeps none.
  virtual std::vector<std::uint8_t> window_png() { return {}; }
  // Bits per pixel of the desktop.
  virtual int desktop_bits() { return 32; }
  // The DirectX version and revision the display layer stands for, as the setup
  // library's version query reports them (0x00040009 revision 904 is 9.0c); false when
  // it cannot tell. Both implementations present through their own layer and offer the
  // whole 9.0c feature set, so that is the answer unless an implementation knows less.
  virtual bool directx_version(std::uint32_t& version, std::uint32_t& revision) {
    version = 0x00040009;
    revision = 904;
    return true;
  }
};

}  // namespace kobu::platform
