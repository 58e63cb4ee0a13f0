/*
 * Scans the text of a source tree for quoted includes and reports those that break the folder
 * rules; nothing is preprocessed or compiled. each_include() walks one folder and hands each match
 * to a visitor. upward_includes() compares the ranks that layer_of() gives two folders, while
 * platform_room_breaches() compares the rooms that platform_room() cuts out of two paths. Both
 * walk only the folders in kLayers, so folders_without_a_layer() names the source folders they
 * would miss. Results are sorted because directory iteration has no fixed order.
 */
#include "tests/layers/include_layers.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <regex>
#include <tuple>

namespace kobu::testing {
namespace {

// platform < base < vm, data < gfx < screen < audio < engine < services < host
struct Layer {
  std::string_view folder;
  int rank;
};
// Only a greater rank counts as upward, so folders of equal rank, as vm and data at 2, may include
// each other. The count must match the list: a spare entry would have an empty folder name and
// make the walks start at the root itself.
constexpr std::array<Layer, 10> kLayers = {{{"platform", 0},
                                            {"base", 1},
                                            {"vm", 2},
                                            {"data", 2},
                                            {"gfx", 3},
                                            {"screen", 4},
                                            {"audio", 5},
                                            {"engine", 6},
                                            {"services", 7},
                                            {"host", 8}}};

// The two platforms inside platform/; every other subfolder is a shared room.
constexpr std::array<std::string_view, 2> kPlatforms = {"headless", "sdl"};

// deps/ holds what builds the libraries and the web build's helpers (a table maker run at
// build time, a header for the web's C++ library).
constexpr std::array<std::string_view, 7> kOutsideTheLayers = {"tools",     "tests", "bench", "examples",
                                                               "packaging", "build", "deps"};

bool is_source(const std::filesystem::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".cpp" || ext == ".c" || ext == ".hpp";
}

// Stops at the first source found. An error in opening or advancing the walk ends it through ec
// instead of throwing.
bool holds_sources(const std::filesystem::path& folder) {
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && is_source(it->path())) return true;
  return false;
}

// Each `#include "..."` of every source file under `folder`, with the file relative to
// `root` and the line.
template <typename Visit>
void each_include(const std::filesystem::path& root, const std::filesystem::path& folder, Visit visit) {
  // Only blanks may stand before the #, so an include behind // does not match, nor does one in
  // angle brackets. Group 1 is the path between the quotes.
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]*)")re");
  // A tree need not have every layer; without this check the iterator below would throw on a
  // missing folder.
  if (!std::filesystem::is_directory(folder)) return;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || !is_source(entry.path())) continue;
    // platform_room() and the comparison with kPlatformChoice both need this form: relative to the
    // root, with forward slashes.
    const std::string file = std::filesystem::relative(entry.path(), root).generic_string();
    std::ifstream in(entry.path());
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      std::smatch m;
      if (std::regex_search(text, m, kInclude)) visit(file, line, m[1].str());
    }
  }
}

// The subfolder of platform/ a path inside it lies in ("sound" for platform/sound/mixer.h),
// empty for one at its root, nothing for a path outside platform/.
std::optional<std::string> platform_room(std::string_view path) {
  constexpr std::string_view kTop = "platform/";
  if (!path.starts_with(kTop)) return std::nullopt;
  path.remove_prefix(kTop.size());
  const std::size_t slash = path.find('/');
  // "platform/sound/mixer.h" is "sound/mixer.h" by now, with the slash at 5, which gives "sound".
  // "platform/sound.h" has no slash left and gives an empty string, which callers tell apart from
  // nothing.
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

bool is_platform(std::string_view room) {
  return std::find(kPlatforms.begin(), kPlatforms.end(), room) != kPlatforms.end();
}

}  // namespace

// The match is exact, so callers pass a bare folder name without a slash.
std::optional<int> layer_of(std::string_view folder) {
  for (const Layer& l : kLayers)
    if (l.folder == folder) return l.rank;
  return std::nullopt;
}

std::vector<UpwardInclude> upward_includes(const std::filesystem::path& root) {
  std::vector<UpwardInclude> found;
  for (const Layer& layer : kLayers) {
    each_include(root, root / layer.folder, [&](const std::string& file, int line, const std::string& name) {
      const std::size_t slash = name.find('/');
      // A name without a slash, such as "frame.h", gives no folder to rank.
      if (slash == std::string::npos) return;
      const std::string to = name.substr(0, slash);
      const std::optional<int> target = layer_of(to);
      // From gfx (3), engine (6) is reported and base (1) is not. A folder without a rank, such as
      // tests, passes.
      if (target && *target > layer.rank) found.push_back({file, line, std::string(layer.folder), to, name});
    });
  }
  std::sort(found.begin(), found.end(), [](const UpwardInclude& a, const UpwardInclude& b) {
    return std::tie(a.file, a.line) < std::tie(b.file, b.line);
  });
  return found;
}

std::vector<std::string> folders_without_a_layer(const std::filesystem::path& root) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory() || name.starts_with(".") || layer_of(name) ||
        std::find(kOutsideTheLayers.begin(), kOutsideTheLayers.end(), name) != kOutsideTheLayers.end())
      continue;
    // A build tree (any name) holds the compilers' probe sources, not the engine's.
    if (std::filesystem::exists(entry.path() / "CMakeCache.txt")) continue;
    // Last, because it may walk the whole folder; those settled by name or by their cache file
    // never get here.
    if (holds_sources(entry.path())) found.push_back(name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string describe(const UpwardInclude& include) {
  return include.file + ":" + std::to_string(include.line) + ": \"" + include.name + "\" points up, from " +
         include.from + "/ to " + include.to + "/";
}

std::vector<std::string> platform_room_breaches(const std::filesystem::path& root) {
  std::vector<std::pair<std::pair<std::string, int>, std::string>> found;
  const auto breach = [&](const std::string& file, int line, const std::string& name, const std::string& rule) {
    found.push_back({{file, line}, file + ":" + std::to_string(line) + ": \"" + name + "\" " + rule});
  };
  each_include(root, root / "platform", [&](const std::string& file, int line, const std::string& name) {
    const std::optional<std::string> from = platform_room(file), to = platform_room(name);
    if (!to || to->empty()) return;
    // from holds a value here, since every file of this walk starts with "platform/"; empty means
    // an interface at the root. That case goes first, so an interface including sdl/ is reported
    // once, as including from a room.
    if (from->empty())
      breach(file, line, name, "is from the room " + *to + "/, included by an interface at platform/'s root");
    else if (is_platform(*to) && *to != *from)
      breach(file, line, name,
             "is the " + *to + " platform's own, included by " +
                 (is_platform(*from) ? "the " + *from + " platform" : "the shared room " + *from + "/"));
  });
  for (const Layer& layer : kLayers) {
    if (layer.folder == "platform") continue;
    each_include(root, root / layer.folder, [&](const std::string& file, int line, const std::string& name) {
      const std::optional<std::string> to = platform_room(name);
      // Shared rooms are open to the layers above; only headless/ and sdl/ are closed, to every
      // file but kPlatformChoice.
      if (to && is_platform(*to) && file != kPlatformChoice)
        breach(file, line, name,
               "is the " + *to + " platform's own, included by " + std::string(layer.folder) + "/ (only " +
                   std::string(kPlatformChoice) + " chooses the platform)");
    });
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> described;
  for (auto& f : found) described.push_back(std::move(f.second));
  return described;
}

}  // namespace kobu::testing
