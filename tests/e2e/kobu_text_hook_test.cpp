// The text hook's WebSocket server as a browser text-hooker page meets it: connected while
// the demo plays, it receives the lines of the text log, in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/demo_game.h"
#include "tests/support/free_port.h"
#include "tests/support/websocket_client.h"

namespace kobu::testing {
namespace {

TEST(KobuTextHook, ClientsOfTheSocketGetTheLinesOfTheLogInOrder) {
  TempDir dir;
  std::filesystem::copy(KOBU_DEMO_GAME, dir / "Demo", std::filesystem::copy_options::recursive);
  dir.write("input.txt", std::string(kDemoKeys) + "10300 click left\n");
  const int port = free_port();
  KobuResult result{};
  // run_kobu returns only when the program has exited, so it runs on a thread of its own while
  // this one plays the clients. The thread writes result, which may be read only after join.
  std::thread game([&] {
    result = run_kobu("--headless -w --backend gdi --run-for 12000 --input " + dir / "input.txt" + " --cd " +
                      dir / "Demo/disc" + " --config-dir " + dir / "config" + " --appdata " + dir / "appdata" +
                      " --text-log " + dir / "text.log" + " --text-hook ws:" + std::to_string(port) + " " + dir / "Demo");
  });
  WebSocketClient first, second;
  const bool connected = first.connect(port, 20000) && second.connect(port, 20000);
  std::vector<std::string> got_first, got_second;
  // The first client is drained until next_text gives nothing, and only then the second, whose
  // lines have to wait for it meanwhile.
  if (connected) {
    while (std::optional<std::string> m = first.next_text(10000)) got_first.push_back(*m);
    while (std::optional<std::string> m = second.next_text(10000)) got_second.push_back(*m);
  }
  // Joined before any ASSERT: a failed one returns from the test, and destroying a thread still
  // joinable would terminate the whole test program.
  game.join();
  ASSERT_TRUE(connected);
  EXPECT_EQ(result.exit_code, 0) << result.output;

  std::vector<std::string> logged;
  std::istringstream log(read_file(dir / "text.log"));
  // The log puts a time and a tab before each text, the socket only the text: "2961\tミオ" is
  // compared as "ミオ".
  for (std::string line; std::getline(log, line);) logged.push_back(line.substr(line.find('\t') + 1));
  ASSERT_EQ(logged.size(), 11u);
  EXPECT_EQ(got_first, logged);
  EXPECT_EQ(got_second, logged);
}

}  // namespace
}  // namespace kobu::testing
