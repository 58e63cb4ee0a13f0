/*
 * Draws each icon from circles, lines, rectangles and triangles added straight to the caller's
 * draw list. Later shapes cover earlier ones, so the coloured ground has to come before its mark.
 * The grounds follow kBoxIconSize, but the marks use fixed pixel offsets and would not grow with
 * it.
 */
#include "platform/sdl/message_box_icons.h"

namespace kobu::platform::sdl {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 48;  // smooth at 32 pixels
constexpr float kStroke = 3.0f;

const ImU32 kWhite = IM_COL32(255, 255, 255, 255);
const ImU32 kBlack = IM_COL32(0, 0, 0, 255);
const ImU32 kRed = IM_COL32(210, 40, 40, 255);
const ImU32 kBlue = IM_COL32(30, 105, 210, 255);
const ImU32 kYellow = IM_COL32(250, 200, 20, 255);
const ImU32 kAmber = IM_COL32(190, 140, 0, 255);

ImVec2 at(ImVec2 origin, float x, float y) { return {origin.x + x, origin.y + y}; }

}  // namespace

void draw_box_icon(ImDrawList& list, BoxIcon icon, ImVec2 origin) {
  const float half = kBoxIconSize / 2.0f;
  const ImVec2 centre = at(origin, half, half);
  // At 32 pixels the radius is 16 - 1 = 15, which keeps the disc a pixel inside the square.
  const float radius = half - 1;
  switch (icon) {
    case BoxIcon::Error:
      list.AddCircleFilled(centre, radius, kRed, kSegments);
      list.AddLine(at(centre, -6, -6), at(centre, 6, 6), kWhite, kStroke);
      list.AddLine(at(centre, 6, -6), at(centre, -6, 6), kWhite, kStroke);
      break;
    case BoxIcon::Question:
      list.AddCircleFilled(centre, radius, kBlue, kSegments);
      // Three quarters of a ring from the left over the top round to below its middle,
      // then the stem and the dot.
      list.PathArcTo(at(centre, 0, -4.5f), 5.0f, kPi, 2.5f * kPi, kSegments / 2);
      // The arc ends 0.5 below the centre (-4.5 + 5), so this point adds a stem of 3 pixels. The
      // path stays open when stroked; closing it would join the stem's foot to the arc's left end.
      list.PathLineTo(at(centre, 0, 3.5f));
      list.PathStroke(kWhite, 0, kStroke);
      list.AddCircleFilled(at(centre, 0, 8), 2.0f, kWhite, kSegments / 4);
      break;
    case BoxIcon::Warning:
      // The corners are (16, 2), (31, 29) and (1, 29), clockwise on the screen, as Dear ImGui
      // needs for the smoothed edge of a filled shape. The outline below repeats them and must
      // change with them.
      list.AddTriangleFilled(at(origin, half, 2), at(origin, kBoxIconSize - 1, kBoxIconSize - 3),
                             at(origin, 1, kBoxIconSize - 3), kYellow);
      list.AddTriangle(at(origin, half, 2), at(origin, kBoxIconSize - 1, kBoxIconSize - 3),
                       at(origin, 1, kBoxIconSize - 3), kAmber, 1.0f);
      list.AddRectFilled(at(origin, half - 1.5f, 10), at(origin, half + 1.5f, 21), kBlack);
      // The dot spans 23.1 to 26.9, clear of the bar that ends at 21 and of the base at 29.
      list.AddCircleFilled(at(origin, half, 25), 1.9f, kBlack, kSegments / 4);
      break;
    case BoxIcon::Information:
      list.AddCircleFilled(centre, radius, kBlue, kSegments);
      list.AddCircleFilled(at(centre, 0, -7.5f), 2.2f, kWhite, kSegments / 4);
      list.AddRectFilled(at(centre, -1.5f, -3), at(centre, 1.5f, 9), kWhite);
      break;
    case BoxIcon::None:
      break;
  }
}

}  // namespace kobu::platform::sdl
