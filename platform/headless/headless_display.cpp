/*
 * Simulates a desktop: it keeps the current mode, places windows by their outer rectangle, and
 * draws into the picture of a headless window. Mode changes, whether asked for directly, through
 * the DirectDraw-like object or as a restore, all pass through set_mode, which records them and
 * tells the main window. Fills and transfers share copy_into_window, which scales and clips. A
 * transfer is also counted as a presentation, while a black fill is not.
 */
#include "platform/headless/headless_display.h"

#include <algorithm>
#include <bit>

#include "platform/headless/headless_direct_draw.h"

namespace kobu::platform {
namespace {

std::uint32_t expand_channel(std::uint32_t value, int bits) {
  if (bits <= 0) return 0;
  // Wider channels lose their low bits: 10-bit 1023 becomes 255.
  if (bits >= 8) return (value >> (bits - 8)) & 0xFF;
  std::uint32_t wide = 0;
  int filled = 0;
  // Repeating the bits spreads the range over 0 to 255. The 5-bit value 10011 becomes 1001110011,
  // and dropping the two surplus bits leaves 10011100, which is 156; 31 gives 255.
  while (filled < 8) {
    wide = (wide << bits) | value;
    filled += bits;
  }
  return (wide >> (filled - 8)) & 0xFF;
}

std::uint32_t decode_channel(std::uint32_t value, std::uint32_t mask) {
  if (mask == 0) return 0;
  // The mask's bits must be contiguous, as their count is taken for the channel's width. Mask
  // 0x07E0 gives a shift of 5 and 6 bits.
  const int shift = std::countr_zero(mask);
  return expand_channel((value & mask) >> shift, std::popcount(mask));
}

}  // namespace

std::uint32_t decode_surface_pixel(std::uint32_t value, const SurfaceFormat& format) {
  return 0xFF000000u | decode_channel(value, format.red_mask) << 16 | decode_channel(value, format.green_mask) << 8 |
         decode_channel(value, format.blue_mask);
}

HeadlessDisplay::HeadlessDisplay(HeadlessWindows& windows)
    : windows_(windows), modes_{{640, 480, 32}, {800, 600, 32}, {1024, 768, 32}, desktop_} {}

void HeadlessDisplay::set_mode(const DisplayMode& mode) {
  // Setting the mode already in force leaves no history entry and sends no message, so a restore
  // on an unchanged desktop goes unnoticed.
  if (mode == current_) return;
  // Updated before the message goes out, so a handler that asks for the current mode gets the new
  // one.
  current_ = mode;
  history_.push_back(mode);
  // The system tells every top-level window; the headless program has one main window.
  const WindowHandle main = windows_.first_window();
  if (main != kNoWindow)
    windows_.send_message(
        {main, WM_DISPLAYCHANGE, static_cast<std::uintptr_t>(mode.bits), make_lparam(mode.width, mode.height)});
}

DisplayChange HeadlessDisplay::change_display_mode(WindowHandle /*window*/, const DisplayMode& mode) {
  if (change_result_ != DisplayChange::Successful) return change_result_;
  set_mode(mode);
  return DisplayChange::Successful;
}

void HeadlessDisplay::restore_display_mode() { set_mode(desktop_); }

void HeadlessDisplay::move_window(WindowHandle handle, const PixelRect& outer) {
  HeadlessWindows::Window* w = windows_.find(handle);
  if (!w) return;
  Point origin{outer.x, outer.y};
  Size client{outer.width, outer.height};
  // WS_CAPTION is made of two style bits, one of them WS_BORDER, so both must be present; a plain
  // border alone does not count as a caption.
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    const int side_x = metrics_.edge_width + metrics_.border_width;
    const int side_y = metrics_.edge_height + metrics_.border_height;
    origin = {outer.x + side_x, outer.y + side_y + metrics_.caption_height};
    // With sides of 3 and a caption of 19, an outer size of 646 × 505 leaves a client area of 640
    // × 480. Frames larger than the window give 0, not a negative size.
    client = {std::max(0, outer.width - 2 * side_x), std::max(0, outer.height - 2 * side_y - metrics_.caption_height)};
  }
  // The position kept is that of the client area, not of the frame; client_origin and the primary
  // surface's blit depend on this.
  w->position = origin;
  windows_.set_client_size(handle, client);
  windows_.invalidate(handle);
}

WindowStyles HeadlessDisplay::window_styles(WindowHandle handle) {
  const HeadlessWindows::Window* w = windows_.find(handle);
  return w ? WindowStyles{w->style, w->ex_style} : WindowStyles{};
}

void HeadlessDisplay::set_window_styles(WindowHandle handle, const WindowStyles& styles) {
  if (HeadlessWindows::Window* w = windows_.find(handle)) {
    w->style = styles.style;
    w->ex_style = styles.ex_style;
  }
}

void HeadlessDisplay::set_topmost(WindowHandle handle, bool topmost) {
  if (HeadlessWindows::Window* w = windows_.find(handle)) {
    if (topmost)
      w->ex_style |= WS_EX_TOPMOST;
    else
      w->ex_style &= ~WS_EX_TOPMOST;
  }
}

Point HeadlessDisplay::client_origin(WindowHandle handle) {
  const HeadlessWindows::Window* w = windows_.find(handle);
  return w ? w->position : Point{};
}

void HeadlessDisplay::fill_black(WindowHandle handle, const PixelRect& area) {
  HeadlessWindows::Window* w = windows_.find(handle);
  if (!w) return;
  // A source of one pixel maps the whole area to that pixel. The copy sets the alpha byte, so 0 is
  // stored as 0xFF000000.
  copy_into_window(*w, {0, 0, 1, 1}, area, [](int, int, std::uint32_t& argb) {
    argb = 0;
    return true;
  });
}

void HeadlessDisplay::transfer(WindowHandle handle, const PictureView& picture, const PixelRect& source,
                               const PixelRect& destination) {
  HeadlessWindows::Window* w = windows_.find(handle);
  if (!w || !picture.top_row) return;
  copy_into_window(*w, source, destination, [&](int x, int y, std::uint32_t& argb) {
    // Points outside the picture are skipped, and the window keeps what it showed there.
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return false;
    // The row step counts pixels, not bytes.
    argb = picture.top_row[y * picture.row_step + x];
    return true;
  });
  windows_.note_presentation();
}

std::unique_ptr<DirectDraw> HeadlessDisplay::create_direct_draw(DrawResult& result) {
  result = direct_draw_.create_result;
  if (result != kDrawOk) return nullptr;
  return std::make_unique<HeadlessDirectDraw>(*this);
}

// Surfaces are not visited: they notice the loss when they next compare their own count with this
// one.
void HeadlessDisplay::lose_surfaces() { ++losses_; }

}  // namespace kobu::platform
