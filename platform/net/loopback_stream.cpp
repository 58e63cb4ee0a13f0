/*
 * Waits for a single client on a loopback TCP port and then exchanges bytes with it through
 * blocking calls. accept_one closes the listening socket once accepting ends, so a stream holds
 * only its client's descriptor, which the destructor closes.
 */
#include "platform/net/loopback_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kobu::platform {

std::unique_ptr<LoopbackStream> LoopbackStream::accept_one(int port, std::string& error) {
  if (port < 1 || port > 65535) {
    error = "the port must be 1 to 65535";
    return nullptr;
  }
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  // Allows the port to be bound again while an earlier connection on it is still in TIME_WAIT.
  const int yes = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(listener);
    return nullptr;
  }
  int client;
  do client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  while (client < 0 && errno == EINTR);
  // Saved because closing the listener may change errno.
  const int accept_errno = errno;
  ::close(listener);
  if (client < 0) {
    error = std::strerror(accept_errno);
    return nullptr;
  }
  return std::unique_ptr<LoopbackStream>(new LoopbackStream(client));
}

LoopbackStream::~LoopbackStream() { ::close(fd_); }

// An error other than an interrupted call also gives 0, so the caller cannot tell it from a client
// that closed normally.
std::size_t LoopbackStream::read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::recv(fd_, buffer, size, 0);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;
  }
}

bool LoopbackStream::write(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL: a client that went away is an error of the write, not a signal.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // send may take only part of the bytes, so the loop goes on with what is left.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace kobu::platform
