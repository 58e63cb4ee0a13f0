#include "tests/layers/include_layers.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <regex>
#include <tuple>

namespace kobu::testing {
namespace {

// platform < base < vm, data < gfx < screen < audio < engine < host
struct Layer {
  std::string_view folder;
  int rank;
};
constexpr std::array<Layer, 9> kLayers = {{{"platform", 0},
                                           {"base", 1},
                                           {"vm", 2},
                                           {"data", 2},
                                           {"gfx", 3},
                                           {"screen", 4},
                                           {"audio", 5},
                                           {"engine", 6},
                                           {"host", 7}}};

constexpr std::array<std::string_view, 6> kOutsideTheLayers = {"tools", "tests", "bench", "examples", "packaging", "build"};

bool is_source(const std::filesystem::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".cpp" || ext == ".c" || ext == ".hpp";
}

bool holds_sources(const std::filesystem::path& folder) {
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && is_source(it->path())) return true;
  return false;
}

}  // namespace

std::optional<int> layer_of(std::string_view folder) {
  for (const Layer& l : kLayers)
    if (l.folder == folder) return l.rank;
  return std::nullopt;
}

std::vector<UpwardInclude> upward_includes(const std::filesystem::path& root) {
  const std::regex kInclude(R"re(^\s*#\s*include\s*"(([A-Za-z0-9_]+)/[^"]*)")re");
  std::vector<UpwardInclude> found;
  for (const Layer& layer : kLayers) {
    const std::filesystem::path folder = root / layer.folder;
    if (!std::filesystem::is_directory(folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file() || !is_source(entry.path())) continue;
      const std::filesystem::path& file = entry.path();
      std::ifstream in(file);
      std::string text;
      for (int line = 1; std::getline(in, text); ++line) {
        std::smatch m;
        if (!std::regex_search(text, m, kInclude)) continue;
        const std::optional<int> target = layer_of(m[2].str());
        if (target && *target > layer.rank)
          found.push_back({std::filesystem::relative(file, root).generic_string(), line, std::string(layer.folder),
                           m[2].str(), m[1].str()});
      }
    }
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
    if (holds_sources(entry.path())) found.push_back(name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string describe(const UpwardInclude& include) {
  return include.file + ":" + std::to_string(include.line) + ": \"" + include.name + "\" points up, from " +
         include.from + "/ to " + include.to + "/";
}

}  // namespace kobu::testing
