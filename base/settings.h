#pragma once
// The process-wide settings, settled at start-up from the command line, gamestr.txt, the
// settings store, the configuration file and the launcher. Strings are CP932.
#include <cstdint>
#include <string>

namespace kobu::base {

struct Settings {
  std::string install_folder;  // made the current directory
  std::string data_folder;     // InstPath when present, else the install folder; empty until set
  // (The media root, set by the disc search, is kept by the data layer: picture-loading
  // threads read it while the main thread may search again.)
  std::string cd_marker = "bgm256.atm";
  std::int32_t value_pool_size = 32768;
  std::int32_t startup_warning = 1;
  std::int32_t inst_mode = -1;
  std::int32_t movie_mode = 0;
  std::int32_t use_directx = 1;
  std::int32_t use_direct3d = 1;
  std::int32_t use_mmx = 0;
  std::int32_t configured_fullscreen = -1;
  std::int32_t midi_switch = 1;
  std::int32_t joystick_mode = 0;
  std::string font_face;  // at most 255 bytes
  std::int32_t config_state = 0;
  std::uint32_t directx_version = 0;
  std::uint32_t directx_revision = 0;
  std::int32_t desktop_bits = 32;

  // The four names of gamestr.txt.
  std::string title_name = "Kobu Stage Shell";
  std::string game_name = "tarnwick";
  std::string folder_name = "KOBU";
  std::string disc_folder_name = "KOBU";
};

}  // namespace kobu::base
