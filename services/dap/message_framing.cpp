/*
 * Splits incoming bytes into protocol messages and puts headers on outgoing ones. next() finds the
 * end of the header, has content_length() read the body's size, and takes the message out of
 * buffer_ once it is whole. Partial messages stay in buffer_ between calls, and one feed() may
 * complete several, so next() is called until it gives nothing.
 */
#include "services/dap/message_framing.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kobu::services::dap {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for a negative char, hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The Content-Length of a header (without its final empty line), or nothing.
std::optional<std::size_t> content_length(std::string_view header) {
  std::optional<std::size_t> length;
  while (!header.empty()) {
    const std::size_t end = std::min(header.find("\r\n"), header.size());
    const std::string_view line = header.substr(0, end);
    // The last line has no "\r\n" after it, so the removal is capped at what is left.
    header.remove_prefix(std::min(end + 2, header.size()));
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    if (!same_name(trimmed(line.substr(0, colon)), "Content-Length")) continue;
    const std::string_view value = trimmed(line.substr(colon + 1));
    std::size_t n = 0;
    const auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The number must fill the whole value: "12" passes, while "12x", "-5", an empty value and an
    // overflowing one do not.
    if (ec != std::errc() || p != value.data() + value.size() || value.empty()) return std::nullopt;
    // A repeated Content-Length replaces the earlier one.
    length = n;
  }
  return length;
}

}  // namespace

std::optional<FrameReader::Frame> FrameReader::next() {
  const std::size_t end = buffer_.find("\r\n\r\n");
  if (end == std::string::npos) {
    if (buffer_.size() <= kMaxHeader) return std::nullopt;
    buffer_.clear();
    return Frame{{}, "a message header longer than " + std::to_string(kMaxHeader) + " bytes"};
  }
  const std::optional<std::size_t> length = content_length(std::string_view(buffer_).substr(0, end));
  if (!length || *length > kMaxBody) {
    buffer_.erase(0, end + 4);
    return Frame{{}, length ? "a message body longer than " + std::to_string(kMaxBody) + " bytes"
                            : "a message header without a Content-Length"};
  }
  // For "Content-Length: 5", end is 17 and the body starts at 21, so 26 bytes must be there.
  // Nothing is consumed before that.
  if (buffer_.size() - (end + 4) < *length) return std::nullopt;
  Frame frame{buffer_.substr(end + 4, *length), {}};
  buffer_.erase(0, end + 4 + *length);
  return frame;
}

std::string framed(std::string_view body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

}  // namespace kobu::services::dap
