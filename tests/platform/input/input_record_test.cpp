// The input record (--record): events written in the timed-input format read back as the
// same events, and the messages the game got become those events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/input/input_script.h"
#include "platform/input/input_recorder.h"
#include "platform/text/text_encoding.h"
#include "platform/virtual_keys.h"
#include "tests/support/temp_dir.h"

namespace kobu::platform {
namespace {

using Kind = InputEvent::Kind;

// Only the fields a kind uses need naming. `code` is a virtual key for Key and Button but the
// signed delta for Wheel, and `down` also says whether Focus was gained, so Wheel -240 needs
// nothing past the third argument.
InputEvent event(std::uint32_t ms, Kind kind, int code = 0, bool down = false, Point p = {}, std::string text = {}) {
  InputEvent e;
  e.time_ms = ms;
  e.kind = kind;
  e.code = code;
  e.down = down;
  e.point = p;
  e.text = std::move(text);
  return e;
}

// `line` is compared exactly, so it pins the one spelling the writer picks where the reader takes
// several: key 0x0D is written RETURN, though 0x0d reads back as the same key. The event's text is
// in code page 932 and the line in UTF-8, so the single byte B1 stands for a half-width kana.
struct Written {
  InputEvent event;
  const char* line;
};

// Every kind of event, the keys with and without names.
const std::vector<Written> kWritten = {
    {event(0, Kind::Key, VK_RETURN, true), "0 key down RETURN"},
    {event(5, Kind::Key, VK_RETURN, false), "5 key up RETURN"},
    {event(6, Kind::Key, 'A', true), "6 key down A"},
    {event(7, Kind::Key, '7', true), "7 key down 7"},
    {event(8, Kind::Key, VK_F1 + 23, true), "8 key down F24"},
    {event(9, Kind::Key, VK_NUMPAD0 + 3, false), "9 key up NUMPAD3"},
    {event(10, Kind::Key, VK_SHIFT, true), "10 key down SHIFT"},
    {event(11, Kind::Key, VK_MENU, true), "11 key down MENU"},
    {event(12, Kind::Key, 0xBA, true), "12 key down 0xBA"},
    {event(13, Kind::Key, VK_ESCAPE, true), "13 key down ESCAPE"},
    {event(100, Kind::Type, 0, false, {}, sjis("なまえ")), "100 type \"なまえ\""},
    {event(101, Kind::Type, 0, false, {}, "say \"hi\" \\ ok"), "101 type \"say \\\"hi\\\" \\\\ ok\""},
    {event(102, Kind::Type, 0, false, {}, "\xB1"), "102 type \"ｱ\""},
    {event(200, Kind::Move, 0, false, {120, 45}), "200 move 120 45"},
    {event(201, Kind::Move, 0, false, {-3, -70}), "201 move -3 -70"},
    {event(300, Kind::Button, VK_LBUTTON, true), "300 button left down"},
    {event(301, Kind::Button, VK_LBUTTON, false), "301 button left up"},
    {event(302, Kind::Button, VK_RBUTTON, true), "302 button right down"},
    {event(303, Kind::Button, VK_MBUTTON, false), "303 button middle up"},
    {event(400, Kind::Wheel, -240), "400 wheel -240"},
    {event(401, Kind::Wheel, 120), "401 wheel 120"},
    {event(500, Kind::Focus, 0, false), "500 focus off"},
    {event(501, Kind::Focus, 0, true), "501 focus on"},
    {event(4294967295u, Kind::Close), "4294967295 close"},
};

TEST(InputRecord, EveryEventIsWrittenAsALineThatReadsBackAsItself) {
  std::string file;
  std::vector<InputEvent> events;
  for (const Written& w : kWritten) {
    EXPECT_EQ(format_input_event(w.event), w.line);
    // The formatter leaves out the newline; without it here the lines would run together into one.
    file += format_input_event(w.event) + "\n";
    events.push_back(w.event);
  }
  const InputScript script = parse_input_script(file);
  ASSERT_EQ(script.error, "");
  EXPECT_EQ(script.events, events);
}

TEST(InputRecord, EveryKeyCodeReadsBackAsItself) {
  // Codes without a name are covered too. A bare decimal would not do for the small ones: code 7
  // written as "7" would read back as the digit key, 55, so the writer must spell it another way.
  for (int code = 0; code < 256; ++code) EXPECT_EQ(virtual_key_from_name(virtual_key_name(code)), code) << code;
}

struct Got {
  Message message;
  const char* line;  // nullptr: nothing recorded
};

// System key messages give the same lines as plain ones. The wheel delta is the signed high word
// of the first parameter: 0xFF88 is 65416, less 65536 gives -120. The mouse position in button and
// wheel rows does not reach the line, which is why the recorder has to write a move of its own.
const Got kGot[] = {
    {{1, WM_KEYDOWN, VK_SPACE, 1}, "9 key down SPACE"},
    {{1, WM_KEYUP, VK_SPACE, static_cast<std::int32_t>(0xC0000001u)}, "9 key up SPACE"},
    {{1, WM_SYSKEYDOWN, VK_RETURN, 1 | 1 << 29}, "9 key down RETURN"},
    {{1, WM_SYSKEYUP, VK_F1 + 9, 0}, "9 key up F10"},
    {{1, WM_CHAR, 'x', 1}, "9 type \"x\""},
    {{1, WM_CHAR, 0x0D, 1}, nullptr},  // Enter's carriage return comes from the key
    {{1, WM_CHAR, 0x1B, 1}, nullptr},
    {{1, WM_IME_CHAR, 0x82A0, 1}, "9 type \"あ\""},
    {{1, WM_IME_CHAR, 0x00B1, 1}, "9 type \"ｱ\""},
    {{1, WM_CHAR, 0x80, 1}, nullptr},  // no character of code page 932
    {{1, WM_MOUSEMOVE, 0, make_lparam(31, -2)}, "9 move 31 -2"},
    {{1, WM_LBUTTONDOWN, MK_LBUTTON, make_lparam(31, -2)}, "9 button left down"},
    {{1, WM_RBUTTONUP, 0, make_lparam(31, -2)}, "9 button right up"},
    {{1, WM_MBUTTONDOWN, 0, make_lparam(31, -2)}, "9 button middle down"},
    {{1, WM_MOUSEWHEEL, static_cast<std::uintptr_t>(0xFF880000u), make_lparam(500, 400)}, "9 wheel -120"},
    {{1, WM_CLOSE, 0, 0}, "9 close"},
    {{1, WM_ACTIVATE, WA_CLICKACTIVE, 0}, "9 focus on"},
    {{1, WM_ACTIVATE, WA_INACTIVE, 0}, "9 focus off"},
    {{1, WM_PAINT, 0, 0}, nullptr},
    {{1, WM_SIZE, SIZE_MINIMIZED, 0}, nullptr},
    {{1, WM_APP_SCREENSHOT, 0, 0}, nullptr},
    {{1, MM_MCINOTIFY, 1, 2}, nullptr},
};

TEST(InputRecord, TheMessagesTheGameGotAreItsEvents) {
  for (const Got& g : kGot) {
    SCOPED_TRACE(g.message.message);
    // The 9 that starts the expected lines is this argument; the message supplies only the kind
    // and its values.
    const std::optional<InputEvent> e = input_event_of(g.message, 9);
    if (g.line == nullptr) {
      EXPECT_FALSE(e);
    } else {
      ASSERT_TRUE(e);
      EXPECT_EQ(format_input_event(*e), g.line);
    }
  }
}

// The recorder stamps each event with the game clock's milliseconds since it began, and
// puts a move before a button pressed where the mouse was not yet recorded.
TEST(InputRecord, TheRecorderWritesTimedLinesAsTheyCome) {
  testing::TempDir dir;
  HeadlessPlatform platform;
  // Starts the clock off zero: if times were taken from the clock itself, the first line would
  // read 290 instead of 250.
  platform.clock().sleep(40);
  {
    InputRecorder recorder(platform.clock(), dir / "record.txt");
    ASSERT_TRUE(recorder.is_open());
    platform.clock().sleep(250);
    recorder.record({1, WM_MOUSEMOVE, 0, make_lparam(10, 20)});
    recorder.record({1, WM_LBUTTONDOWN, 0, make_lparam(10, 20)});
    platform.clock().sleep(1250);
    // 250 + 1250 gives 1500. The mouse is at x 12 where 10 was last recorded, so this one message
    // makes two lines, the move first, both stamped 1500. The press above came where the last move
    // was and makes one.
    recorder.record({1, WM_LBUTTONUP, 0, make_lparam(12, 20)});
    recorder.record({1, WM_PAINT, 0, 0});
    recorder.record({1, WM_KEYDOWN, 'Z', 1});
    // Already in the file before the recorder goes.
    EXPECT_EQ(testing::read_file(dir / "record.txt"),
              "# time(ms) event: recorded by kobu --record, replayed by kobu --headless --input\n"
              "250 move 10 20\n250 button left down\n1500 move 12 20\n1500 button left up\n1500 key down Z\n");
  }
  // The heading starts with # and is skipped as a comment, which leaves the five event lines.
  EXPECT_EQ(parse_input_script(testing::read_file(dir / "record.txt")).events.size(), 5u);
}

TEST(InputRecord, AFileThatCannotBeWrittenRecordsNothing) {
  HeadlessPlatform platform;
  InputRecorder recorder(platform.clock(), "/nonexistent-folder/record.txt");
  EXPECT_FALSE(recorder.is_open());
  // Recording without an open file must simply do nothing; the test passes by getting past this
  // call.
  recorder.record({1, WM_KEYDOWN, 'Z', 1});
}

}  // namespace
}  // namespace kobu::platform
