#pragma once
// Window messages in the numbering of the system the games were written for, so that the
// window procedure reads the same as the message table it implements.
#include <cstdint>

namespace kobu::platform {

using WindowHandle = std::uint32_t;  // 0 = no window
inline constexpr WindowHandle kNoWindow = 0;

// A default one is numbered 0, which is WM_NULL, and names no window.
struct Message {
  WindowHandle window = kNoWindow;
  std::uint32_t message = 0;
  std::uintptr_t wparam = 0;
  std::intptr_t lparam = 0;
};

inline constexpr std::uint32_t WM_NULL = 0x0000;
inline constexpr std::uint32_t WM_CREATE = 0x0001;
inline constexpr std::uint32_t WM_DESTROY = 0x0002;
inline constexpr std::uint32_t WM_MOVE = 0x0003;
inline constexpr std::uint32_t WM_SIZE = 0x0005;
inline constexpr std::uint32_t WM_ACTIVATE = 0x0006;
inline constexpr std::uint32_t WM_SETFOCUS = 0x0007;
inline constexpr std::uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr std::uint32_t WM_PAINT = 0x000F;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_QUIT = 0x0012;
inline constexpr std::uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr std::uint32_t WM_SYSCOLORCHANGE = 0x0015;
inline constexpr std::uint32_t WM_ENDSESSION = 0x0016;
inline constexpr std::uint32_t WM_SHOWWINDOW = 0x0018;
inline constexpr std::uint32_t WM_ACTIVATEAPP = 0x001C;
inline constexpr std::uint32_t WM_SETCURSOR = 0x0020;
inline constexpr std::uint32_t WM_NCDESTROY = 0x0082;
inline constexpr std::uint32_t WM_NCHITTEST = 0x0084;
inline constexpr std::uint32_t WM_KEYDOWN = 0x0100;
inline constexpr std::uint32_t WM_KEYUP = 0x0101;
inline constexpr std::uint32_t WM_CHAR = 0x0102;
inline constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr std::uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr std::uint32_t WM_SYSCHAR = 0x0106;
inline constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr std::uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr std::uint32_t WM_IME_CONTROL = 0x0283;
inline constexpr std::uint32_t WM_IME_CHAR = 0x0286;
inline constexpr std::uint32_t WM_DISPLAYCHANGE = 0x007E;
inline constexpr std::uint32_t MM_MCINOTIFY = 0x03B9;
inline constexpr std::uint32_t WM_USER = 0x0400;
// Windows leaves the messages from WM_APP on to programs; the program's own are there.
inline constexpr std::uint32_t WM_APP = 0x8000;
// The screenshot key was pressed. The key itself is the program's: the platforms post this
// instead of its key messages and never set its key state, so the game does not see it.
inline constexpr std::uint32_t WM_APP_SCREENSHOT = WM_APP + 1;
// A key the program keeps for itself (WindowSystem::set_kept_keys) went down (lparam 1) or
// up (lparam 0); wparam is its virtual-key code. Key repeats are sent (lparam 2) only while
// the program keeps all input (WindowSystem::set_input_kept).
inline constexpr std::uint32_t WM_APP_KEPT_KEY = WM_APP + 2;
// The quick-save and quick-load keys were pressed, kept from the game the same way.
inline constexpr std::uint32_t WM_APP_QUICK_SAVE = WM_APP + 3;
inline constexpr std::uint32_t WM_APP_QUICK_LOAD = WM_APP + 4;
// The wheel turned while the program keeps all input; wparam and lparam as WM_MOUSEWHEEL's.
inline constexpr std::uint32_t WM_APP_KEPT_WHEEL = WM_APP + 5;
// A left press of the mouse while the program keeps all input; lparam is the client point.
inline constexpr std::uint32_t WM_APP_KEPT_CLICK = WM_APP + 6;

// WM_SIZE size types (wparam).
inline constexpr std::uintptr_t SIZE_RESTORED = 0;
inline constexpr std::uintptr_t SIZE_MINIMIZED = 1;
inline constexpr std::uintptr_t SIZE_MAXIMIZED = 2;
inline constexpr std::uintptr_t SIZE_MAXSHOW = 3;
inline constexpr std::uintptr_t SIZE_MAXHIDE = 4;

// WM_ACTIVATE states (low word of wparam).
inline constexpr std::uintptr_t WA_INACTIVE = 0;
// The high word of wparam can carry the minimised state, so compare low_word(wparam) and not the
// whole parameter.
inline constexpr std::uintptr_t WA_ACTIVE = 1;
inline constexpr std::uintptr_t WA_CLICKACTIVE = 2;

// WM_SYSCOMMAND commands (wparam & 0xFFF0).
inline constexpr std::uintptr_t SC_MINIMIZE = 0xF020;
// A wparam of 0xF032 still means this command, since the mask clears the low four bits.
inline constexpr std::uintptr_t SC_MAXIMIZE = 0xF030;
inline constexpr std::uintptr_t SC_CLOSE = 0xF060;
inline constexpr std::uintptr_t SC_RESTORE = 0xF120;

// WM_NCHITTEST results.
inline constexpr std::intptr_t HTNOWHERE = 0;
inline constexpr std::intptr_t HTCLIENT = 1;
inline constexpr std::intptr_t HTCAPTION = 2;

// Mouse key flags in the wparam of mouse messages.
inline constexpr std::uintptr_t MK_LBUTTON = 0x0001;
// The flags combine as bits: the left button with Shift is 0x0001 | 0x0004 = 0x0005.
inline constexpr std::uintptr_t MK_RBUTTON = 0x0002;
inline constexpr std::uintptr_t MK_SHIFT = 0x0004;
inline constexpr std::uintptr_t MK_CONTROL = 0x0008;
inline constexpr std::uintptr_t MK_MBUTTON = 0x0010;

// One notch of the mouse wheel.
inline constexpr int WHEEL_DELTA = 120;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

// Window styles kept for the display mode switches.
inline constexpr std::uint32_t WS_POPUP = 0x80000000u;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000u;
// This value has two bits set, so a test for it must compare the masked style with the whole
// value, not just with zero.
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000u;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000u;
inline constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000u;
inline constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000u;
// The WS_EX values belong to the extended style, a separate word from the plain styles above.
inline constexpr std::uint32_t WS_EX_TOPMOST = 0x00000008u;
inline constexpr std::uint32_t WS_EX_APPWINDOW = 0x00040000u;

// Parameter packing helpers: the low and high 16-bit words of a parameter, and the signed
// client coordinates of mouse messages.
constexpr std::uint16_t low_word(std::uintptr_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }
// The result is unsigned: a wheel step of -120 reads as 65416 until it is cast to a signed 16-bit
// type.
constexpr std::uint16_t high_word(std::uintptr_t v) { return static_cast<std::uint16_t>((v >> 16) & 0xFFFF); }
// Each half keeps 16 bits, so only -32768 to 32767 survives the round trip; 40000 comes back as
// -25536. For example, (-5, 10) packs to 0x000AFFFB.
constexpr std::intptr_t make_lparam(int low, int high) {
  // Going through int32_t first extends the sign where intptr_t has 64 bits, so a negative high
  // half gives a negative parameter.
  return static_cast<std::intptr_t>(static_cast<std::int32_t>(
      (static_cast<std::uint32_t>(high & 0xFFFF) << 16) | static_cast<std::uint32_t>(low & 0xFFFF)));
}
// The 16-bit cast restores the sign: 0xFFFB becomes -5, as for a point left of the client area.
constexpr int x_of_lparam(std::intptr_t lp) { return static_cast<std::int16_t>(lp & 0xFFFF); }
// The mask after the shift drops the sign bits that a negative parameter brings down.
constexpr int y_of_lparam(std::intptr_t lp) { return static_cast<std::int16_t>((lp >> 16) & 0xFFFF); }

}  // namespace kobu::platform
