#pragma once
// The demo game played headless from timed input in a copy of its folder, so that its log
// and saves stay out of the build's game folder. The copy's disc folder is the game disc,
// and every run of one DemoRun shares the same settings and save folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "tests/e2e/kobu_runner.h"
#include "tests/support/temp_dir.h"

namespace kobu::testing {

// Times are those of the input file: the start-up takes the first second of them. The
// keyboard's way: a click on the title, Down to the second answer once the question is
// typed, and Enter.
inline constexpr const char* kDemoKeys =
    "2500 move 300 200\n2510 click left\n"
    "5000 key down DOWN\n5050 key up DOWN\n"
    "5500 key down RETURN\n5550 key up RETURN\n";
// The mouse's way: it points at the second answer, then clicks the first.
inline constexpr const char* kDemoMouse =
    "2500 move 300 200\n2510 click left\n"
    "5000 move 300 220\n"
    "5500 move 300 180\n5510 click left\n";

// Where a run's folders are, inside its temporary folder (UTF-8 names).
struct DemoFolders {
  std::string game = "Demo";
  std::string disc = "Demo/disc";  // --cd
  std::string config = "config";   // --config-dir
  std::string appdata = "appdata";  // --appdata
};

class DemoRun {
 public:
  explicit DemoRun(DemoFolders folders = {}) : folders_(std::move(folders)) {
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(dir_ / folders_.game).parent_path());
    fs::copy(KOBU_DEMO_GAME, dir_ / folders_.game, fs::copy_options::recursive);
    if (!fs::exists(dir_ / folders_.disc)) {
      fs::create_directories(dir_ / folders_.disc);
      fs::copy(std::string(KOBU_DEMO_GAME) + "/disc", dir_ / folders_.disc, fs::copy_options::recursive);
    }
  }

  // The window's picture after `run_for_ms` of game time with the timed `input`; `more`
  // adds options.
  std::string screenshot(const std::string& backend, int run_for_ms, const std::string& input,
                         const std::string& more = "") {
    run(backend, run_for_ms, input, " --screenshot " + dir_ / "shot.png" + more);
    return read_file(dir_ / "shot.png");
  }
  // Everything the run mixed, as a WAVE file; `more` adds options.
  std::string audio(int run_for_ms, const std::string& input, const std::string& more = "") {
    run("gdi", run_for_ms, input, " --audio-out " + dir_ / "out.wav" + more);
    return read_file(dir_ / "out.wav");
  }
  // The text log (--text-log) of a run.
  std::string text_log(int run_for_ms, const std::string& input) {
    run("gdi", run_for_ms, input, " --text-log " + dir_ / "text.log");
    return read_file(dir_ / "text.log");
  }
  // A run with more options and no output file of its own.
  void play(const std::string& backend, int run_for_ms, const std::string& input, const std::string& more) {
    run(backend, run_for_ms, input, more);
  }
  std::string save_folder() const { return dir_ / (folders_.appdata + "/Pellorin/KOBUDEMO"); }
  std::string save_file() const { return save_folder() + "/demo.sav"; }
  std::string folder(const std::string& relative) const { return dir_ / relative; }

 // A run with more options, whatever it writes and however it ends.
  KobuResult run_with(int run_for_ms, const std::string& input, const std::string& more) {
    dir_.write("input.txt", input);
    return run_kobu(command("gdi", run_for_ms) + more + " " + shell_quoted(dir_ / folders_.game));
  }

 private:
  std::string command(const std::string& backend, int run_for_ms) {
    return "--headless -w --backend " + backend + " --run-for " + std::to_string(run_for_ms) + " --input " +
           dir_ / "input.txt" + " --cd " + shell_quoted(dir_ / folders_.disc) + " --config-dir " +
           shell_quoted(dir_ / folders_.config) + " --appdata " + shell_quoted(dir_ / folders_.appdata);
  }
  void run(const std::string& backend, int run_for_ms, const std::string& input, const std::string& output) {
    std::filesystem::remove(dir_ / "shot.png");
    dir_.write("input.txt", input);
    const KobuResult r = run_kobu(command(backend, run_for_ms) + output + " " + shell_quoted(dir_ / folders_.game));
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output, "");
  }

  TempDir dir_;
  DemoFolders folders_;
};

}  // namespace kobu::testing
