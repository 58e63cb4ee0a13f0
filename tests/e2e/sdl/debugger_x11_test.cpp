// The debugger on a desktop: while the game is stopped its window still answers (it is
// drawn again when shown again) and what is typed meanwhile never reaches the game.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/sdl/kobu_x11_fixture.h"
#include "tests/support/dap_client.h"

namespace kobu::testing {
namespace {

using nlohmann::json;

TEST_F(KobuOnX11, StoppedInTheDebuggerTheWindowRepaintsAndKeepsItsInputFromTheGame) {
  dir_.write("Game/save/.keep", "");
  dir_.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/echo_input.o"));
  DapClient client(KOBU_BINARY, {"--dap"}, dir_ / "output.txt");
  client.call("initialize");
  // A limit of game time, so that the game ends even when the test stops half-way.
  client.request("launch", {{"game", dir_ / "Game"},
                            {"args", {"--backend", "gdi", "--scale", "1", "--run-for", "30000", "--config-dir",
                                      dir_ / "config", "--appdata", dir_ / "appdata"}}});
  ASSERT_TRUE(client.event("initialized"));
  client.call("configurationDone");
  const std::optional<XWindow> found = wait_for_window("echo ready");
  ASSERT_TRUE(found) << "the game window did not appear\n" << output();
  const std::string id = std::to_string(*found);
  ScreenPicture before = x_.grab(*found);
  ASSERT_TRUE(wait_until([&] {
    const ScreenPicture again = x_.grab(*found);
    const bool same = again == before;
    before = again;
    return same && !before.pixels.empty();
  }));

  client.call("pause", {{"threadId", 1}});
  ASSERT_TRUE(client.event("stopped"));
  // Hidden and shown again, the window is drawn again although the game stands.
  ASSERT_TRUE(shell("timeout 10 xdotool windowunmap --sync " + id + " windowmap --sync " + id));
  EXPECT_TRUE(wait_until([&] { return x_.grab(*found) == before; })) << output();
  // Shift+A typed while stopped: had it reached the game, its character would be the
  // first the game reads once A is held.
  ASSERT_TRUE(shell("timeout 10 xdotool windowfocus --sync " + id + " keydown shift+a"));
  EXPECT_EQ(client.call("threads")["threads"].size(), 1u);  // a request answered meanwhile
  client.call("continue", {{"threadId", 1}});
  ASSERT_TRUE(shell("timeout 10 xdotool keyup shift+a keydown a"));
  EXPECT_TRUE(wait_for_title(*found, "echo key A char 97")) << x_.title(*found) << "\n" << output();
  shell("timeout 10 xdotool keyup a");

  client.response(client.request("disconnect"));
  EXPECT_EQ(client.wait_exit(), 0) << output();
}

}  // namespace
}  // namespace kobu::testing
