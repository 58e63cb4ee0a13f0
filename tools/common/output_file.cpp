/*
 * Writes a whole byte string to a file after creating its missing parent folders, reporting
 * problems as text instead of throwing its own errors.
 */
#include "tools/common/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kobu::tools {

std::string make_parent_folders(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  // A bare file name has no folder part, so there is nothing to create.
  if (folder.empty()) return {};
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return "cannot make " + folder.string() + ": " + error.message();
  return {};
}

std::string write_output_file(const std::filesystem::path& path, std::string_view bytes) {
  if (std::string problem = make_parent_folders(path); !problem.empty()) return problem;
  errno = 0;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return "cannot write " + path.string() + ": " + std::strerror(errno);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Saved before fclose, which may change errno; the message uses this value if the write failed
  // and the later one if only closing did.
  const int saved = errno;
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) return "cannot write " + path.string() + ": " + std::strerror(written ? errno : saved);
  return {};
}

}  // namespace kobu::tools
