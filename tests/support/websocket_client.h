#pragma once
// A WebSocket client for tests: connects to 127.0.0.1, shakes hands and reads the text
// messages a server sends, each read waiting at most a given time. Small on purpose, so
// that a test can also connect and then never read.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

namespace kobu::testing {

class WebSocketClient {
 public:
  ~WebSocketClient() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Connects and shakes hands, trying again until `patience_ms` passed (the server may be
  // starting); false when it never answered with "101".
  bool connect(int port, int patience_ms = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience_ms);
    for (;;) {
      fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<std::uint16_t>(port));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) break;
      ::close(fd_);
      fd_ = -1;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::string request =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return false;
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos) {
      char c;
      if (!read_exactly(&c, 1, 5000)) return false;
      head += c;
    }
    return head.starts_with("HTTP/1.1 101");
  }

  // The next text message, or nothing when none came within `wait_ms` or the server closed.
  std::optional<std::string> next_text(int wait_ms = 5000) {
    for (;;) {
      unsigned char h[2];
      if (!read_exactly(h, 2, wait_ms)) return std::nullopt;
      std::uint64_t size = h[1] & 0x7F;
      if (size >= 126) {
        unsigned char n[8];
        const int bytes = size == 126 ? 2 : 8;
        if (!read_exactly(n, bytes, wait_ms)) return std::nullopt;
        size = 0;
        for (int i = 0; i < bytes; ++i) size = size << 8 | n[i];
      }
      std::string payload(size, '\0');
      if (size && !read_exactly(payload.data(), size, wait_ms)) return std::nullopt;
      const int opcode = h[0] & 0x0F;
      if (opcode == 1) return payload;
      if (opcode == 8) return std::nullopt;  // the server closes
    }
  }

 private:
  bool read_exactly(void* out, std::size_t size, int wait_ms) {
    auto* p = static_cast<char*>(out);
    while (size > 0) {
      pollfd pfd{fd_, POLLIN, 0};
      if (::poll(&pfd, 1, wait_ms) <= 0) return false;
      const ssize_t n = ::recv(fd_, p, size, 0);
      if (n <= 0) return false;
      p += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  int fd_ = -1;
};

}  // namespace kobu::testing
