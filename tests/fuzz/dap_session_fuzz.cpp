// The debugger's framing and request parsing: whatever bytes a client sends, every answer
// is a well-framed JSON message, and the session ends at the end of its input.
#include <nlohmann/json.hpp>

#include "services/dap/debug_session.h"
#include "services/dap/message_framing.h"
#include "tests/fuzz/fuzz_entry.h"

namespace kobu::fuzz {

int fuzz_dap_session(const std::uint8_t* data, std::size_t size) {
  std::string_view input = as_text(data, size);
  std::string output;
  {
    // Small reads, so frames arrive in pieces as they may from a pipe.
    services::dap::DebugSession session(
        [&input](char* buffer, std::size_t capacity) {
          const std::size_t n = std::min<std::size_t>({input.size(), capacity, 7});
          std::copy_n(input.data(), n, buffer);
          input.remove_prefix(n);
          return n;
        },
        [&output](std::string_view bytes) {
          output.append(bytes);
          return true;
        });
    if (session.wait_for_launch()) {
      session.answer_launch("no game in a fuzz run");
      session.finish(2, {});
    }
  }
  services::dap::FrameReader frames;
  frames.feed(output);
  while (std::optional<services::dap::FrameReader::Frame> f = frames.next()) {
    KOBU_FUZZ_EXPECT(f->error.empty());
    const nlohmann::json message = nlohmann::json::parse(f->body, nullptr, false);
    KOBU_FUZZ_EXPECT(!message.is_discarded() && message.is_object() && message.contains("seq"));
  }
  return 0;
}

}  // namespace kobu::fuzz
