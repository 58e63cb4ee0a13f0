#pragma once
// Where the settings come from before the window opens: the game's command-line text,
// gamestr.txt, the settings store and the configuration file in the save folder.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "platform/platform.h"

namespace kobu::host {

// Splits the text into tokens at bytes 0x20 and below (a double quote switches quoting on
// and off and is dropped): "-cd NAME", "-v N" and "-w" set their settings, other options
// are ignored, and a token without a dash becomes the current directory. The number of
// "-v" is read as the C library's atoi reads it; when it is not a number the result is
// kept and a note says so. The notes are lines for standard error (without "kobu: ").
std::vector<std::string> parse_command_line(std::string_view text, base::Settings& settings,
                                            platform::FileSystem& files);

// Up to four lines of "gamestr.txt" in the current directory: title, game, folder and disc
// folder names, each cut at its first byte from 0x01 to 0x20.
void read_game_strings(base::Settings& settings, platform::FileSystem& files);

// InstMode, InstPath and MV_Mode of "software\Pellorin\<title>". An InstPath written as a
// disk path ("/home/me/games/save-data") is named through the file system's drives. Gives
// why the program cannot go on (a data folder that cannot be named), empty when it can.
std::string read_registry(base::Settings& settings, platform::SystemServices& system, platform::FileSystem& files);

// "<application data>\Pellorin\<folder name>".
std::string save_folder(const base::Settings& settings, platform::FileSystem& files);
// "<save folder>\<game name>.cfg".
std::string config_file_path(const base::Settings& settings, platform::FileSystem& files);

void read_config_file(base::Settings& settings, platform::FileSystem& files);
// The DirectX version the display layer reports: below 7 (or unknown) is reported with a
// box, and a version below 7 makes DirectX unusable (use_directx −1).
void check_directx_version(base::Settings& settings, platform::Platform& platform);
// Replaces the file by the one-line running marker (the settings live in memory until the
// next normal exit, so a crash leaves the marker behind).
void write_running_marker(const base::Settings& settings, platform::FileSystem& files);
// The ten lines written at every normal exit.
void write_config_file(const base::Settings& settings, std::int32_t fullscreen, std::int32_t sound_state,
                       platform::FileSystem& files);

}  // namespace kobu::host
