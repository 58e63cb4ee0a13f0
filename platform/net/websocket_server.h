#pragma once
// A WebSocket server on the loopback address only (127.0.0.1), sending text messages to
// every client connected. It runs on a thread of its own: sending only queues the message,
// so the game never waits for a client, and a client that stops reading misses the oldest
// messages rather than holding anything up. A client that connects is sent the messages
// kept so far first (the last kBacklog), so a page opened after the game started shows
// what was said. What clients send is read and ignored. When the server goes, it gives its
// clients up to kClosingWaitMs to take what is still queued for them.
#include <cstdint>
#include <memory>
#include <string>

namespace kobu::platform {

class WebSocketServer {
 public:
  // The messages kept for a client that is behind; older ones are dropped for it.
  static constexpr std::size_t kBacklog = 256;
  static constexpr int kClosingWaitMs = 500;

  // Listens on 127.0.0.1:`port` (0: a free port the system picks); null with `error` set
  // when it cannot.
  static std::unique_ptr<WebSocketServer> listen(int port, std::string& error);
  virtual ~WebSocketServer() = default;

  // The port it listens on.
  virtual int port() const = 0;
  // Queues `utf8` as one text message for every client connected now.
  virtual void send_text(const std::string& utf8) = 0;
  // The clients connected now.
  virtual std::size_t clients() const = 0;
};

}  // namespace kobu::platform
