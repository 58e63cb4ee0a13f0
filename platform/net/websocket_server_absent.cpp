// The WebSocket server of a build without libwebsockets (the web page's): a page cannot
// listen on a port, so the text hook's server never starts and says why.
#include "platform/net/websocket_server.h"

namespace kobu::platform {

std::unique_ptr<WebSocketServer> WebSocketServer::listen(int, std::string& error) {
  error = "a web page cannot listen for WebSocket clients";
  return nullptr;
}

}  // namespace kobu::platform
