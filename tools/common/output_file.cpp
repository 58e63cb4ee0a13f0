/*
 * Writes whole files, either straight to their name or through a new file beside it that is then
 * renamed into place. Each function returns an empty string on success and a message otherwise, so
 * callers pass the first problem up unchanged.
 */
#include "tools/common/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/posix/file_opening.h"

namespace kobu::tools {

std::string make_parent_folders(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  // A bare file name goes into the current folder, so there is nothing to make.
  if (folder.empty()) return {};
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // A file standing where a folder must be is "not a directory" to libstdc++ but "exists"
  // to libc++ (the web build's): the first says what is wrong, on either.
  if (error == std::errc::file_exists) error = std::make_error_code(std::errc::not_a_directory);
  if (error) return "cannot make " + folder.string() + ": " + error.message();
  return {};
}

std::string write_output_file(const std::filesystem::path& path, std::string_view bytes) {
  if (std::string problem = make_parent_folders(path); !problem.empty()) return problem;
  errno = 0;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return "cannot write " + path.string() + ": " + std::strerror(errno);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // fclose may change errno, so the reason for a failed write is kept first.
  const int saved = errno;
  // Buffered bytes may reach the system only here, so a full disk can show up at the close.
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) return "cannot write " + path.string() + ": " + std::strerror(written ? errno : saved);
  return {};
}

// Does not make folders; replace_output_file does that first. `written` is set only on success.
std::string write_file_beside(const std::filesystem::path& path, std::string_view bytes,
                              std::filesystem::path& written) {
  std::string created;
  errno = 0;
  std::FILE* out = platform::create_unique_file(path.string() + ".part-", created);
  if (!out) return "cannot write " + path.string() + ": " + std::strerror(errno);
  const bool stored = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  const int saved = errno;
  const bool closed = std::fclose(out) == 0;
  if (!stored || !closed) {
    const int error = stored ? errno : saved;
    std::error_code ignored;
    // The removal has its own error code so that the message keeps the reason for the failed
    // write.
    std::filesystem::remove(created, ignored);
    return "cannot write " + path.string() + ": " + std::strerror(error);
  }
  written = created;
  return {};
}

std::string replace_output_file(const std::filesystem::path& path, std::string_view bytes) {
  if (std::string problem = make_parent_folders(path); !problem.empty()) return problem;
  std::filesystem::path written;
  if (std::string problem = write_file_beside(path, bytes, written); !problem.empty()) return problem;
  std::error_code error;
  // Both names are in one folder, so the rename need not cross file systems.
  std::filesystem::rename(written, path, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(written, ignored);
    return "cannot write " + path.string() + ": " + error.message();
  }
  return {};
}

}  // namespace kobu::tools
