/*
 * Serves the engine's settings, instance locks, disc drives and machine queries from ordinary
 * files and Linux calls. The constructor settles the config and disc folders first and enters both
 * in the file system's drive map, which disc_roots later extends with mounted discs. Settings pass
 * through key_file, which turns a key into a path; write_setting reads the whole key back with
 * read_settings_key, changes the value and replaces the file. Names and data are code page 932 in
 * memory and UTF-8 on disk.
 */
#include "platform/posix/posix_system_services.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/posix/posix_file_system.h"
#include "platform/posix/process_spawn.h"
#include "platform/text/text_encoding.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define KOBU_X86 1
#endif

namespace kobu::platform {
namespace fs = std::filesystem;
namespace {

// One component of a key or lock name as a file name: no separators, no dot names.
std::string safe_component(std::string_view cp932) {
  std::string name = cp932_to_utf8(cp932);
  // Replaced after the conversion: in UTF-8 these bytes are always whole characters, while in code
  // page 932 a backslash byte can be the second half of one.
  for (char& c : name)
    if (c == '/' || c == '\\') c = '_';
  if (name.empty() || name == "." || name == "..") name = "_" + name;
  return name;
}

// Owns the descriptor whose flock is the lock: closing it lets the lock go, and the file itself
// stays behind. A descriptor of -1 means no lock is held.
class LockFile final : public InstanceLock {
 public:
  LockFile(int fd, bool already_exists) : fd_(fd), already_exists_(already_exists) {}
  ~LockFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool already_exists() const override { return already_exists_; }

 private:
  int fd_;
  bool already_exists_;
};

}  // namespace

PosixSystemServices::PosixSystemServices(PosixFileSystem& files, std::string config_dir, std::string disc_folder)
    : files_(files), config_dir_(std::move(config_dir)), disc_folder_(std::move(disc_folder)) {
  if (config_dir_.empty()) {
    // A variable that is set but empty counts as unset, so the next choice is tried.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) config_dir_ = std::string(xdg) + "/kobu";
    else if (const char* home = std::getenv("HOME"); home && *home) config_dir_ = std::string(home) + "/.config/kobu";
    else config_dir_ = "/tmp/kobu-config";
  }
  std::error_code ignored;
  // Made absolute so that a later change of working directory does not move the store.
  config_dir_ = fs::absolute(config_dir_, ignored).string();
  // Normalizing keeps a trailing slash, which the loop then drops: "/mnt/a/../b/" becomes
  // "/mnt/b/" and then "/mnt/b". A lone "/" stays.
  if (!disc_folder_.empty()) disc_folder_ = fs::absolute(disc_folder_, ignored).lexically_normal().string();
  while (disc_folder_.size() > 1 && disc_folder_.back() == '/') disc_folder_.pop_back();
  files_.drives().assign(DriveMap::kSettings, config_dir_);
  files_.drives().assign(DriveMap::kDisc, disc_folder_);
}

bool PosixSystemServices::has_cpuid() {
#ifdef KOBU_X86
  return true;
#else
  return false;
#endif
}

CpuidResult PosixSystemServices::cpuid(std::uint32_t function) {
  CpuidResult r;
#ifdef KOBU_X86
  // Subleaf 0 is always asked for. On other processors the result stays as constructed, and
  // has_cpuid says false.
  __cpuid_count(function, 0, r.eax, r.ebx, r.ecx, r.edx);
#else
  (void)function;
#endif
  return r;
}

std::uint64_t PosixSystemServices::time_stamp_counter() {
#ifdef KOBU_X86
  return __rdtsc();
#else
  return 0;
#endif
}

std::string PosixSystemServices::key_file(std::string_view key) const {
  // Build the relative path component by component (the key's backslashes are
  // separators, but never the second byte of a double-byte character).
  std::string relative = "registry";
  std::string part;
  auto flush = [&] {
    // Empty parts add nothing, so leading or doubled backslashes lead to the same file. The part
    // goes back to code page 932 because the whole path is resolved in that encoding.
    if (!part.empty()) relative += "\\" + utf8_to_cp932_lossy(safe_component(part));
    part.clear();
  };
  for (std::size_t i = 0; i < key.size(); ++i) {
    const auto b = static_cast<unsigned char>(key[i]);
    // Takes both bytes at once, so the 0x5C in the pair 0x83 0x5C is not read as a separator. A
    // lead byte that ends the key is copied alone.
    if (is_cp932_lead_byte(b) && i + 1 < key.size()) {
      part += key[i];
      part += key[++i];
    } else if (b == '\\') {
      flush();
    } else {
      part += key[i];
    }
  }
  flush();
  return resolve_engine_path(relative + ".txt", config_dir_);
}

std::optional<std::vector<SettingValue>> PosixSystemServices::read_settings_key(std::string_view key) {
  std::ifstream in(key_file(key), std::ios::binary);
  // A key whose file cannot be opened gives nullopt; one whose file holds no values gives an empty
  // list.
  if (!in) return std::nullopt;
  std::vector<SettingValue> values;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    // Only the first '=' separates: "path=a=b" gives the name "path" and the data "a=b". Blanks
    // around it are kept.
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string data = line.substr(eq + 1);
    // The third field keeps the UTF-8 spelling, since the conversion to code page 932 can lose
    // characters; write_setting writes it back unchanged.
    values.push_back({utf8_to_cp932_lossy(line.substr(0, eq)), utf8_to_cp932_lossy(data), data});
  }
  return values;
}

