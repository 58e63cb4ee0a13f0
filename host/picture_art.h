#pragma once
// Pictures of the program's own written as text, one character a pixel, so that they can be
// read and changed in the source.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/window_system.h"

namespace kobu::host {

struct ArtColour {
  char symbol;
  std::uint32_t argb;  // 0xAARRGGBB; alpha 0 is a transparent pixel
};

// The picture drawn by `rows` (top row first) in the palette's colours. Empty (no pixels,
// size 0) when the rows differ in length or a character has no colour.
platform::ProgramPicture picture_from_art(int resource, std::span<const std::string_view> rows,
                                          std::span<const ArtColour> palette);

}  // namespace kobu::host
