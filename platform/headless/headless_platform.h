#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_backlog_view.h"
#include "platform/headless/headless_state_menu_view.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_display.h"
#include "platform/text/freetype_glyphs.h"
#include "platform/headless/headless_fonts.h"
#include "platform/headless/headless_input.h"
#include "platform/headless/headless_sound.h"
#include "platform/headless/headless_windows.h"
#include "platform/input/input_script.h"
#include "platform/headless/software_gpu.h"
#include "platform/headless/virtual_clock.h"
#include "platform/platform.h"
#include "platform/platform_options.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_system_services.h"
#include "platform/sound/software_mci.h"
#include "platform/movie/movie_module.h"
#include "platform/movie/video_areas.h"
#include "platform/trace/library_log.h"
#include "platform/trace/trace_log.h"

namespace kobu::platform {

// The processor of a headless run: a fixed answer to CPUID (MMX, time-stamp counter, SSE,
// SSE2) and a time-stamp counter that runs at 3 GHz of virtual time, so the speed
// measurement gives the same figure on every machine.
class HeadlessSystemServices final : public PosixSystemServices {
 public:
  HeadlessSystemServices(PosixFileSystem& files, std::string config_dir, std::string disc_folder, VirtualClock& clock)
      : PosixSystemServices(files, std::move(config_dir), std::move(disc_folder)), clock_(clock) {}
  bool has_cpuid() override { return cpuid_present_; }
  CpuidResult cpuid(std::uint32_t function) override;
  std::uint64_t time_stamp_counter() override { return clock_.time_stamp_counter(); }
  // Only the disc folder given: the machine's own drives would make runs differ.
  std::vector<std::string> disc_roots() override {
    std::string root = configured_disc_root();
    return root.empty() ? std::vector<std::string>{} : std::vector<std::string>{root};
  }

  // Programs and documents are not opened in a headless run; each request is kept for
  // tests, in order.
  struct ShellRequest {
    std::string target;
    std::vector<std::string> arguments;
    friend bool operator==(const ShellRequest&, const ShellRequest&) = default;
  };
  bool shell_open(const std::string& target, const std::vector<std::string>& arguments) override {
    shell_requests_.push_back({target, arguments});
    return true;
  }
  const std::vector<ShellRequest>& shell_requests() const { return shell_requests_; }

  void set_cpuid_present(bool present) { cpuid_present_ = present; }
  void set_feature_edx(std::uint32_t edx) { feature_edx_ = edx; }

 private:
  VirtualClock& clock_;
  std::vector<ShellRequest> shell_requests_;
  bool cpuid_present_ = true;
  std::uint32_t feature_edx_ = (1u << 4) | (1u << 23) | (1u << 25) | (1u << 26);
};

class HeadlessPlatform final : public Platform {
 public:
  explicit HeadlessPlatform(const PlatformOptions& options = {});
  ~HeadlessPlatform() override;

  std::string_view name() const override { return "headless"; }
  VirtualClock& clock() override { return clock_; }
  HeadlessWindows& windows() override { return windows_; }
  HeadlessInput& input() override { return input_; }
  HeadlessDialogs& dialogs() override { return dialogs_; }
  PosixFileSystem& files() override { return files_; }
  HeadlessSystemServices& system() override { return system_; }
  HeadlessFonts& fonts() override { return fonts_; }
  FreeTypeGlyphs& glyphs() override { return glyphs_; }
  HeadlessDisplay& display() override { return display_; }
  SoftwareGpuSystem* gpu() override { return &gpu_; }
  HeadlessSound& sound() override { return sound_; }
  SoftwareMci* mci() override { return &mci_; }
  TraceLog& trace() override { return trace_; }
  HeadlessBacklogView* backlog_view() override { return &backlog_view_; }
  HeadlessStateMenuView* state_menu_view() override { return &state_menu_view_; }
  bool write_audio_output(const std::string& disk_path) override { return sound_.write_recording(disk_path); }
  // A desktop of 1920 x 1080 (whatever the machine has) until a mode change.
  Size desktop_size() override { return {display_.current_mode().width, display_.current_mode().height}; }
  bool write_screenshot(const std::string& disk_path) override;
  std::vector<std::uint8_t> window_png() override;
  // Movies decode in step with the virtual clock: a picture asked for at a movie time waits
  // for the decoder, so it is the same on every run.
  std::unique_ptr<MoviePlayer> create_movie_player() override;
  // eSpeak NG mixed into the output as the clock moves, synthesized at once (no game time
  // passes for it), so that a run's mixed sound is the same every time.
  std::unique_ptr<Speech> create_speech(std::string& error) override;
  // The window's picture with the visible video areas over it, as a screenshot shows it.
  std::vector<std::uint32_t> window_picture(Size& size);
  bool directx_version(std::uint32_t& version, std::uint32_t& revision) override {
    if (!directx_known_) return false;
    version = directx_version_;
    revision = directx_revision_;
    return true;
  }
  // What the version query answers; `known` false makes it fail.
  void set_directx_version(bool known, std::uint32_t version = 0x40009, std::uint32_t revision = 904) {
    directx_known_ = known;
    directx_version_ = version;
    directx_revision_ = revision;
  }

  // Input as a user would give it, delivered to the active window through the queue.
  void key_event(int virtual_key, bool down);
  void type_text(std::string_view cp932);
  void mouse_move(Point client);
  void mouse_button(int virtual_button, bool down);  // VK_LBUTTON, VK_RBUTTON, VK_MBUTTON
  void wheel(int delta);
  // Timed events (an --input file) delivered as the virtual clock reaches them; those due
  // before the game's window exists are played from the moment it appears.
  void set_input_script(InputScript script);

 private:
  std::uintptr_t mouse_flags();
  WindowHandle input_target();
  void deliver_due_input();
  void deliver(const InputEvent& event);

  // First made and last gone: every other part may write to it.
  TraceLog trace_;
  LibraryLogTarget library_log_{trace_};
  VirtualClock clock_;
  // Follows the clock: made after it and gone before it.
  HeadlessSound sound_{clock_};
  HeadlessInput input_;
  HeadlessWindows windows_{input_};
  HeadlessDisplay display_{windows_};
  SoftwareGpuSystem gpu_{windows_, display_};
  HeadlessDialogs dialogs_;
  PosixFileSystem files_;
  HeadlessSystemServices system_;
  HeadlessFonts fonts_{trace_};
  HeadlessBacklogView backlog_view_{trace_};
  HeadlessStateMenuView state_menu_view_{trace_};
  // Every face is drawn from the one file, so pictures are the same on every machine; a
  // face that is not listed has its stand-in told in the trace.
  FreeTypeGlyphs glyphs_{[this](std::string_view face) { return fonts_.text_font_file(face); }};
  // Plays into the sound output's mixer: made after it and gone before it.
  SoftwareMci mci_;
  VideoAreas video_areas_;
  MovieModule movie_module_;
  bool directx_known_ = true;
  std::uint32_t directx_version_ = 0x40009, directx_revision_ = 904;
  std::vector<InputEvent> pending_input_;
  std::size_t next_input_ = 0;
  std::vector<std::uint64_t> due_ms_;             // when each event is delivered
  std::optional<std::uint64_t> window_since_ms_;  // when input first had a window to go to
};

}  // namespace kobu::platform
