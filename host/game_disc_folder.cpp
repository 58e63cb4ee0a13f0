/*
 * Finds the disc folder inside a game folder and puts it into the command line, where a folder
 * already set wins.
 */
#include "host/game_disc_folder.h"

#include <filesystem>
#include <system_error>

namespace kobu::host {

std::string game_disc_folder(const std::string& game_dir) {
  const std::filesystem::path disc = std::filesystem::path(game_dir.empty() ? "." : game_dir) / "disc";
  std::error_code ignored;
  // A failed lookup lands in the error code instead of throwing and counts as no folder.
  return std::filesystem::is_directory(disc, ignored) ? disc.string() : std::string();
}

void use_game_disc_folder(CommandLine& command_line) {
  if (command_line.platform.disc_folder.empty()) command_line.platform.disc_folder = game_disc_folder(command_line.game_dir);
}

}  // namespace kobu::host
