#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <cstdio>

#ifndef __EMSCRIPTEN__
#include "platform/movie/ffmpeg_log.h"
#include "platform/movie/movie_module.h"
#endif
#include "platform/text/freetype_glyphs.h"
#include "platform/posix/posix_file_system.h"
#include "platform/movie/video_areas.h"
#include "platform/posix/posix_system_services.h"
#include "platform/sound/software_mci.h"
#include "platform/trace/library_log.h"
#include "platform/trace/trace_log.h"
#ifdef __EMSCRIPTEN__
#include "platform/sdl/page_fonts.h"
#include "platform/sdl/page_notices.h"
#else
#include "platform/sdl/alsa_log.h"
#include "platform/speech/dispatcher_speech.h"
#include "platform/speech/software_speech.h"
#include "platform/sdl/fontconfig_fonts.h"
#include "platform/sdl/gl_gpu_device.h"
#endif
#include "platform/sdl/imgui_backlog_view.h"
#include "platform/sdl/imgui_state_menu_view.h"
#include "platform/sdl/key_state_table.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_dialogs.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/sdl_video_session.h"
#include "platform/sdl/sdl_window_system.h"

namespace kobu::platform {
namespace sdl {
namespace {

// Owns every piece of state of the SDL platform. The session comes first so that SDL is
// up before the windows exist and goes down after they are closed.
class SdlPlatform final : public Platform {
 public:
  explicit SdlPlatform(const PlatformOptions& options)
      : trace_(options.verbose ? stderr : nullptr),
        windows_(keys_),
        input_(keys_, windows_),
        dialogs_(windows_, fonts_, options.answer),
        files_(options.app_data_dir),
        system_(files_, options.config_dir, options.disc_folder),
        mci_(sound_, files_, soundfont_candidates(options.soundfont_path)) {
#ifndef __EMSCRIPTEN__
    route_ffmpeg_log();
    route_alsa_log();
#endif
    // Playback that ended in the audio callback is told to the game from the main thread.
    windows_.set_before_peek([this] {
      mci_.deliver_notifications(windows_);
      show_movies();
    });
    display_.set_video_areas(&video_areas_);
#ifndef __EMSCRIPTEN__
    display_.set_gpu_black_fill(
        [this](SDL_Window* window, const PixelRect& area) { return gpu_.fill_window_black(window, area); });
#endif
    if (!options.record_path.empty()) {
      recorder_ = std::make_unique<InputRecorder>(clock_, options.record_path);
      windows_.set_recorder(recorder_.get());
    }
    windows_.set_scaling(window_scaling(system_.read_settings_key(kWindowSettingsKey), options.window_scaling));
  }
  ~SdlPlatform() override {
    windows_.set_recorder(nullptr);
    display_.set_video_areas(nullptr);
    display_.set_gpu_black_fill(nullptr);
  }

  std::string_view name() const override { return "sdl"; }
  Clock& clock() override { return clock_; }
  WindowSystem& windows() override { return windows_; }
  Input& input() override { return input_; }
  Dialogs& dialogs() override { return dialogs_; }
  FileSystem& files() override { return files_; }
  SystemServices& system() override { return system_; }
  Fonts& fonts() override { return fonts_; }
  GlyphRasteriser& glyphs() override { return glyphs_; }
  Display& display() override { return display_; }
#ifdef __EMSCRIPTEN__
  // The GPU presenter is written for desktop OpenGL 3.3, which WebGL is not: the page runs
  // the software-composed display, SDL's window surface put on the canvas as it is.
  GpuSystem* gpu() override { return nullptr; }
#else
  GpuSystem* gpu() override { return &gpu_; }
#endif
  Sound& sound() override { return sound_; }
  Mci* mci() override { return &mci_; }
  Trace& trace() override { return trace_; }
  BacklogView* backlog_view() override { return &backlog_view_; }
  StateMenuView* state_menu_view() override { return &state_menu_view_; }
#ifdef __EMSCRIPTEN__
  // The page has no FFmpeg yet: the page says so, and the game goes on without the
  // movie, as it does where a movie cannot be played.
  std::unique_ptr<MoviePlayer> create_movie_player() override {
    tell_page(PageNotice::NoMovies);
    return nullptr;
  }
  std::unique_ptr<Speech> create_speech(std::string& error) override {
    error = "no speech in the browser";
    return nullptr;
  }
#else
  // Movies follow the real clock: the decoder is not waited for, late pictures are skipped.
  std::unique_ptr<MoviePlayer> create_movie_player() override {
    return movie_module_.create_player(clock_, files_, sound_, video_areas_, false, trace_);
  }
  // The desktop's speech service, with the reader's own voice and settings; without one,
  // eSpeak NG into the program's own sound, synthesized beside the game.
  std::unique_ptr<Speech> create_speech(std::string& error) override {
    std::string no_service;
    if (std::unique_ptr<Speech> service = DispatcherSpeech::open(no_service)) return service;
    std::unique_ptr<Speech> voice = SoftwareSpeech::open(sound_, SoftwareSpeech::Synthesis::OnItsOwnThread, error);
    if (!voice) error = no_service + "; " + error;
    return voice;
  }
#endif
  // The picture the display kept of the main window when it went.
  bool write_screenshot(const std::string& disk_path) override { return display_.write_kept_picture(disk_path); }
  std::vector<std::uint8_t> window_png() override { return display_.kept_picture_png(); }
  Size desktop_size() override {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return {};
    return {mode.w, mode.h};
  }

