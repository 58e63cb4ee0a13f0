/*
 * Finds an entry point in a shared object by trying the path beside the running program first and
 * the built one second, collecting a reason for each failure.
 */
#include "platform/posix/program_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace kobu::platform {
namespace {

std::vector<std::string> module_candidates(const ModulePlace& place) {
  std::vector<std::string> paths;
  char self[PATH_MAX];
  // readlink adds no terminating zero, so the string is made from the returned length.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string folder(self, static_cast<std::size_t>(n));
    // Keeps the last slash: "/opt/bin/kobu" becomes "/opt/bin/".
    folder.erase(folder.rfind('/') + 1);
    paths.push_back(folder + place.from_program_folder);
  }
  paths.push_back(place.built);
  return paths;
}

void add_reason(std::string& reasons, const std::string& reason) {
  reasons += reasons.empty() ? "" : "; ";
  reasons += reason;
}

}  // namespace

void* find_module_entry(const ModulePlace& place, const char* entry, std::string& reasons) {
  for (const std::string& path : module_candidates(place)) {
    // RTLD_NOW makes a missing symbol fail here, with a reason, instead of at a later call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* reason = dlerror();
      add_reason(reasons, reason != nullptr ? reason : path);
      continue;
    }
    if (void* found = dlsym(handle, entry)) return found;
    add_reason(reasons, path + " has no " + entry);
  }
  return nullptr;
}

}  // namespace kobu::platform
