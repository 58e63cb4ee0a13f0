#pragma once
// Where the menu of save-state slots puts its parts: the panel, inset from the game's
// client area, and inside it, in pixels of the panel's own picture (which is drawn as large
// as the window shows the panel, so that an enlarged window shows it sharp), a header
// line, the slots in a grid of two columns, each a thumbnail with its name, time and last
// line beside it, and a row of buttons at the bottom.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/display.h"
#include "platform/state_menu_view.h"
#include "platform/window_system.h"

namespace kobu::platform::sdl {

inline constexpr int kStateMenuInset = 16;  // between the panel and the window's edges
inline constexpr int kStateMenuPadding = 8;
inline constexpr int kStateMenuHeader = 24;
inline constexpr int kStateMenuFooter = 28;
inline constexpr int kStateMenuColumns = 2;
inline constexpr int kStateMenuGap = 8;          // between the columns
inline constexpr int kStateMenuCellMargin = 3;   // around a thumbnail in its cell
inline constexpr int kStateMenuButtonWidth = 120;
inline constexpr int kStateMenuButtonHeight = 22;
inline constexpr float kStateMenuFontSize = 14.0f;
// Colours, 0xAARRGGBB.
inline constexpr std::uint32_t kStateMenuPanelColour = 0xFF0F1224;
inline constexpr std::uint32_t kStateMenuCellColour = 0xFF1C2140;
inline constexpr std::uint32_t kStateMenuSelectedColour = 0xFF3A4A8C;
inline constexpr std::uint32_t kStateMenuEmptyThumbnail = 0xFF2A2F4A;

struct StateMenuLayout {
  PixelRect panel;                      // in the client area
  Size drawn;                           // the panel's picture
  std::vector<PixelRect> cells;         // in the panel's picture, one per slot
  std::vector<PixelRect> thumbnail_boxes;  // in the panel: where a slot's thumbnail fits
  PixelRect save, load, close;          // the buttons, in the panel
};

// The panel over a client area of that size.
PixelRect state_menu_panel(Size client);
// The layout of a panel over a client area of that size whose picture is `drawn` pixels
// (the panel's size, or larger in a window that enlarges the client area), for `slots`
// slots in columns of `rows` each.
StateMenuLayout state_menu_layout(Size client, Size drawn, std::size_t slots, std::size_t rows);

// Where a picture of that size is drawn in its box: as large as fits, its shape kept,
// centred.
PixelRect thumbnail_place(const PixelRect& box, int width, int height);

// Draws `source` (width x height, rows top-down) into `target` (target_width pixels a row)
// at `place`, each pixel the source's nearest one.
void draw_thumbnail(const std::vector<std::uint32_t>& source, int width, int height, std::vector<std::uint32_t>& target,
                    int target_width, const PixelRect& place);

// What a point of the client area is on.
StateMenuHit state_menu_hit(const StateMenuLayout& layout, Point client);

}  // namespace kobu::platform::sdl