  SdlWindowSystem& sdl_windows() { return windows_; }
  SdlInput& sdl_input() { return input_; }
  SdlDialogs& sdl_dialogs() { return dialogs_; }

 private:
  // A movie's video area shows its pictures at their time, whatever the game draws: about
  // every frame of a 60 Hz display they are shown again while one is visible.
  void show_movies() {
    const Uint64 now = SDL_GetTicks64();
    if (now - movies_shown_ < kMovieRefreshMs || video_areas_.visible_owners().empty()) return;
    movies_shown_ = now;
    display_.show_video_areas_again();
#ifndef __EMSCRIPTEN__
    gpu_.show_again();
#endif
  }
  static constexpr Uint64 kMovieRefreshMs = 16;
  Uint64 movies_shown_ = 0;

  // First made and last gone: every other part may write to it, SDL's audio through ALSA's
  // messages included.
  TraceLog trace_;
  LibraryLogTarget library_log_{trace_};
  SdlVideoSession session_;
  SdlClock clock_;
  KeyStateTable keys_;
  SdlWindowSystem windows_;
  SdlDisplay display_{windows_};
#ifdef __EMSCRIPTEN__
  SdlInput input_;
  PageFonts fonts_{trace_};
#else
  GlGpuSystem gpu_{windows_, &video_areas_};
  SdlInput input_;
  FontconfigFonts fonts_{trace_};
#endif
  // Text is drawn from the file fontconfig finds for the face, the standard names included,
  // or from the face that stands in for one that is not installed.
  FreeTypeGlyphs glyphs_{[this](std::string_view face) { return fonts_.text_font_file(face); }};
  SdlDialogs dialogs_;
  PosixFileSystem files_;
  PosixSystemServices system_;
  // The audio subsystem goes before the session quits SDL.
  SdlSound sound_;
  // Plays into the sound output's mixer: made after it and gone before it.
  SoftwareMci mci_;
  VideoAreas video_areas_;
#ifndef __EMSCRIPTEN__
  MovieModule movie_module_;
#endif
  // Shown as the video areas are: made after them and gone before them.
  ImGuiBacklogView backlog_view_{windows_, fonts_, video_areas_};
  ImGuiStateMenuView state_menu_view_{windows_, fonts_, video_areas_};
  std::unique_ptr<InputRecorder> recorder_;
};

}  // namespace
}  // namespace sdl

std::unique_ptr<Platform> make_sdl_platform(const PlatformOptions& options) {
  try {
    return std::make_unique<sdl::SdlPlatform>(options);
  } catch (const sdl::SdlVideoSession::VideoUnavailable& error) {
    std::fprintf(stderr, "SDL video is not available: %s\n", error.what());
    return nullptr;
  }
}

bool set_sdl_dialog_driver(Platform& platform, sdl::DialogDriver driver) {
  auto* sdl_platform = dynamic_cast<sdl::SdlPlatform*>(&platform);
  if (sdl_platform == nullptr) return false;
  sdl_platform->sdl_dialogs().set_driver(std::move(driver));
  return true;
}

std::string sdl_window_title_utf8(Platform& platform, WindowHandle window) {
  auto* sdl_platform = dynamic_cast<sdl::SdlPlatform*>(&platform);
  if (sdl_platform == nullptr) return {};
  SDL_Window* sdl_window = sdl_platform->sdl_windows().sdl_window(window);
  return sdl_window != nullptr ? SDL_GetWindowTitle(sdl_window) : std::string();
}

std::uint32_t sdl_window_id(Platform& platform, WindowHandle window) {
  auto* sdl_platform = dynamic_cast<sdl::SdlPlatform*>(&platform);
  if (sdl_platform == nullptr) return 0;
  SDL_Window* sdl_window = sdl_platform->sdl_windows().sdl_window(window);
  return sdl_window != nullptr ? SDL_GetWindowID(sdl_window) : 0;
}

int sdl_shown_cursor(Platform& platform) {
  auto* sdl_platform = dynamic_cast<sdl::SdlPlatform*>(&platform);
  return sdl_platform != nullptr ? sdl_platform->sdl_input().shown_cursor() : 0;
}

}  // namespace kobu::platform
