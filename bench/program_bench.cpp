// The program as a player starts it, measured from outside: the time from exec to the first
// picture shown in the window, and the processor time the demo's animated title takes.
//
// first_frame/BACKEND runs `kobu --quit-after-first-frame` on the demo; the program prints the
// steady-clock moment its first picture was presented (the transfer, blit or swap completed)
// and exits. The figure is that moment less the moment just before the spawn.
// title_cpu/BACKEND runs the demo for a while and reads the processor time of all its threads
// from /proc over a window of wall time once the title is up: the counter cpu_percent is the
// share of one core.
//
// The desktop back ends need a display (DISPLAY, e.g. Xvfb); without one they are skipped.
// SDL's sound goes to its dummy driver. KOBU_PROGRAM=path runs that program instead of this
// build's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A configuration and save folder of its own for each run, so that no run sees another's.
struct RunFolder {
  RunFolder() {
    char pattern[] = "/tmp/kobu-program-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    path = pattern;
    // The demo writes its log and saves into its own folder: each run has a copy.
    std::error_code error;
    fs::copy(KOBU_DEMO_DIR, path + "/demo", fs::copy_options::recursive, error);
    game = path + "/demo";
  }
  ~RunFolder() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
  std::string path, game;
};

std::vector<std::string> kobu_arguments(const std::string& backend, const RunFolder& folder) {
  // KOBU_PROGRAM names another build's program (to compare two trees with one bench).
  const char* program = std::getenv("KOBU_PROGRAM");
  std::vector<std::string> args{program != nullptr ? program : KOBU_BINARY};
  if (backend == "headless")
    args.push_back("--headless");
  else
    args.insert(args.end(), {"--backend", backend});
  args.insert(args.end(), {"--config-dir", folder.path + "/c", "--appdata", folder.path + "/a", "-w"});
  return args;
}

// Starts the program with its standard output on a pipe (read end in `out`, -1 for none).
pid_t spawn(const std::vector<std::string>& args, int* out) {
  int pipe_fds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out != nullptr && pipe(pipe_fds) == 0) {
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (pipe_fds[1] >= 0) close(pipe_fds[1]);
  if (out != nullptr) *out = pipe_fds[0];
  return pid;
}

std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return text;
}

// Processor time of every thread of the process so far, in clock ticks.
long long process_ticks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name in brackets may hold spaces; the fields after it are plain.
  const std::size_t close_bracket = text.rfind(')');
  if (close_bracket == std::string::npos) return -1;
  std::istringstream fields(text.substr(close_bracket + 2));
  std::string field;
  long long utime = 0, stime = 0;
  // Fields 3 (state) to 15 (stime), counted from 1 at the process id.
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14) utime = std::atoll(field.c_str());
    if (index == 15) stime = std::atoll(field.c_str());
  }
  return utime + stime;
}

void wait_or_kill(pid_t pid, double seconds) {
  const std::int64_t deadline = steady_ns() + static_cast<std::int64_t>(seconds * 1e9);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (steady_ns() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool needs_display(benchmark::State& state, const std::string& backend) {
  if (backend == "headless" || std::getenv("DISPLAY") != nullptr) return false;
  state.SkipWithError("no display (run under xvfb-run)");
  return true;
}

void first_frame(benchmark::State& state, const std::string& backend) {
  if (needs_display(state, backend)) return;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (auto _ : state) {
    const RunFolder folder;
    std::vector<std::string> args = kobu_arguments(backend, folder);
    args.insert(args.end(), {"--quit-after-first-frame", folder.game});
    int out = -1;
    const std::int64_t start = steady_ns();
    const pid_t pid = spawn(args, &out);
    if (pid < 0) {
      state.SkipWithError("kobu could not be started");
      return;
    }
    const std::string text = read_all(out);
    int status = 0;
    waitpid(pid, &status, 0);
    long long shown = 0;
    if (std::sscanf(text.c_str(), "first frame presented at %lld ns", &shown) != 1 || shown < start) {
      state.SkipWithError("the program presented no picture");
      return;
    }
    state.SetIterationTime(static_cast<double>(shown - start) * 1e-9);
  }
}

// From `settle` seconds after exec, over `window` seconds of wall time.
void title_cpu(benchmark::State& state, const std::string& backend) {
  if (needs_display(state, backend)) return;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  constexpr double kSettle = 1.5, kWindow = 4.0;
  const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
  double percent = 0;
  for (auto _ : state) {
    const RunFolder folder;
    std::vector<std::string> args = kobu_arguments(backend, folder);
    args.insert(args.end(), {"--run-for", "6000", folder.game});
    const pid_t pid = spawn(args, nullptr);
    if (pid < 0) {
      state.SkipWithError("kobu could not be started");
      return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettle));
    const long long before = process_ticks(pid);
    const std::int64_t from = steady_ns();
    std::this_thread::sleep_for(std::chrono::duration<double>(kWindow));
    const long long after = process_ticks(pid);
    const double seconds = static_cast<double>(steady_ns() - from) * 1e-9;
    // The run ends by itself at the end of its game time (a signal would ask the game's quit
    // question); one that hangs is killed.
    wait_or_kill(pid, 10.0);
    if (before < 0 || after < 0) {
      state.SkipWithError("the program ended before the window of measurement");
      return;
    }
    percent = 100.0 * static_cast<double>(after - before) / hz / seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["cpu_percent"] = percent;
}

void register_all() {
  for (const char* backend : {"headless", "gdi", "ddraw", "d3d"}) {
    benchmark::RegisterBenchmark((std::string("first_frame/") + backend).c_str(),
                                 [b = std::string(backend)](benchmark::State& s) { first_frame(s, b); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  for (const char* backend : {"gdi", "ddraw", "d3d"}) {
    benchmark::RegisterBenchmark((std::string("title_cpu/") + backend).c_str(),
                                 [b = std::string(backend)](benchmark::State& s) { title_cpu(s, b); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
}

const int registered = (register_all(), 0);

}  // namespace
