#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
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

}  // namespace

std::string resolve_engine_path(std::string_view engine_path, const std::string& base, std::size_t floor) {
  const std::vector<std::string> parts = split_engine_path(engine_path);
  const bool absolute = !engine_path.empty() && (engine_path[0] == '\\' || engine_path[0] == '/');
  std::string result = absolute ? "/" : base;
  if (absolute) floor = 0;
  bool matching = true;  // once a component is missing, nothing below it can exist
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (result.size() <= floor) continue;  // never above the drive's folder
      const auto slash = result.find_last_of('/');
      if (slash == std::string::npos) result.clear();
      else result.erase(slash == 0 ? 1 : slash);
      if (result.size() < floor) result.resize(floor);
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

PosixFileSystem::PosixFileSystem(std::string app_data_dir) {
  if (app_data_dir.empty()) {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) app_data_dir = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) app_data_dir = std::string(home) + "/.local/share";
    else app_data_dir = "/tmp";
  }
  // Made absolute now: the folder must not move when the current directory does.
  drives_.assign(DriveMap::kAppData, app_data_dir);
  char buffer[4096];
  const std::string cwd = ::getcwd(buffer, sizeof buffer) ? buffer : "/";
  // Until the program names the game's folder, the folder it was started in stands for it.
  drives_.assign(DriveMap::kInstall, cwd);
  cwd_ = DriveMap::normalised(cwd);
  cwd_drive_folder_ = cwd_;
  cwd_engine_ = std::string{DriveMap::kInstall, ':'};
}

std::string PosixFileSystem::native_path(std::string_view engine_path) {
  // A name with a NUL byte names no file: the system's calls would stop at the NUL and reach
  // another file than the one matched. The empty path every call refuses stands for it.
  if (engine_path.find('\0') != std::string_view::npos) return {};
  if (const char drive = DriveMap::drive_of(engine_path)) {
    // "C:x" is "C:\x": each drive's current directory is its folder.
    const std::optional<std::string> folder = drives_.folder(drive);
    if (!folder) return {};  // a drive without a folder holds no file
    std::string_view rest = engine_path.substr(2);
    while (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) rest.remove_prefix(1);
    return resolve_engine_path(rest, *folder, folder->size());
  }
  std::string base, drive_folder;
  {
    std::lock_guard lock(cwd_mutex_);
    base = cwd_;
    drive_folder = cwd_drive_folder_;
  }
  // "\x" starts at the root of the current directory's drive, as on the system the games
  // come from: never at the disk's root unless that is the drive (Z:).
  if (!engine_path.empty() && (engine_path[0] == '\\' || engine_path[0] == '/')) {
    while (!engine_path.empty() && (engine_path[0] == '\\' || engine_path[0] == '/')) engine_path.remove_prefix(1);
    base = drive_folder;
  }
  return resolve_engine_path(engine_path, base, drive_folder.size());
}

std::optional<std::string> PosixFileSystem::engine_path(std::string_view native) {
  return drives_.engine_path(native);
}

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
  const std::string native = native_path(engine_path);
  if (::mkdir(native.c_str(), 0777) == 0) return true;
  // The application-data drive is there from the start on the system the games come from;
  // here its folder (~/.local/share on a new account) is made when something goes into it.
  if (errno != ENOENT || DriveMap::drive_of(engine_path) != DriveMap::kAppData) return false;
  const std::optional<std::string> folder = drives_.folder(DriveMap::kAppData);
  std::error_code error;
  if (!folder || !std::filesystem::create_directories(*folder, error)) return false;
  return ::mkdir(native.c_str(), 0777) == 0;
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
    if (auto cp932 = DriveMap::engine_spelling(name)) names.push_back(std::move(*cp932));
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::string PosixFileSystem::current_directory() {
  std::lock_guard lock(cwd_mutex_);
  return cwd_engine_;
}

bool PosixFileSystem::set_current_directory(std::string_view engine_path) {
  const std::string native = native_path(engine_path);
  struct stat st;
  if (native.empty() || ::stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  const std::string normal = DriveMap::normalised(native);
  // The folder must keep a name the engine can spell, or relative names could not be told.
  std::optional<std::string> engine = drives_.engine_path(normal);
  if (!engine) return false;
  const std::optional<std::string> drive_folder = drives_.folder(DriveMap::drive_of(*engine));
  std::lock_guard lock(cwd_mutex_);
  cwd_ = normal;
  cwd_drive_folder_ = drive_folder.value_or("/");
  cwd_engine_ = std::move(*engine);
  return true;
}

std::optional<std::string> PosixFileSystem::enter_install_folder(std::string_view native_folder) {
  std::string folder(native_folder);
  if (folder.empty()) {
    char buffer[4096];
    if (!::getcwd(buffer, sizeof buffer)) return std::nullopt;
    folder = buffer;
  }
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  drives_.assign(DriveMap::kInstall, folder);
  const std::string install{DriveMap::kInstall, ':'};
  if (!set_current_directory(install)) return std::nullopt;
  return install;
}

std::optional<std::string> PosixFileSystem::executable_path() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::nullopt;
  return drives_.engine_path(std::string_view(buffer, static_cast<std::size_t>(n)));
}

std::string PosixFileSystem::app_data_folder() { return std::string{DriveMap::kAppData, ':'}; }

}  // namespace kobu::platform
