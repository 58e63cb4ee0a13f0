#include "platform/movie/movie_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

namespace kobu::platform {
namespace {

// The installed module lies beside the program's libraries (KOBU_MOVIE_MODULE_FROM_BINDIR,
// relative to the program's folder, so that an install under any prefix finds its own); a
// program run from the build tree takes the module built beside it.
std::vector<std::string> module_candidates() {
  std::vector<std::string> paths;
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string folder(self, static_cast<std::size_t>(n));
    folder.erase(folder.rfind('/') + 1);
    paths.push_back(folder + KOBU_MOVIE_MODULE_FROM_BINDIR);
  }
  paths.push_back(KOBU_MOVIE_MODULE_BUILT);
  return paths;
}

}  // namespace

std::unique_ptr<MoviePlayer> MovieModule::create_player(Clock& clock, FileSystem& files, Sound& sound,
                                                        VideoAreas& areas, bool exact, Trace& trace) {
  if (!tried_) {
    tried_ = true;
    std::string reasons;
    for (const std::string& path : module_candidates()) {
      // Never closed: the players' threads and FFmpeg's own state live as long as the process.
      void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) {
        const char* reason = dlerror();
        reasons += reasons.empty() ? "" : "; ";
        reasons += reason != nullptr ? reason : path;
        continue;
      }
      create_ = reinterpret_cast<CreatePlayer>(dlsym(handle, kEntryName));
      if (create_ != nullptr) break;
      reasons += (reasons.empty() ? "" : "; ") + path + " has no " + kEntryName;
    }
    if (create_ == nullptr) trace.write("movie", "no movie player: " + reasons);
  }
  if (create_ == nullptr) return nullptr;
  return std::unique_ptr<MoviePlayer>(create_(clock, files, sound, areas, exact));
}

}  // namespace kobu::platform
