#pragma once
// The Debug Adapter Protocol's framing: each message is a header of "Name: value" lines
// ending with an empty line, of which Content-Length gives the size of the body after it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kobu::services::dap {

// Bodies longer than this are refused: no client sends them, and a hostile length must
// not make the reader hold gigabytes.
inline constexpr std::size_t kMaxBody = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxHeader = 4096;

class FrameReader {
 public:
  struct Frame {
    std::string body;
    std::string error;  // set instead of a body when the framing was wrong
  };
  void feed(std::string_view bytes) { buffer_.append(bytes); }
  // The next whole message, or nothing until more bytes come. A header without a usable
  // Content-Length, or one too long, gives an error and is dropped, so the reader goes on
  // with what follows.
  std::optional<Frame> next();

 private:
  std::string buffer_;
};

// A body with its header.
std::string framed(std::string_view body);

}  // namespace kobu::services::dap
