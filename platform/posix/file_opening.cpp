/*
 * Opens files with open(2) and wraps the descriptor as a stdio stream, since the link, pipe and
 * file type rules need flags and checks made before a stream exists. One path translates a stdio
 * mode and accepts regular files only; the other tries random names until one is new. Both end in
 * stream_of.
 */
#include "platform/posix/file_opening.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace kobu::platform {
namespace {

struct OpenMode {
  int flags = 0;
  const char* stdio = nullptr;  // the same mode for fdopen
};

// The open(2) flags of a stdio mode; no stdio mode for one fopen would refuse.
OpenMode open_mode(const char* mode) {
  if (!mode) return {};
  bool plus = false, exclusive = false;
  // The order of the letters is free: "r+b" and "rb+" both give O_RDWR and "r+". A 'b' needs no
  // flag on POSIX.
  for (const char* c = mode + 1; *c; ++c) {
    if (*c == '+') plus = true;
    if (*c == 'x') exclusive = true;
  }
  switch (mode[0]) {
    case 'r': return {plus ? O_RDWR : O_RDONLY, plus ? "r+" : "r"};
    case 'w': return {(plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC | (exclusive ? O_EXCL : 0), plus ? "w+" : "w"};
    case 'a': return {(plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND, plus ? "a+" : "a"};
    default: return {};
  }
}

// Takes over `fd`: on failure it is closed here, with errno kept from fdopen, so callers must not
// close it again.
std::FILE* stream_of(int fd, const char* mode) {
  std::FILE* file = ::fdopen(fd, mode);
  if (!file) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return file;
}

}  // namespace

std::FILE* open_regular_file(const std::string& disk_path, const char* mode) {
  const OpenMode m = open_mode(mode);
  if (!m.stdio) {
    errno = EINVAL;
    return nullptr;
  }
  // Update modes count as writing, so "r+" refuses a symbolic link too.
  const bool writes = (m.flags & (O_WRONLY | O_RDWR)) != 0;
  // Without O_NONBLOCK a pipe would wait here for a writer (or a reader) that never comes.
  const int fd = ::open(disk_path.c_str(), m.flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (writes ? O_NOFOLLOW : 0),
                        0666);
  if (fd < 0) return nullptr;
  struct stat st;
  // Asks about the open descriptor, not the path, so the answer holds even if the name is replaced
  // meanwhile.
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  // O_NONBLOCK was wanted for the open alone; the other status flags, such as O_APPEND, are kept.
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  return stream_of(fd, m.stdio);
}

std::FILE* create_unique_file(const std::string& disk_prefix, std::string& created) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  // The array's size is 63 with its ending NUL, so the last index picked is 61, the '9'.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = disk_prefix;
    for (int i = 0; i < 6; ++i) path += kLetters[pick(random)];
    // O_EXCL with O_CREAT takes no name that exists, a link included (O_NOFOLLOW says so
    // once more).
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
      // Only a taken name is worth another try.
      if (errno == EEXIST) continue;
      return nullptr;
    }
    std::FILE* file = stream_of(fd, "w");
    if (!file) {
      // stream_of has closed the descriptor; the empty file is removed so that a failed call
      // leaves none behind.
      const int error = errno;
      ::unlink(path.c_str());
      errno = error;
      return nullptr;
    }
    created = std::move(path);
    return file;
  }
  errno = EEXIST;
  return nullptr;
}

}  // namespace kobu::platform
