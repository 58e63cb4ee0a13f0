/*
 * Keeps one disk folder per drive letter and turns disk paths into engine paths through that
 * table. Folders given by assign and assign_free are stored normalised, and engine_path normalises
 * its argument the same way, so holding a path is a plain comparison of bytes. The longest
 * matching folder gives the drive, and engine_spelling encodes what is left. One mutex guards the
 * table; normalising and encoding happen outside it.
 */
#include "platform/posix/drive_map.h"

#include <unistd.h>

#include <vector>

#include "platform/text/text_encoding.h"

namespace kobu::platform {
namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The rest of `native` below `folder` ("" for the folder itself, "a/b" below it); nullopt
// when the folder does not hold the path. Both are normalised.
std::optional<std::string_view> below(std::string_view native, const std::string& folder) {
  // The root is the one normalised folder that ends in a slash, so the separator test below would
  // fail for it.
  if (folder == "/") return native.substr(1);
  if (native.size() < folder.size() || native.compare(0, folder.size(), folder) != 0) return std::nullopt;
  if (native.size() == folder.size()) return std::string_view();
  // Keeps "/data/games" out of "/data/game": the first 10 bytes agree, but byte 10 is 's', not a
  // slash.
  if (native[folder.size()] != '/') return std::nullopt;
  return native.substr(folder.size() + 1);
}

}  // namespace

DriveMap::DriveMap() { folders_[index(kDiskRoot)].push_back('/'); }

// Needs a letter: 'c' and 'C' both give 2, anything else an index outside folders_.
std::size_t DriveMap::index(char drive) { return static_cast<std::size_t>(upper(drive) - 'A'); }

char DriveMap::drive_of(std::string_view engine_path) {
  if (engine_path.size() < 2 || engine_path[1] != ':' || !is_letter(engine_path[0])) return 0;
  return upper(engine_path[0]);
}

std::string DriveMap::normalised(std::string_view folder) {
  std::string path(folder);
  if (path.empty() || path[0] != '/') {
    char buffer[4096];
    const std::string cwd = ::getcwd(buffer, sizeof buffer) ? buffer : "/";
    path = cwd + "/" + path;
  }
  // These are views into `path`, which must stay unchanged until the result is built.
  std::vector<std::string_view> parts;
  std::string_view rest = path;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Works on the text alone; ".." at the root is dropped, so "/../a" gives "/a".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string result;
  for (const std::string_view part : parts) {
    result += '/';
    result += part;
  }
  return result.empty() ? "/" : result;
}

void DriveMap::assign(char drive, std::string_view folder) {
  if (!is_letter(drive)) return;
  // An empty folder must bypass normalised, which would turn it into the current directory instead
  // of clearing the drive.
  std::string normal = folder.empty() ? std::string() : normalised(folder);
  std::lock_guard lock(mutex_);
  folders_[index(drive)] = std::move(normal);
}

std::optional<char> DriveMap::assign_free(std::string_view folder, char first, char last) {
  const std::string normal = normalised(folder);
  std::lock_guard lock(mutex_);
  // All letters are searched before a free one is taken, so a folder keeps its drive even if an
  // earlier letter has become free.
  for (char d = first; d <= last; ++d)
    if (folders_[index(d)] == normal) return d;
  for (char d = first; d <= last; ++d) {
    if (folders_[index(d)].empty()) {
      folders_[index(d)] = normal;
      return d;
    }
  }
  return std::nullopt;
}

std::optional<std::string> DriveMap::folder(char drive) const {
  if (!is_letter(drive)) return std::nullopt;
  std::lock_guard lock(mutex_);
  const std::string& f = folders_[index(drive)];
  if (f.empty()) return std::nullopt;
  return f;
}

std::optional<std::string> DriveMap::engine_path(std::string_view native) const {
  if (native.empty() || native[0] != '/') return std::nullopt;
  const std::string normal = normalised(native);
  char best = 0;
  std::string_view rest;
  std::size_t best_length = 0;
  {
    std::lock_guard lock(mutex_);
    // The deepest folder wins; between equal folders, the first drive in letter order.
    for (std::size_t i = 0; i < folders_.size(); ++i) {
      const std::string& f = folders_[i];
      // With U: at "/home/a/data" (12 bytes) and Z: at "/", a file under the former matches U:
      // first, and Z: is then skipped as shorter.
      if (f.empty() || (best != 0 && f.size() <= best_length)) continue;
      if (const auto r = below(normal, f)) {
        best = static_cast<char>('A' + i);
        best_length = f.size();
        // Points into `normal`, not into the table, so it stays valid after the lock is released.
        rest = *r;
      }
    }
  }
  if (best == 0) return std::nullopt;
  std::optional<std::string> cp932 = engine_spelling(rest);
  if (!cp932) return std::nullopt;
  std::string engine{best, ':'};
  if (!cp932->empty()) {
    engine += '\\';
    engine += *cp932;
  }
  return engine;
}

std::optional<std::string> DriveMap::engine_spelling(std::string_view native) {
  // A backslash in a disk name, or the yen sign that code page 932 writes as one, would be
  // read back as a separator: such a name has no spelling of its own.
  if (native.find('\\') != std::string_view::npos || native.find("\xC2\xA5") != std::string_view::npos)
    return std::nullopt;
  std::optional<std::string> cp932 = utf8_to_cp932(native);
  if (!cp932) return std::nullopt;
  // Safe byte by byte, since no second byte of a code page 932 character is a slash.
  for (char& c : *cp932)
    if (c == '/') c = '\\';
  return cp932;
}

}  // namespace kobu::platform
