#include "platform/posix/process_spawn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kobu::platform {
namespace {

bool is_program_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The file exec is to run: a name with a slash as it is, a bare name from PATH.
std::string find_program(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    const std::string candidate = folder + "/" + name;
    if (is_program_file(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

void write_error(int fd, int error) {
  // Best effort: the parent reads no bytes as success, any bytes as failure.
  [[maybe_unused]] const ssize_t n = ::write(fd, &error, sizeof error);
}

}  // namespace

std::vector<std::string> shell_open_command(const std::string& target, const std::vector<std::string>& arguments) {
  if (is_program_file(target)) {
    // The file just checked, by a path exec takes as it is: a bare name would be looked
    // up in PATH and start another program of that name.
    std::vector<std::string> argv{target.find('/') == std::string::npos ? "./" + target : target};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
  }
  return {"xdg-open", target};
}

bool spawn_detached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return false;
  // Everything the children use is made before forking: between fork and exec only
  // async-signal-safe calls are allowed, and other threads may hold the allocator's locks.
  const std::string program = find_program(argv[0]);
  if (program.empty()) return false;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The program's start is told through a pipe that closes on exec: end of file means it
  // runs, an error number means it could not.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    // The middle process starts the program and ends at once, so the program is handed to
    // init and never waits as our zombie.
    const pid_t grandchild = ::fork();
    if (grandchild < 0) {
      write_error(report[1], errno);
      ::_exit(1);
    }
    if (grandchild == 0) {
      ::setsid();
      ::execv(program.c_str(), args.data());
      write_error(report[1], errno);
      ::_exit(127);
    }
    ::_exit(0);
  }
  ::close(report[1]);
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t n;
  do n = ::read(report[0], &error, sizeof error);
  while (n < 0 && errno == EINTR);
  ::close(report[0]);
  return n == 0;
}

}  // namespace kobu::platform
