/*
 * Checks timed input from script text to window message. The parser tests turn text into a list of
 * events, or into an error with its line number and no events. The playback tests hand a parsed
 * script to a headless platform, move its clock by hand and pump the queue, while a window
 * procedure notes the number of each message it gets. That lets them look one millisecond before
 * an event is due and again on time.
 */
#include "platform/input/input_script.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "platform/virtual_keys.h"

namespace kobu::platform {
namespace {

TEST(InputScript, EveryEventKind) {
  const InputScript s = parse_input_script(
      "# a session\n"
      "100 key down RETURN\n"
      "120 key up 0x0d   # same key by number\n"
      "\n"
      "200 type \"あa\\\"\"\n"
      "300 move 12 -4\n"
      "310 click right\n"
      "320 button middle down\n"
      "400 wheel -120\n"
      "500 focus off\n"
      "600 close\n");
  ASSERT_EQ(s.error, "");
  // Nine event lines make ten events, because a click is a press and a release; the comment and
  // the blank line make none.
  ASSERT_EQ(s.events.size(), 10u);
  using K = InputEvent::Kind;
  const InputEvent& key = s.events[0];
  EXPECT_EQ((std::tuple{key.time_ms, key.kind, key.code, key.down}), (std::tuple{100u, K::Key, VK_RETURN, true}));
  EXPECT_EQ(s.events[1].code, VK_RETURN);
  EXPECT_FALSE(s.events[1].down);
  EXPECT_EQ(s.events[2].text, sjis("あa\""));
  EXPECT_EQ(s.events[3].point, (Point{12, -4}));
  EXPECT_EQ((std::tuple{s.events[4].code, s.events[4].down, s.events[5].down}), (std::tuple{VK_RBUTTON, true, false}));
  EXPECT_EQ(s.events[6].code, VK_MBUTTON);
  EXPECT_EQ(s.events[7].code, -120);
  EXPECT_EQ(s.events[8].kind, K::Focus);
  EXPECT_FALSE(s.events[8].down);
  EXPECT_EQ(s.events[9].kind, K::Close);
}

TEST(InputScript, KeyNames) {
  struct Case {
    const char* name;
    int code;
  };
  // Names ignore case. A single digit is the key with that digit, so "7" is 55, while a longer
  // number is a code, so "65" is A. F keys end at F24 and codes at 255; an unknown name gives -1.
  const Case kCases[] = {{"a", 'A'}, {"Z", 'Z'}, {"7", '7'},          {"F10", VK_F10}, {"numpad0", VK_NUMPAD0},
                         {"ALT", VK_MENU}, {"scroll", VK_SCROLL}, {"65", 'A'}, {"0x25", VK_LEFT}, {"F25", -1},
                         {"NOPE", -1}, {"300", -1}};
  for (const Case& c : kCases) EXPECT_EQ(virtual_key_from_name(c.name), c.code) << c.name;
}

TEST(InputScript, ErrorsNameTheLine) {
  struct Case {
    const char* text;
    int line;
    const char* error;
  };
  const Case kCases[] = {
      {"x key down A", 1, "a time in milliseconds (0 to 4294967295) comes first"},
      // Numbers an event cannot hold are refused, never wrapped.
      {"\n\n4294967296 key down A", 3, "a time in milliseconds (0 to 4294967295) comes first"},
      {"-1 key down A", 1, "a time in milliseconds (0 to 4294967295) comes first"},
      {"0 wheel 4294967416", 1, "wheel takes a delta (120 a notch)"},
      {"0 move 2147483648 0", 1, "move takes x and y"},
      {"0 key down 99999999999999999999", 1, "unknown key '99999999999999999999'"},
      {"\n10 key sideways A", 2, "key takes down or up"},
      {"10 key down HYPER", 1, "unknown key 'HYPER'"},
      {"10 type unquoted", 1, "type takes a text in double quotes"},
      {"10 type \"é\"", 1, "the text has characters without a code page 932 spelling"},
      {"10 move 1", 1, "move takes x and y"},
      {"10 click thumb", 1, "click takes left, right or middle"},
      {"10 dance", 1, "unknown event 'dance'"},
      {"10 close now", 1, "unexpected 'now'"},
  };
  for (const Case& c : kCases) {
    const InputScript s = parse_input_script(c.text);
    EXPECT_TRUE(s.events.empty()) << c.text;
    EXPECT_EQ(s.error, c.error) << c.text;
    EXPECT_EQ(s.error_line, c.line) << c.text;
  }
}

TEST(InputScript, EventsArriveWhenTheClockReachesThem) {
  HeadlessPlatform p;
  std::vector<std::uint32_t> seen;
  p.windows().register_class({"KobuStageShell", [&](const Message& m) {
                                seen.push_back(m.message);
                                // The default procedure is what turns WM_CLOSE into the
                                // destruction the last checks expect.
                                return p.windows().default_window_procedure(m);
                              }, 0});
  WindowParams params;
  params.class_name = "KobuStageShell";
  const WindowHandle w = p.windows().create_window(params);
  p.windows().show_window(w, SW_SHOWNORMAL);
  p.set_input_script(parse_input_script("0 key down A\n50 type \"b\"\n50 focus off\n60 type \"c\"\n70 close\n"));
  auto pump = [&] {
    // Clearing after the clock has moved keeps only what this pump brings. The focus messages are
    // still seen, so they are sent while the queue is read, not during the sleep.
    seen.clear();
    Message m;
    while (p.windows().peek_message(m)) p.windows().dispatch_message(m);
    return seen;
  };
  // Uses up the key due at 0, so the next pump can show that nothing is left.
  pump();
  EXPECT_EQ(pump(), std::vector<std::uint32_t>{});
  p.clock().sleep(49);
  EXPECT_EQ(pump(), std::vector<std::uint32_t>{});
  p.clock().sleep(1);
  // WM_KEYDOWN came at 0. At 50 the character is queued, and the focus goes at once (the
  // system sends those messages; it does not queue them).
  EXPECT_EQ(pump(), (std::vector<std::uint32_t>{WM_ACTIVATE, WM_KILLFOCUS, WM_CHAR}));
  // The clock is now at 150, past both 60 and 70, so the typing and the close fall due in the same
  // pump.
  p.clock().sleep(100);
  // Typing without the focus reaches nothing; the close button still works.
  EXPECT_EQ(pump(), (std::vector<std::uint32_t>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(p.windows().is_window(w));
}

// Events timed before the window appears start when it does, and the whole file moves
// with them: every spacing stays.
TEST(InputScript, AFileThatStartsBeforeTheWindowMovesWhole) {
  HeadlessPlatform p;
  std::vector<std::uint32_t> seen;
  p.windows().register_class({"KobuStageShell", [&](const Message& m) {
                                seen.push_back(m.message);
                                return p.windows().default_window_procedure(m);
                              }, 0});
  // The script is set at clock 0 with no window, so the event of 100 is overdue when one is shown
  // at 1000. The whole file shifts by 900: 400 becomes 1300 and 1500 becomes 2400.
  p.set_input_script(parse_input_script("100 key down A\n400 key up A\n1500 key down B\n"));
  p.clock().sleep(1000);
  WindowParams params;
  params.class_name = "KobuStageShell";
  const WindowHandle w = p.windows().create_window(params);
  p.windows().show_window(w, SW_SHOWNORMAL);
  auto keys_after = [&](std::uint32_t ms) {
    p.clock().sleep(ms);
    seen.clear();
    Message m;
    while (p.windows().peek_message(m)) p.windows().dispatch_message(m);
    std::vector<std::uint32_t> keys;
    for (std::uint32_t n : seen)
      if (n == WM_KEYDOWN || n == WM_KEYUP) keys.push_back(n);
    return keys;
  };
  EXPECT_EQ(keys_after(0), std::vector<std::uint32_t>{WM_KEYDOWN});  // 100 plays at 1000
  // At 1299 the release is still a millisecond away. Had only the first event moved, the release
  // of 400 would have been overdue already and come with the press.
  EXPECT_EQ(keys_after(299), std::vector<std::uint32_t>{});
  EXPECT_EQ(keys_after(1), std::vector<std::uint32_t>{WM_KEYUP});      // 400 at 1300
  EXPECT_EQ(keys_after(1099), std::vector<std::uint32_t>{});
  EXPECT_EQ(keys_after(1), std::vector<std::uint32_t>{WM_KEYDOWN});    // 1500 at 2400
}

}  // namespace
}  // namespace kobu::platform
