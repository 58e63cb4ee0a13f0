#pragma once
// Runs the kobu program as a player or a CI job would, and gives its exit code and output.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace kobu::testing {

struct KobuResult {
  int exit_code;
  std::string output;  // standard output and standard error
};

#ifdef __EMSCRIPTEN__
// WebAssembly cannot start a process, node can: the shell runs the command with its
// standard output in a file, node waiting for it on this thread (a worker, never the page's).
inline KobuResult run_command(const std::string& command) {
  KobuResult result{-1, {}};
  char output_path[] = "/tmp/kobu-run-XXXXXX";
  const int fd = mkstemp(output_path);
  if (fd < 0) return result;
  close(fd);
  result.exit_code = EM_ASM_INT(
      {
        const fs = require('fs');
        const out = fs.openSync(UTF8ToString($1), 'w');
        const run = require('child_process').spawnSync('/bin/sh', [ '-c', UTF8ToString($0) ], {stdio : [ 'ignore', out, 'inherit' ]});
        fs.closeSync(out);
        return run.status === null ? -1 : run.status;
      },
      command.c_str(), output_path);
  if (std::FILE* output = std::fopen(output_path, "rb")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, output)) result.output.append(buffer, n);
    std::fclose(output);
  }
  std::remove(output_path);
  return result;
}
#else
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
#endif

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
