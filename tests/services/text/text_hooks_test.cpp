/*
 * Sends two drawn texts through a text stream with the clipboard hook as its sink and checks that
 * each finished line, still in code page 932, replaces what the clipboard held.
 */
#include "services/text/text_hooks.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"

namespace kobu::services::text {
namespace {

TEST(ClipboardHook, EachLineReplacesTheClipboardInCodePage932) {
  platform::HeadlessPlatform platform{platform::PlatformOptions{}};
  ClipboardHook hook(platform.windows());
  TextStream stream;
  stream.add_sink(hook);
  const std::string first = platform::sjis("「今夜は星がよく見えるね。」"), second = platform::sjis("― おしまい ―");
  stream.text_drawn({4, 10, 20, 16, 16, 10 + 13 * 16, 20, 100, first});
  // The pause must be exceeded, not just reached, hence the extra millisecond.
  stream.tick(100 + kTypingPauseMs + 1);
  EXPECT_EQ(platform.windows().clipboard_text(), first);
  stream.text_drawn({4, 10, 40, 16, 16, 10 + 7 * 16, 40, 2000, second});
  stream.finish();
  EXPECT_EQ(platform.windows().clipboard_text(), second);
}

}  // namespace
}  // namespace kobu::services::text
