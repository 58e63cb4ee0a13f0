#pragma once
// The folders of the engine are layers; a file includes only from its own layer and the
// ones below it. These read the includes of a source tree and name every one that points up.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kobu::testing {

// The layer of an engine folder, lowest first; nothing for a folder that is not one.
std::optional<int> layer_of(std::string_view folder);

struct UpwardInclude {
  std::string file;  // relative to the tree's top, with forward slashes
  int line = 0;
  std::string from;  // the including file's folder
  std::string to;    // the included file's folder
  std::string name;  // what is included, "engine/runtime.h"
};

// Every `#include "folder/..."` in the engine folders of `root` whose folder is in a
// higher layer than the including file's, sorted by file and line.
std::vector<UpwardInclude> upward_includes(const std::filesystem::path& root);

// Top-level folders of `root` that hold C++ sources but are neither an engine layer nor
// one of the folders outside the layers (tools, tests, bench, examples, build trees).
std::vector<std::string> folders_without_a_layer(const std::filesystem::path& root);

// gfx/frame.cpp:12: "engine/runtime.h" points up, from gfx/ to engine/
std::string describe(const UpwardInclude& include);

// Inside platform/, the interfaces sit at its root, the shared implementations in rooms by
// job (posix/, sound/, movie/, text/, ...) and the two platforms in headless/ and sdl/,
// which assemble them. Every include of `root` that breaks one of these rules, described
// with file, line and the rule, sorted by file and line:
//   - an interface at the root includes nothing from a room below it;
//   - a shared room never includes headless/ or sdl/, and those two never include each other;
//   - no layer above platform/ includes headless/ or sdl/, but for the program's choice of
//     platform (kPlatformChoice).
inline constexpr std::string_view kPlatformChoice = "host/main.cpp";
std::vector<std::string> platform_room_breaches(const std::filesystem::path& root);

}  // namespace kobu::testing
