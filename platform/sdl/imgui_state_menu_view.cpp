/*
 * Shows the page of save-state slots as a picture laid over the game's window. show() works out
 * the layout, paints the page into picture_ and asks the window to repaint; the picture is then
 * read through the OverlayPicture side, by visible(), area() and current_frame(). hit() answers
 * from the same layout_ that the last show() painted with, so what is seen and what is clicked
 * agree. hide() only drops the shown flag and repaints, leaving layout and picture in place.
 */
#include "platform/sdl/imgui_state_menu_view.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "platform/sdl/imgui_dialog_session.h"
#include "platform/sdl/imgui_overlay_picture.h"
#include "platform/text/text_encoding.h"
#include "platform/window/picture_fit.h"

namespace kobu::platform::sdl {
namespace {

// Turns 0xAARRGGBB into ImGui's packed colour, whose default order has red in the lowest byte:
// 0xFF102030 becomes 0xFF302010.
ImU32 colour(std::uint32_t argb) {
  return IM_COL32((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
}
// A panel's picture is at most a large window's.
constexpr std::int64_t kMaxPanelPixels = std::int64_t{1} << 26;
const ImU32 kText = IM_COL32(240, 240, 240, 255);
const ImU32 kDimText = IM_COL32(130, 134, 150, 255);
const ImU32 kButton = IM_COL32(52, 60, 104, 255);
constexpr const char* kTitle = "ステート   ↑↓←→ 選ぶ   Enter 読み込む   S 保存する   Esc 閉じる";
constexpr const char* kSave = "保存する (S)";
constexpr const char* kLoad = "読み込む (Enter)";
constexpr const char* kClose = "閉じる (Esc)";
constexpr const char* kEmpty = "空き";

ImVec2 at(int x, int y) { return ImVec2(static_cast<float>(x), static_cast<float>(y)); }

void fill(ImDrawList* draw, const PixelRect& r, ImU32 c) {
  draw->AddRectFilled(at(r.x, r.y), at(r.x + r.width, r.y + r.height), c);
}

// Text clipped to the width it may take.
void text(ImDrawList* draw, ImFont* font, int x, int y, int width, ImU32 c, const std::string& s) {
  // The clip cuts at x + width without an ellipsis, and the wrap width of 0 below keeps long text
  // from wrapping. Two font heights leave room for the parts of glyphs below the baseline.
  const ImVec4 clip(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + width),
                    static_cast<float>(y) + kStateMenuFontSize * 2);
  draw->AddText(font, font->FontSize, at(x, y), c, s.c_str(), s.c_str() + s.size(), 0.0f, &clip);
}

// Centres the label: 40 pixels of text in a button 100 wide start 30 from its left. A disabled
// button differs only in its dimmed label.
void button(ImDrawList* draw, ImFont* font, const PixelRect& r, const char* label, bool enabled) {
  fill(draw, r, kButton);
  const ImVec2 size = text_size(font, label);
  draw->AddText(ImVec2(static_cast<float>(r.x) + (static_cast<float>(r.width) - size.x) / 2,
                       static_cast<float>(r.y) + (static_cast<float>(r.height) - size.y) / 2),
                enabled ? kText : kDimText, label);
}

}  // namespace

// Registers the view once for its whole life, hidden or not; `areas` must outlive it, since the
// destructor takes it out again.
ImGuiStateMenuView::ImGuiStateMenuView(SdlWindowSystem& windows, Fonts& fonts, VideoAreas& areas)
    : windows_(windows), areas_(areas), face_(fonts) {
  areas_.add(static_cast<OverlayPicture&>(*this));
}

ImGuiStateMenuView::~ImGuiStateMenuView() { areas_.remove(static_cast<OverlayPicture&>(*this)); }

void ImGuiStateMenuView::show(WindowHandle window, const StateMenuPage& page) {
  owner_ = window;
  Size client = windows_.client_size(window);
  // A window without a usable size still gets a layout, as if it were 640 × 480.
  if (client.width <= 0 || client.height <= 0) client = {640, 480};
  // As large as the window shows the panel.
  const PixelRect panel = state_menu_panel(client);
  // The panel's size in client pixels, kept when the window has no SDL window or drawable, or when
  // the size worked out below is refused.
  Size drawn{panel.width, panel.height};
  if (SDL_Window* sdl_window = windows_.sdl_window(window)) {
    Size pixels;
    SDL_GL_GetDrawableSize(sdl_window, &pixels.width, &pixels.height);
    if (pixels.width > 0 && pixels.height > 0) {
      const WindowView view = windows_.view(sdl_window, pixels);
      const PixelRect shown = picture_to_area(view.in_drawable, view.client, panel);
      // The product is taken in 64 bits, as two large ints could overflow. 8192 × 8192 is exactly
      // the limit and still passes.
      if (shown.width > 0 && shown.height > 0 && std::int64_t{shown.width} * shown.height <= kMaxPanelPixels)
        drawn = {shown.width, shown.height};
    }
  }
  // Must come before draw(), which takes the picture's size and every rectangle from layout_.
  layout_ = state_menu_layout(client, drawn, page.slots.size(), kStateMenuRows);
  // When drawing fails the menu counts as hidden, and the repaint below also removes a page shown
  // earlier.
  shown_ = draw(page);
  windows_.invalidate(window);
}

void ImGuiStateMenuView::hide() {
  // Repeated calls cause no repaint. The owner may have been destroyed since show(), hence the
  // is_window() test below.
  if (!shown_) return;
  shown_ = false;
  // What the panel covered is the game's picture again.
  if (windows_.is_window(owner_)) windows_.invalidate(owner_);
}

StateMenuHit ImGuiStateMenuView::hit(Point client) {
  // layout_ outlives hide(), so without this test a click could still hit a menu no longer on
  // screen.
  if (!shown_) return {};
  return state_menu_hit(layout_, client);
}

bool ImGuiStateMenuView::current_frame(MovieFrame& frame) {
  // Empty until a first page has been drawn. The picture also stays after hide(), so a frame here
  // does not mean the menu is up; visible() tells that.
  if (picture_.pixels.empty()) return false;
  frame = picture_;
  return true;
}

// Works in two passes: ImGui paints panel, cells, texts and buttons, then the thumbnails are
// written straight into picture_. Both callbacks capture locals by reference, which holds because
// they run before draw_overlay_picture() returns.
bool ImGuiStateMenuView::draw(const StateMenuPage& page) {
  const int width = layout_.drawn.width, height = layout_.drawn.height;
  OverlayDrawing drawing;
  drawing.fill_atlas = [&](ImGuiIO& io, ImVector<ImWchar>& ranges) {
    // The atlas holds the characters of this page only.
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(io.Fonts->GetGlyphRangesDefault());
    // Any fixed text drawn below must be listed here too, or its characters may be missing from
    // the atlas.
    for (const char* s : {kTitle, kSave, kLoad, kClose, kEmpty}) builder.AddText(s);
    for (const StateMenuSlot& slot : page.slots)
      for (const std::string* s : {&slot.name_utf8, &slot.time_utf8, &slot.line_utf8}) builder.AddText(s->c_str(), s->c_str() + s->size());
    builder.BuildRanges(&ranges);
    face_.add_to_atlas(kStateMenuFontSize, ranges.Data);
  };
  drawing.draw = [&](ImDrawList& list, ImFont& face) {
    ImDrawList* draw = &list;
    ImFont* font = &face;
    text(draw, font, kStateMenuPadding, kStateMenuPadding + 4, width - 2 * kStateMenuPadding, kText, kTitle);
    // Stops at the shorter of the two lists, so slots beyond the layout's cells are not drawn.
    for (std::size_t i = 0; i < page.slots.size() && i < layout_.cells.size(); ++i) {
      const StateMenuSlot& slot = page.slots[i];
      const PixelRect& cell = layout_.cells[i];
      const PixelRect& box = layout_.thumbnail_boxes[i];
      fill(draw, cell, colour(i == page.selected ? kStateMenuSelectedColour : kStateMenuCellColour));
      // This ground stays visible wherever no thumbnail is painted over it later.
      fill(draw, box, colour(kStateMenuEmptyThumbnail));
      const int x = box.x + box.width + kStateMenuPadding;
      const int room = cell.x + cell.width - x - kStateMenuCellMargin;
      // The times stand in a column of their own, after the longest name ("オート 1").
      const int time_x = x + static_cast<int>(kStateMenuFontSize * 4.5f);
      // Clipped where the time column begins, so a long name cannot run into the time.
      text(draw, font, x, cell.y + 4, time_x - x, kText, slot.name_utf8);
      text(draw, font, time_x, cell.y + 4, cell.x + cell.width - time_x - kStateMenuCellMargin, kText,
           slot.filled ? slot.time_utf8 : kEmpty);
      // The second row has the full room beside the thumbnail. Its colour follows `usable`, not
      // `filled`: a filled slot that cannot be used keeps its time but has a dim line.
      text(draw, font, x, cell.y + 8 + static_cast<int>(kStateMenuFontSize), room, slot.usable ? kText : kDimText,
           slot.line_utf8);
    }
    // An empty page or a selection past the end gives null, which dims both Save and Load; Close
    // stays lit.
    const StateMenuSlot* selected = page.selected < page.slots.size() ? &page.slots[page.selected] : nullptr;
    button(draw, font, layout_.save, kSave, selected && selected->savable);
    button(draw, font, layout_.load, kLoad, selected && selected->usable);
    button(draw, font, layout_.close, kClose, true);
  };
  // Has to precede the thumbnails, since it assigns the whole pixel buffer anew and would wipe
  // them.
  if (!draw_overlay_picture(width, height, "states", ImGui::ColorConvertU32ToFloat4(colour(kStateMenuPanelColour)), drawing, picture_)) return false;
  for (std::size_t i = 0; i < page.slots.size() && i < layout_.thumbnail_boxes.size(); ++i) {
    const StateMenuSlot& slot = page.slots[i];
    draw_thumbnail(slot.thumbnail, slot.thumbnail_width, slot.thumbnail_height, picture_.pixels, width,
                   thumbnail_place(layout_.thumbnail_boxes[i], slot.thumbnail_width, slot.thumbnail_height));
  }
  return true;
}

}  // namespace kobu::platform::sdl
