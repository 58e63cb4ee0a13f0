#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/posix/file_opening.h"
#include "platform/text/text_encoding.h"

namespace kobu::platform {
namespace {

// Splits an engine path at '\' and '/'. A backslash byte that is the second byte of a
// double-byte character belongs to that character, not to the path.
std::vector<std::string> split_engine_path(std::string_view path) {
  std::vector<std::string> parts;
  std::string current;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto b = static_cast<unsigned char>(path[i]);
    if (is_cp932_lead_byte(b) && i + 1 < path.size()) {
      current += path[i];
      current += path[++i];
      continue;
    }
    if (b == '\\' || b == '/') {
      parts.push_back(std::move(current));
      current.clear();
      continue;
    }
    current += path[i];
  }
  parts.push_back(std::move(current));
  return parts;
}

bool exists(const std::string& native) {
  struct stat st;
  return ::lstat(native.c_str(), &st) == 0;
}

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The entry of `folder` whose CP932 name equals `wanted_folded` without regard to letter
// case; the smallest such name in byte order when several differ only in case.
std::string find_folded(const std::string& folder, const std::string& wanted_folded) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::string best;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const auto cp932 = utf8_to_cp932(name);
    if (!cp932 || cp932_fold_case(*cp932) != wanted_folded) continue;
    if (best.empty() || name < best) best = name;
  }
  ::closedir(dir);
  return best;
}

std::string disk_path_to_engine(std::string_view native) {
  auto cp932 = utf8_to_cp932(native);
  if (!cp932) return {};
  std::replace(cp932->begin(), cp932->end(), '/', '\\');
  return *cp932;
}

}  // namespace

std::string resolve_engine_path(std::string_view engine_path, const std::string& base) {
  const std::vector<std::string> parts = split_engine_path(engine_path);
  const bool absolute = !engine_path.empty() && (engine_path[0] == '\\' || engine_path[0] == '/');
  std::string result = absolute ? "/" : base;
  bool matching = true;  // once a component is missing, nothing below it can exist
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      const auto slash = result.find_last_of('/');
      if (slash == std::string::npos) result.clear();
      else result.erase(slash == 0 ? 1 : slash);
      continue;
    }
    const std::string name = cp932_to_utf8(part);
    std::string candidate = join(result, name);
    if (matching && !exists(candidate)) {
      const std::string found = find_folded(result, cp932_fold_case(part));
      if (!found.empty()) candidate = join(result, found);
      else matching = false;
    }
    result = std::move(candidate);
  }
  if (result.empty()) result = ".";
  return result;
}

PosixFileSystem::PosixFileSystem(std::string app_data_dir) : app_data_dir_(std::move(app_data_dir)) {
  if (app_data_dir_.empty()) {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) app_data_dir_ = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) app_data_dir_ = std::string(home) + "/.local/share";
    else app_data_dir_ = "/tmp";
  }
  char buffer[4096];
  cwd_ = ::getcwd(buffer, sizeof buffer) ? buffer : "/";
  // The folder must not move when the current directory does.
  if (app_data_dir_[0] != '/') app_data_dir_ = join(cwd_, app_data_dir_);
}

std::string PosixFileSystem::native_path(std::string_view engine_path) {
  // A name with a NUL byte names no file: the system's calls would stop at the NUL and reach
  // another file than the one matched. The empty path every call refuses stands for it.
  if (engine_path.find('\0') != std::string_view::npos) return {};
  std::string base;
  {
    std::lock_guard lock(cwd_mutex_);
    base = cwd_;
  }
  return resolve_engine_path(engine_path, base);
}

std::string PosixFileSystem::engine_path(std::string_view native) { return disk_path_to_engine(native); }

std::uint32_t PosixFileSystem::file_attributes(std::string_view engine_path) {
  struct stat st;
  const std::string native = native_path(engine_path);
  if (::stat(native.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
  std::uint32_t attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  // access() lets the superuser write everything, so the owner's bit is asked as well:
  // a file made read-only (chmod 444, a-w, u-w) stays protected whoever runs the game.
  if ((st.st_mode & S_IWUSR) == 0 || ::access(native.c_str(), W_OK) != 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

std::FILE* PosixFileSystem::open_file(std::string_view engine_path, const char* mode) {
  return open_regular_file(native_path(engine_path), mode);
}

std::FILE* PosixFileSystem::create_unique_file(std::string_view engine_prefix, std::string& created) {
  // A name with a NUL names no file (native_path gives the empty path for it).
  const std::string native_prefix = native_path(engine_prefix);
  if (native_prefix.empty()) return nullptr;
  std::string native;
  std::FILE* file = platform::create_unique_file(native_prefix, native);
  if (!file) return nullptr;
  // Only letters and digits were added, so the engine path is the prefix with them.
  created = std::string(engine_prefix) + native.substr(native_prefix.size());
  return file;
}

bool PosixFileSystem::create_directory(std::string_view engine_path) {
  return ::mkdir(native_path(engine_path).c_str(), 0777) == 0;
}

bool PosixFileSystem::remove_file(std::string_view engine_path) {
  return ::unlink(native_path(engine_path).c_str()) == 0;
}

bool PosixFileSystem::rename_file(std::string_view from, std::string_view to) {
  return ::rename(native_path(from).c_str(), native_path(to).c_str()) == 0;
}

bool PosixFileSystem::sync_file(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
  const int fd = ::fileno(file);
  if (fd < 0) return false;
  int result;
  do result = ::fsync(fd);
  while (result != 0 && errno == EINTR);
  return result == 0;
}

bool PosixFileSystem::sync_directory(std::string_view engine_path) {
  const int fd = ::open(native_path(engine_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int result;
  do result = ::fsync(fd);
  while (result != 0 && errno == EINTR);
  ::close(fd);
  return result == 0;
}

std::optional<LocalTime> PosixFileSystem::last_write_time(std::string_view engine_path) {
  struct stat st;
  if (::stat(native_path(engine_path).c_str(), &st) != 0) return std::nullopt;
  std::tm tm{};
  if (!::localtime_r(&st.st_mtim.tv_sec, &tm)) return std::nullopt;
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                   static_cast<int>(st.st_mtim.tv_nsec / 1'000'000)};
}

std::vector<std::string> PosixFileSystem::list_directory(std::string_view engine_path) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(native_path(engine_path).c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (auto cp932 = utf8_to_cp932(name)) names.push_back(std::move(*cp932));
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::string PosixFileSystem::current_directory() {
  std::lock_guard lock(cwd_mutex_);
  return disk_path_to_engine(cwd_);
}

bool PosixFileSystem::set_current_directory(std::string_view engine_path) {
  const std::string native = native_path(engine_path);
  struct stat st;
  if (::stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  char* real = ::realpath(native.c_str(), nullptr);
  std::lock_guard lock(cwd_mutex_);
  cwd_ = real ? real : native;
  std::free(real);
  return true;
}

std::string PosixFileSystem::executable_path() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return disk_path_to_engine(std::string_view(buffer, static_cast<std::size_t>(n)));
}

std::string PosixFileSystem::app_data_folder() { return disk_path_to_engine(app_data_dir_); }

}  // namespace kobu::platform
