/*
 * Turns text rows into pixels by looking each character up in a palette, and gives up with an
 * empty picture at the first row or character that does not fit.
 */
#include "host/picture_art.h"

#include <algorithm>

namespace kobu::host {

platform::ProgramPicture picture_from_art(int resource, std::span<const std::string_view> rows,
                                          std::span<const ArtColour> palette) {
  platform::ProgramPicture picture;
  picture.resource = resource;
  if (rows.empty()) return picture;
  const std::size_t width = rows.front().size();
  // Filled apart from the picture, so that a return halfway leaves its size 0 and its pixels
  // empty.
  std::vector<std::uint32_t> pixels;
  pixels.reserve(width * rows.size());
  for (const std::string_view row : rows) {
    if (row.size() != width) return picture;
    for (const char symbol : row) {
      const auto colour = std::find_if(palette.begin(), palette.end(), [&](const ArtColour& c) { return c.symbol == symbol; });
      if (colour == palette.end()) return picture;
      pixels.push_back(colour->argb);
    }
  }
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(rows.size());
  picture.pixels = std::move(pixels);
  return picture;
}

}  // namespace kobu::host
