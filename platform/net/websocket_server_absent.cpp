// The text hook's server in a build without libwebsockets (the web build): a program in a
// browser or under node cannot listen for connections, so the server never starts and the
// caller reports why, as it does when the port is taken.
#include "platform/net/websocket_server.h"

namespace kobu::platform {

std::unique_ptr<WebSocketServer> WebSocketServer::listen(int, std::string& error) {
  error = "cannot listen for connections in the web build";
  return nullptr;
}

}  // namespace kobu::platform
