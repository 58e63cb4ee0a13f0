// The debugger's connection in a build that cannot listen for one (the web build): a
// program in a browser or under node has no listening sockets (Emscripten's would stop the
// program), so the port is refused with the reason, as when it cannot be had.
#include "platform/net/loopback_stream.h"

#include <unistd.h>

namespace kobu::platform {

std::unique_ptr<LoopbackStream> LoopbackStream::accept_one(int, std::string& error) {
  error = "cannot listen for connections in the web build";
  return nullptr;
}

// No stream is ever made; these complete the class.
LoopbackStream::~LoopbackStream() { ::close(fd_); }
std::size_t LoopbackStream::read(char*, std::size_t) { return 0; }
bool LoopbackStream::write(std::string_view) { return false; }

}  // namespace kobu::platform
