#pragma once
// One TCP connection on 127.0.0.1, accepted on a port of ours: for a protocol a local
// tool speaks with the program (the debugger's). Never reachable from another machine.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kobu::platform {

class LoopbackStream {
 public:
  // Listens on 127.0.0.1:`port` (1 to 65535) and waits for the first client; nothing, with
  // the reason in `error`, when the port cannot be had.
  static std::unique_ptr<LoopbackStream> accept_one(int port, std::string& error);
  ~LoopbackStream();
  LoopbackStream(const LoopbackStream&) = delete;
  LoopbackStream& operator=(const LoopbackStream&) = delete;

  // What has come, up to `size` bytes, waiting until something does; 0 once the client has
  // gone.
  std::size_t read(char* buffer, std::size_t size);
  // All of `bytes`; false once the client has gone.
  bool write(std::string_view bytes);

 private:
  explicit LoopbackStream(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace kobu::platform
