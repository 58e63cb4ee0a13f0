#pragma once
// The disc a game folder carries with it: a folder named "disc" inside the game folder stands
// for the game disc when the command line names none, so a game copied with its disc plays
// its disc music wherever it is started from.
#include <string>

#include "host/command_line.h"

namespace kobu::host {

// "<GAME_DIR>/disc" (GAME_DIR empty: the current directory) when that is a folder; empty
// otherwise.
std::string game_disc_folder(const std::string& game_dir);

// Sets the disc folder of the command line to the game's own disc unless `--cd` named one.
void use_game_disc_folder(CommandLine& command_line);

}  // namespace kobu::host
