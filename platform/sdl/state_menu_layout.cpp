/*
 * Works out where the parts of the save-state menu go, shrinks a slot's picture to its thumbnail,
 * and finds which part a point is on. Two coordinate spaces are in use: the panel lies in the
 * client area, while cells, thumbnail boxes and buttons lie in the panel's own picture, which may
 * be larger. No state is kept between calls, so hit testing needs the layout the menu was drawn
 * with. A thumbnail goes from its box through thumbnail_place to draw_thumbnail.
 */
#include "platform/sdl/state_menu_layout.h"

#include <algorithm>

namespace kobu::platform::sdl {
namespace {

// The right and bottom edges are outside, so touching rectangles never share a point and an empty
// one holds none.
bool inside(const PixelRect& r, Point p) { return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height; }

}  // namespace

PixelRect state_menu_panel(Size client) {
  // At least one pixel each way, since state_menu_hit divides by the panel's size. A client of 640
  // x 480 gives 608 x 448.
  return {kStateMenuInset, kStateMenuInset, std::max(1, client.width - 2 * kStateMenuInset),
          std::max(1, client.height - 2 * kStateMenuInset)};
}

StateMenuLayout state_menu_layout(Size client, Size drawn, std::size_t slots, std::size_t rows) {
  StateMenuLayout layout;
  layout.panel = state_menu_panel(client);
  layout.drawn = {std::max(1, drawn.width), std::max(1, drawn.height)};
  const int width = layout.drawn.width, height = layout.drawn.height;
  const int column_width = std::max(1, (width - 2 * kStateMenuPadding - (kStateMenuColumns - 1) * kStateMenuGap) / kStateMenuColumns);
  // No rows counts as one; the row height and each slot's place are divided by this.
  const int row_count = static_cast<int>(std::max<std::size_t>(1, rows));
  const int row_height =
      std::max(1, (height - 2 * kStateMenuPadding - kStateMenuHeader - kStateMenuFooter) / row_count);
  // A thumbnail box of the 4:3 shape of most games' windows, as tall as the row allows.
  const int box_height = std::max(1, row_height - 2 * kStateMenuCellMargin);
  const int box_width = box_height * 4 / 3;
  for (std::size_t i = 0; i < slots; ++i) {
    // Slots run down a column before the next begins: with 5 rows, slot 7 is in column 1, row 2.
    const int column = static_cast<int>(i / static_cast<std::size_t>(row_count));
    const int row = static_cast<int>(i % static_cast<std::size_t>(row_count));
    const PixelRect cell{kStateMenuPadding + column * (column_width + kStateMenuGap),
                         kStateMenuPadding + kStateMenuHeader + row * row_height, column_width, row_height - 1};
    layout.cells.push_back(cell);
    layout.thumbnail_boxes.push_back(
        {cell.x + kStateMenuCellMargin, cell.y + kStateMenuCellMargin, box_width, box_height});
  }
  // The buttons are laid from the right edge leftwards: a picture 608 wide puts close at 480, load
  // at 352 and save at 224.
  const int button_y = height - kStateMenuPadding - kStateMenuButtonHeight;
  const int step = kStateMenuButtonWidth + kStateMenuGap;
  const int right = width - kStateMenuPadding;
  layout.close = {right - kStateMenuButtonWidth, button_y, kStateMenuButtonWidth, kStateMenuButtonHeight};
  layout.load = {right - kStateMenuButtonWidth - step, button_y, kStateMenuButtonWidth, kStateMenuButtonHeight};
  layout.save = {right - kStateMenuButtonWidth - 2 * step, button_y, kStateMenuButtonWidth, kStateMenuButtonHeight};
  return layout;
}

PixelRect thumbnail_place(const PixelRect& box, int width, int height) {
  if (width <= 0 || height <= 0) return {box.x, box.y, 0, 0};
  // The larger of the two reductions decides; in 64 bits, for any picture.
  int w = box.width, h = static_cast<int>(std::int64_t{box.width} * height / width);
  // Width is tried first. In a 93 x 70 box, 640 x 480 becomes 93 x 69, but 480 x 640 would be 124
  // high, so it becomes 52 x 70.
  if (h > box.height) {
    h = box.height;
    w = static_cast<int>(std::int64_t{box.height} * width / height);
  }
  w = std::max(1, w);
  h = std::max(1, h);
  return {box.x + (box.width - w) / 2, box.y + (box.height - h) / 2, w, h};
}

void draw_thumbnail(const std::vector<std::uint32_t>& source, int width, int height, std::vector<std::uint32_t>& target,
                    int target_width, const PixelRect& place) {
  if (width <= 0 || height <= 0 || source.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) ||
      target_width <= 0)
    return;
  const int target_height = static_cast<int>(target.size() / static_cast<std::size_t>(target_width));
  // Only the loop bounds are clipped to the target; sampling still counts from the place's corner,
  // so a picture partly outside is cut, not shifted. An empty place never reaches the divisions.
  for (int y = std::max(0, place.y); y < std::min(target_height, place.y + place.height); ++y) {
    // The source pixel whose centre is nearest the target pixel's.
    const auto sy = static_cast<std::size_t>((std::int64_t{y - place.y} * 2 + 1) * height / (std::int64_t{place.height} * 2));
    for (int x = std::max(0, place.x); x < std::min(target_width, place.x + place.width); ++x) {
      const auto sx = static_cast<std::size_t>((std::int64_t{x - place.x} * 2 + 1) * width / (std::int64_t{place.width} * 2));
      target[static_cast<std::size_t>(y) * static_cast<std::size_t>(target_width) + static_cast<std::size_t>(x)] =
          source[sy * static_cast<std::size_t>(width) + sx];
    }
  }
}

// Points outside the panel or between its parts give the default hit. The panel test comes first,
// which keeps the scaled point within the drawn picture.
StateMenuHit state_menu_hit(const StateMenuLayout& layout, Point client) {
  if (!inside(layout.panel, client)) return {};
  // The client point in the panel's picture.
  const Point in_panel{
      static_cast<int>(std::int64_t{client.x - layout.panel.x} * layout.drawn.width / layout.panel.width),
      static_cast<int>(std::int64_t{client.y - layout.panel.y} * layout.drawn.height / layout.panel.height)};
  if (inside(layout.save, in_panel)) return {StateMenuHit::Kind::Save, 0};
  if (inside(layout.load, in_panel)) return {StateMenuHit::Kind::Load, 0};
  if (inside(layout.close, in_panel)) return {StateMenuHit::Kind::Close, 0};
  for (std::size_t i = 0; i < layout.cells.size(); ++i)
    if (inside(layout.cells[i], in_panel)) return {StateMenuHit::Kind::Slot, i};
  return {};
}

}  // namespace kobu::platform::sdl