bool PosixSystemServices::write_setting(std::string_view key, std::string_view name, std::string_view data) {
  std::vector<SettingValue> values = read_settings_key(key).value_or(std::vector<SettingValue>{});
  const std::string folded = cp932_fold_case(name);
  bool replaced = false;
  for (SettingValue& v : values) {
    // Names match without regard to case, and the spelling already in the file is kept.
    if (cp932_fold_case(v.name) == folded) {
      v.data = std::string(data);
      // With the old UTF-8 text gone, the loop below writes the new data instead.
      v.text.clear();
      replaced = true;
    }
  }
  if (!replaced) values.push_back({std::string(name), std::string(data)});

  const fs::path file = key_file(key);
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  // Written beside the real file and renamed over it, so a reader finds either the old contents or
  // the new, and a failed write leaves the old file in place.
  const fs::path temporary = file.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    // The other values stay as they were written, also those code page 932 cannot spell.
    for (const SettingValue& v : values)
      out << cp932_to_utf8(v.name) << '=' << (v.text.empty() ? cp932_to_utf8(v.data) : v.text) << '\n';
    if (!out.flush()) return false;
  }
  // The block above has closed the stream by now, so the renamed file is complete.
  fs::rename(temporary, file, error);
  return !error;
}

std::unique_ptr<InstanceLock> PosixSystemServices::create_instance_lock(std::string_view name) {
  std::error_code error;
  fs::create_directories(config_dir_, error);
  const std::string path = config_dir_ + "/" + safe_component(name) + ".lock";
  // Close-on-exec keeps a program started by shell_open from inheriting the descriptor, which
  // would hold the lock after this process has ended.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A lock file that cannot be made is no sign of another instance: the program runs.
  if (fd < 0) return std::make_unique<LockFile>(-1, false);
  // Does not wait: a lock held elsewhere fails at once and is reported as an existing instance.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return std::make_unique<LockFile>(-1, true);
  }
  return std::make_unique<LockFile>(fd, false);
}

namespace {

// Fields of /proc/mounts write blanks and backslashes as octal escapes.
std::string unescape_mount_field(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Needs three characters after the backslash: "My\040Disc" becomes "My Disc", as octal 040 is
    // 32, a blank. A backslash without three octal digits is copied as it is.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
        out += static_cast<char>(std::stoi(digits, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

}  // namespace

std::vector<std::string> PosixSystemServices::disc_roots() {
  std::vector<std::string> roots;
  std::ifstream mounts("/proc/mounts");
  std::string device, mount_point, type, rest;
  // Reading the rest of the line drops the mount options, so the next round starts at a new entry.
  while (mounts >> device >> mount_point >> type && std::getline(mounts, rest)) {
    if (type != "iso9660" && type != "udf") continue;
    // A disc keeps its drive while it stays mounted, whatever its folder is called.
    const std::optional<char> drive = files_.drives().assign_free(unescape_mount_field(mount_point),
                                                                  DriveMap::kFirstMountedDisc, DriveMap::kLastMountedDisc);
    // When no drive letter is free, the disc is left out.
    if (drive) roots.push_back(std::string{*drive, ':'});
  }
  // Comes last, so that mounted discs are tried before the user's folder.
  if (std::string root = configured_disc_root(); !root.empty()) roots.push_back(root);
  return roots;
}

std::string PosixSystemServices::configured_disc_root() const {
  return disc_folder_.empty() ? std::string() : std::string{DriveMap::kDisc, ':'};
}

std::int64_t PosixSystemServices::physical_memory_bytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 for a value it cannot tell; the answer is then 0.
  if (pages <= 0 || page_size <= 0) return 0;
  // Widened before multiplying, since 1048576 pages of 4096 bytes make 4294967296, too much for a
  // 32-bit long.
  return static_cast<std::int64_t>(pages) * page_size;
}

bool PosixSystemServices::is_remote_path(std::string_view engine_path) {
  // A path that starts with two backslashes names a network share, whatever the file system says.
  if (engine_path.size() >= 2 && engine_path[0] == '\\' && engine_path[1] == '\\') return true;
  struct statfs fs_info;
  // A path that cannot be queried, such as one that does not exist, counts as local.
  if (::statfs(files_.native_path(engine_path).c_str(), &fs_info) != 0) return false;
  // Cut to 32 unsigned bits because f_type may be signed: 0xFF534D42 could otherwise arrive as a
  // negative number and miss its case.
  switch (static_cast<std::uint32_t>(fs_info.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x564C:      // NCP
    case 0x5346414F:  // AFS
    case 0x73757245:  // Coda
      return true;
    default:
      return false;
  }
}

bool PosixSystemServices::shell_open(const std::string& target, const std::vector<std::string>& arguments) {
  return spawn_detached(shell_open_command(target, arguments));
}

}  // namespace kobu::platform
