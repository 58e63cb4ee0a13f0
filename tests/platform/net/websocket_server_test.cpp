#include "platform/net/websocket_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/websocket_client.h"

namespace kobu::platform {
namespace {

using kobu::testing::WebSocketClient;

std::unique_ptr<WebSocketServer> listening() {
  std::string error;
  std::unique_ptr<WebSocketServer> server = WebSocketServer::listen(0, error);
  EXPECT_TRUE(server) << error;
  return server;
}

void wait_for_clients(const WebSocketServer& server, std::size_t n) {
  for (int i = 0; i < 1000 && server.clients() != n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(server.clients(), n);
}

// The local addresses of the listening TCP sockets on `port`, as /proc/net/tcp and tcp6 spell them.
std::vector<std::string> listening_addresses(int port) {
  char port_hex[8];
  std::snprintf(port_hex, sizeof port_hex, "%04X", port);
  std::vector<std::string> found;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      if (state == "0A" && local.ends_with(std::string(":") + port_hex)) found.push_back(local);
    }
  }
  return found;
}

TEST(WebSocketServer, ListensOnTheLoopbackAddressOnly) {
  const auto server = listening();
  ASSERT_TRUE(server);
  char expected[32];
  std::snprintf(expected, sizeof expected, "0100007F:%04X", server->port());
  EXPECT_EQ(listening_addresses(server->port()), std::vector<std::string>{expected});
}

TEST(WebSocketServer, EveryClientGetsEveryMessageInOrderAndALateOneWhatWasKept) {
  const auto server = listening();
  ASSERT_TRUE(server);
  WebSocketClient first, second;
  ASSERT_TRUE(first.connect(server->port()));
  ASSERT_TRUE(second.connect(server->port()));
  wait_for_clients(*server, 2);
  for (const char* m : {"星降る丘", "「今夜は星がよく見えるね。」", "― おしまい ―"}) server->send_text(m);
  for (WebSocketClient* c : {&first, &second}) {
    EXPECT_EQ(c->next_text(), "星降る丘");
    EXPECT_EQ(c->next_text(), "「今夜は星がよく見えるね。」");
    EXPECT_EQ(c->next_text(), "― おしまい ―");
  }
  WebSocketClient late;
  ASSERT_TRUE(late.connect(server->port()));
  EXPECT_EQ(late.next_text(), "星降る丘");
  EXPECT_EQ(late.next_text(), "「今夜は星がよく見えるね。」");
  EXPECT_EQ(late.next_text(), "― おしまい ―");
  EXPECT_EQ(late.next_text(100), std::nullopt);
}

// A client that connected and never reads fills its socket; the sender goes on, the other
// client still gets the newest messages in order, and the stalled one misses the oldest.
TEST(WebSocketServer, AClientThatStopsReadingHoldsNothingUp) {
  const auto server = listening();
  ASSERT_TRUE(server);
  WebSocketClient stalled, reader;
  ASSERT_TRUE(stalled.connect(server->port()));
  ASSERT_TRUE(reader.connect(server->port()));
  wait_for_clients(*server, 2);
  const std::string padding(4000, 'x');
  constexpr int kMessages = 3000;  // 12 MB, far more than a socket holds
  int last = -1;
  for (int i = 0; i < kMessages; ++i) {
    server->send_text(std::to_string(i) + padding);
    // The reader keeps up now and then; what it gets only ever moves forward.
    if (i % 100 == 99)
      while (std::optional<std::string> m = reader.next_text(20)) {
        const int n = std::stoi(*m);
        ASSERT_GT(n, last);
        last = n;
      }
  }
  while (std::optional<std::string> m = reader.next_text(500)) last = std::stoi(*m);
  EXPECT_EQ(last, kMessages - 1);
  // Read at last, the stalled client gets what its socket held, then the newest messages
  // the server kept: in order, to the last one, with the ones between gone.
  std::vector<int> got;
  while (std::optional<std::string> m = stalled.next_text(500)) got.push_back(std::stoi(*m));
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), 0);
  EXPECT_EQ(got.back(), kMessages - 1);
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
  EXPECT_LT(got.size(), static_cast<std::size_t>(kMessages));
}

TEST(WebSocketServer, APortInUseIsRefusedWithTheAddress) {
  const auto server = listening();
  ASSERT_TRUE(server);
  std::string error;
  EXPECT_EQ(WebSocketServer::listen(server->port(), error), nullptr);
  EXPECT_EQ(error, "cannot listen on 127.0.0.1:" + std::to_string(server->port()));
}

}  // namespace
}  // namespace kobu::platform
