// Object files run in a headless runtime as the program runs a game's first script, with
// the system, graphics and sprite banks, for a bounded number of instructions and of game
// time: hostile bytecode must end in a script report or a quit, never in a fault.
#include "engine/runtime.h"
#include "host/command_line.h"
#include "host/program.h"
#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "tests/fuzz/fuzz_entry.h"
#include "tests/fuzz/support/allocation_cap.h"
#include "tests/fuzz/support/scratch_folder.h"

namespace kobu::fuzz {
namespace {

// The bounds of one run. A command's work grows with the pixels it touches, and a pixel
// costs tens of times more under the sanitizers; these keep a loop of the dearest commands
// on the largest frames below the hang threshold, while a script can still make a screen
// of 640 x 480, frames, sprites and tasks, draw, load pictures and wait a little. An
// allocation over the cap fails (see allocation_cap.h), so a frame, screen, string or pool
// larger than 8 MB is refused the way memory running out refuses it.
constexpr std::int64_t kInstructionBudget = 1000;
constexpr std::int64_t kGameTimeMs = 1000;
constexpr std::size_t kLargestAllocation = std::size_t{8} << 20;

// A 2 x 2 bitmap of 24 bits, so that picture commands have a file to load ("a").
std::string small_bitmap() {
  std::string b(54 + 16, '\0');
  b[0] = 'B';
  b[1] = 'M';
  b[18] = 2;
  b[22] = 2;
  b[26] = 1;
  b[28] = 24;
  for (std::size_t i = 54; i < b.size(); ++i) b[i] = static_cast<char>(i * 37);
  return b;
}

struct GameFolder {
  ScratchFolder folder{"object_run"};
  GameFolder() {
    folder.make_folder("game/obj");
    folder.write("game/a.bmp", small_bitmap());
    folder.make_folder("config");
  }
};

}  // namespace

int fuzz_object_run(const std::uint8_t* data, std::size_t size) {
  static const GameFolder game;
  const AllocationCap cap(kLargestAllocation);
  host::CommandLine command_line;
  command_line.game_dir = game.folder / "game";
  // A smaller pool than the usual one, so that running out of values is reached too.
  command_line.game_options = "-w -v 4096";
  command_line.headless = true;
  // Each display back end gets its share of the inputs.
  constexpr host::Backend kBackends[] = {host::Backend::Gdi, host::Backend::DirectDraw, host::Backend::Direct3D};
  command_line.backend = kBackends[size % 3];
  command_line.run_for_ms = kGameTimeMs;
  command_line.platform.config_dir = game.folder / "config";
  // No such folder: the configuration file is neither read nor written.
  command_line.platform.app_data_dir = game.folder / "appdata";

  platform::HeadlessPlatform platform(command_line.platform);
  platform.dialogs().set_transcript(nullptr);
  engine::Runtime runtime(platform);
  // Every object file a script names is the input itself.
  const std::vector<std::uint8_t> script(data, data + size);
  runtime.machine.set_resource_loader([&script](std::string_view name, std::vector<std::uint8_t>& bytes) {
    const std::string folded = platform::cp932_fold_case(name);
    if (folded.size() < 6 || folded.compare(0, 4, "obj\\") != 0 || folded.compare(folded.size() - 2, 2, ".o") != 0)
      return -1;
    bytes = script;
    return static_cast<std::int32_t>(bytes.size());
  });
  runtime.machine.set_instruction_budget(kInstructionBudget);
  host::run_program(runtime, command_line);
  return 0;
}

}  // namespace kobu::fuzz
