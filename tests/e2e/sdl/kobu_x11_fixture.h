#pragma once
// The kobu program on an X server (Xvfb) for a test: started on a game folder of the test's
// own, its windows waited for, its output kept; played with real X input from xdotool.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/window/png_writer.h"
#include "tests/e2e/sdl/x11_session.h"
#include "tests/support/temp_dir.h"

namespace kobu::testing {

// A picture as the bytes of the PNG file the program's own writer makes of it.
inline std::string png_of(const ScreenPicture& picture, const TempDir& dir) {
  const std::string path = dir / "picture.png";
  if (!platform::write_png_rgb(path, picture.width, picture.height, picture.pixels.data(), picture.width)) return {};
  return read_file(path);
}

inline bool shell(const std::string& command) { return std::system(command.c_str()) == 0; }

class KobuOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only ctest's run under xvfb-run sets this: the test must never play on a real desktop.
    if (std::getenv("KOBU_TEST_XVFB") == nullptr)
      GTEST_SKIP() << "runs under ctest's xvfb-run only (xvfb-run was not found when the build was set up, or the "
                      "test was started by hand)";
    if (!shell("command -v xdotool >/dev/null")) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_TRUE(x_.connected()) << "no X server at DISPLAY=" << (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
  }

  void TearDown() override {
    // KOBU_TEST_STACKS=1: a failed test shows where the program's threads were.
    if (kobu_ > 0 && HasFailure() && std::getenv("KOBU_TEST_STACKS") != nullptr)
      shell("gdb -p " + std::to_string(kobu_) + " -batch -ex 'thread apply all bt' >&2 2>/dev/null");
    if (kobu_ > 0) {
      kill(kobu_, SIGKILL);
      waitpid(kobu_, nullptr, 0);
    }
  }

  // Starts kobu on the game folder with `options`, its output going to a file; `environment`
  // (NAME=value words) is added to its environment.
  void start_kobu(const std::string& game, const std::string& options = "--backend gdi --scale 1",
                  const std::string& environment = "") {
    const std::string command = "env " + environment + " " + std::string(KOBU_BINARY) + " " + options +
                                " --config-dir " + dir_ / "config" +
                                " --appdata " + dir_ / "appdata" + " " + game + " >" + dir_ / "output.txt" + " 2>&1";
    kobu_ = fork();
    if (kobu_ == 0) {
      execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(kobu_, 0);
  }

  // Polls until `done` holds; false when the test's time is up first. The machine may be
  // busy, so every wait may take long, but the whole test stays within one budget.
  bool wait_until(const std::function<bool()>& done) {
    while (std::chrono::steady_clock::now() < deadline_) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
  }

  std::optional<XWindow> wait_for_window(const std::string& title) {
    std::optional<XWindow> window;
    wait_until([&] { return (window = x_.find_window(title)).has_value(); });
    return window;
  }

  bool wait_for_title(XWindow window, const std::string& title) {
    return wait_until([&] { return x_.title(window) == title; });
  }

  // kobu's exit status once it has ended; nullopt when it is still running at the deadline.
  std::optional<int> wait_for_exit() {
    int status = 0;
    const bool ended = wait_until([&] { return waitpid(kobu_, &status, WNOHANG) == kobu_; });
    if (!ended) return std::nullopt;
    kobu_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string output() const { return read_file(dir_ / "output.txt"); }

  // Closes through the quit question (captioned with the game's name, which may be the
  // window's title too), answered with Enter.
  void close_normally(XWindow window) {
    x_.request_close(window);
    std::optional<XWindow> box;
    wait_until([&] { return (box = x_.find_window("tarnwick", window)).has_value(); });
    ASSERT_TRUE(box) << "no quit question\n" << output();
    ASSERT_TRUE(shell("timeout 10 xdotool windowfocus --sync " + std::to_string(*box) + " key Return"));
    const std::optional<int> exit_code = wait_for_exit();
    ASSERT_TRUE(exit_code) << "kobu did not end after OK";
    EXPECT_EQ(*exit_code, 0) << output();
  }

  // Starts the game that echoes its input and waits for its window.
  XWindow start_echo_game() {
    dir_.write("Game/save/.keep", "");
    dir_.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/echo_input.o"));
    start_kobu(dir_ / "Game");
    const std::optional<XWindow> window = wait_for_window("echo ready");
    EXPECT_TRUE(window) << "the game window did not appear\n" << output();
    return window.value_or(0);
  }

  TempDir dir_;
  X11Session x_;
  pid_t kobu_ = 0;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(30);
};

}  // namespace kobu::testing
