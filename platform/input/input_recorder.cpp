/*
 * Turns the messages given to record into timed lines in a file. input_event_of picks the event
 * for a message and stamps it with the time from now_ms, record adds a mouse move where a button
 * needs one, and write formats the line and flushes it. If the file could not be opened, record
 * does nothing. Besides the file, the state that lasts between messages is the start tick and the
 * last written mouse position.
 */
#include "platform/input/input_recorder.h"

#include "platform/text/text_encoding.h"
#include "platform/virtual_keys.h"

namespace kobu::platform {
namespace {

// A key or a mouse button going down or up.
InputEvent pressed(InputEvent::Kind kind, int code, bool down) {
  // The time stays 0 here; input_event_of fills it in once for whichever event it made.
  InputEvent e;
  e.kind = kind;
  e.code = code;
  e.down = down;
  return e;
}

InputEvent key(int code, bool down) { return pressed(InputEvent::Kind::Key, code, down); }
InputEvent button(int code, bool down) { return pressed(InputEvent::Kind::Button, code, down); }

// A typed character as text the format can spell: one whose UTF-8 reads back as itself.
std::optional<InputEvent> typed(std::string cp932) {
  // The file stores UTF-8 and the replay converts it back, so a character that would return as
  // other bytes is dropped rather than recorded wrongly.
  const std::optional<std::string> back = utf8_to_cp932(cp932_to_utf8(cp932));
  if (!back || *back != cp932) return std::nullopt;
  InputEvent e;
  e.kind = InputEvent::Kind::Type;
  e.text = std::move(cp932);
  return e;
}

}  // namespace

InputRecorder::InputRecorder(Clock& clock, const std::string& disk_path)
    : clock_(clock), start_(clock.performance_counter()), file_(std::fopen(disk_path.c_str(), "wb")) {
  if (file_) std::fputs("# time(ms) event: recorded by kobu --record, replayed by kobu --headless --input\n", file_);
}

InputRecorder::~InputRecorder() {
  if (file_) std::fclose(file_);
}

std::uint32_t InputRecorder::now_ms() {
  const std::int64_t ticks = clock_.performance_counter() - start_, hz = clock_.performance_frequency();
  if (ticks <= 0 || hz <= 0) return 0;
  // Whole seconds and the remainder are scaled apart, so that ticks * 1000 cannot overflow on a
  // long run. At 10'000'000 Hz, 25'005'000 ticks give 2 * 1000 + 5'005'000 * 1000 / 10'000'000 =
  // 2500 ms.
  return static_cast<std::uint32_t>(ticks / hz * 1000 + ticks % hz * 1000 / hz);
}

std::optional<InputEvent> input_event_of(const Message& m, std::uint32_t time_ms) {
  std::optional<InputEvent> e;
  const int code = static_cast<int>(m.wparam & 0xFF);
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: e = key(code, true); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: e = key(code, false); break;
    // A key the program keeps (fast-forward): replayed, it is kept again.
    case WM_APP_KEPT_KEY:
      // lparam is 0 for a release and 2 for a repeat; other values count as a press.
      if (m.lparam != 2) e = key(code, m.lparam != 0);  // a repeat comes again from the key held
      break;
    case WM_CHAR:
      // Control characters come from their keys.
      if (code >= 0x20) e = typed(std::string(1, static_cast<char>(code)));
      break;
    case WM_IME_CHAR: {
      // A two-byte character has its lead byte in the high half: 0x82A0 becomes the bytes 0x82,
      // 0xA0. A lead of 0 means a single byte.
      const auto lead = static_cast<char>((m.wparam >> 8) & 0xFF), trail = static_cast<char>(m.wparam & 0xFF);
      e = lead != 0 ? typed(std::string{lead, trail}) : typed(std::string(1, trail));
      break;
    }
    case WM_MOUSEMOVE:
      e.emplace();
      e->kind = InputEvent::Kind::Move;
      e->point = {x_of_lparam(m.lparam), y_of_lparam(m.lparam)};
      break;
    case WM_LBUTTONDOWN: e = button(VK_LBUTTON, true); break;
    // A press an overlay took: replayed, it is the overlay's again.
    case WM_APP_KEPT_CLICK: e = button(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: e = button(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: e = button(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: e = button(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: e = button(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: e = button(VK_MBUTTON, false); break;
    case WM_MOUSEWHEEL:
    case WM_APP_KEPT_WHEEL:
      e.emplace();
      e->kind = InputEvent::Kind::Wheel;
      // The high word is signed: 0xFF88 becomes -120, one notch towards the user.
      e->code = static_cast<std::int16_t>(high_word(m.wparam));
      break;
    case WM_CLOSE:
      e.emplace();
      e->kind = InputEvent::Kind::Close;
      break;
    case WM_ACTIVATE:
      e.emplace();
      e->kind = InputEvent::Kind::Focus;
      // Activation by a click or by other means both count as gaining the focus.
      e->down = low_word(m.wparam) != WA_INACTIVE;
      break;
    default: break;
  }
  if (e) e->time_ms = time_ms;
  return e;
}

void InputRecorder::record(const Message& m) {
  if (!file_) return;
  // The clock is read for each message while the file is open, even for one that yields no event,
  // and on a clock that counts readings this counts too.
  const std::optional<InputEvent> e = input_event_of(m, now_ms());
  if (!e) return;
  if (e->kind == InputEvent::Kind::Button) {
    const Point at{x_of_lparam(m.lparam), y_of_lparam(m.lparam)};
    // mouse_ is empty until the first move is written, so a button pressed or released before that
    // gets a move line first, with the same time.
    if (mouse_ != at) {
      InputEvent move;
      move.kind = InputEvent::Kind::Move;
      move.time_ms = e->time_ms;
      move.point = at;
      write(move);
    }
  }
  write(*e);
}

void InputRecorder::write(const InputEvent& e) {
  // Kept here so that real moves and those inserted by record both update the position.
  if (e.kind == InputEvent::Kind::Move) mouse_ = e.point;
  std::fputs((format_input_event(e) + "\n").c_str(), file_);
  std::fflush(file_);
}

}  // namespace kobu::platform
