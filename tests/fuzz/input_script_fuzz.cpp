// `--input` files: parsed, and when they parse, delivered to a headless window.
#include <algorithm>

#include "platform/headless/headless_platform.h"
#include "platform/input/input_script.h"
#include "tests/fuzz/fuzz_entry.h"

namespace kobu::fuzz {

// A rejected script must report a line within the text; an accepted one is replayed by advancing
// the platform's clock, and the queued messages are drained afterwards.
int fuzz_input_script(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = as_text(data, size);
  platform::InputScript script = platform::parse_input_script(text);
  if (!script.error.empty()) {
    // The line number counts from 1 and names a line of the file.
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    KOBU_FUZZ_EXPECT(script.error_line >= 1 && script.error_line <= lines);
    return 0;
  }
  // Taken before the script is moved away below; the scan assumes no order among the events, and
  // stays 0 without any.
  std::uint32_t last = 0;
  for (const platform::InputEvent& e : script.events) last = std::max(last, e.time_ms);

  platform::HeadlessPlatform platform;
  platform::WindowClass window_class;
  window_class.name = "fuzz";
  window_class.procedure = [&platform](const platform::Message& m) {
    return platform.windows().default_window_procedure(m);
  };
  platform.windows().register_class(window_class);
  platform::WindowParams params;
  params.class_name = "fuzz";
  params.width = 640;
  params.height = 480;
  const platform::WindowHandle window = platform.windows().create_window(params);
  platform.windows().show_window(window, platform::SW_SHOWNORMAL);
  platform.windows().set_focus(window);
  platform.set_input_script(std::move(script));
  // With events at 5 and 40 ms, the clock advances by 40, then by one more.
  platform.clock().advance_ms(last);
  platform.clock().advance_ms(1);
  for (platform::Message m; platform.windows().peek_message(m);) {
    platform.windows().translate_message(m);
    platform.windows().dispatch_message(m);
  }
  return 0;
}

}  // namespace kobu::fuzz
