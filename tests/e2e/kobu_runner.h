#pragma once
// Runs the kobu program as a player or a CI job would, and gives its exit code and output.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace kobu::testing {

struct KobuResult {
  int exit_code;
  std::string output;  // standard output and standard error
};

// Runs a shell command line and gives its exit code and what it wrote to standard output.
inline KobuResult run_command(const std::string& command) {
  KobuResult result{-1, {}};
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A word of a shell command line, whatever bytes it holds (blanks, non-ASCII names).
inline std::string shell_quoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline KobuResult run_kobu(const std::string& arguments) {
  return run_command(std::string(KOBU_BINARY) + " " + arguments + " 2>&1");
}

}  // namespace kobu::testing
