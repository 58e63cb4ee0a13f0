#pragma once
// The text hooks: each finished line handed to the programs readers use beside the game
// (dictionaries, translators): on the desktop's clipboard, or as a text message to every
// client of a WebSocket server on 127.0.0.1 (the port browser text-hooker pages connect to).
#include <memory>

#include "platform/net/websocket_server.h"
#include "platform/window_system.h"
#include "services/text/text_stream.h"

namespace kobu::services::text {

// The port browser text-hooker pages connect to first.
inline constexpr int kTextHookPort = 6677;

class ClipboardHook : public TextLineSink {
 public:
  explicit ClipboardHook(platform::WindowSystem& windows) : windows_(windows) {}
  void line_read(const TextLine& line) override { windows_.set_clipboard_text(line.cp932); }

 private:
  platform::WindowSystem& windows_;
};

class SocketHook : public TextLineSink {
 public:
  explicit SocketHook(std::unique_ptr<platform::WebSocketServer> server) : server_(std::move(server)) {}
  void line_read(const TextLine& line) override { server_->send_text(line.utf8); }
  int port() const { return server_->port(); }

 private:
  std::unique_ptr<platform::WebSocketServer> server_;
};

}  // namespace kobu::services::text
