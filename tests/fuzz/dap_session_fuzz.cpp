// The debugger's framing and request parsing: whatever bytes a client sends, every answer
// is a well-framed JSON message, and the session ends at the end of its input. Once the
// client launches, the requests reach a debug core and a scene over a headless runtime
// (with no game loaded), so that every request's arguments are read as a live session
// reads them.
#include <nlohmann/json.hpp>

#include "engine/runtime.h"
#include "platform/headless/headless_platform.h"
#include "services/dap/debug_session.h"
#include "services/dap/message_framing.h"
#include "services/debug/debug_core.h"
#include "services/debug/scene_view.h"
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
      // Half the launches are refused, as a launch with bad options is; the others get a
      // runtime (a desktop's or a headless one's answer to restart, by the input's size).
      if (size % 2 == 0) {
        session.answer_launch("no game in a fuzz run");
      } else {
        session.answer_launch({});
        platform::HeadlessPlatform platform;
        platform.dialogs().set_transcript(nullptr);
        engine::Runtime runtime(platform);
        runtime.machine.set_resource_loader([](std::string_view, std::vector<std::uint8_t>&) { return -1; });
        services::debug::DebugCore core(runtime.machine);
        const services::debug::SceneView scene(runtime);
        session.attach(core, runtime.state, &scene, size % 4 == 1);
        // Requests are answered until configurationDone, then between passes.
        session.game_started();
        for (int pass = 0; pass < 4 && runtime.state.quit_flag == 0; ++pass) session.pass_ended();
        session.detach();
        session.take_restart();
      }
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
