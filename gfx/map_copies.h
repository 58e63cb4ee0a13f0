#pragma once
// The coordinate-map copy `uvcopy`: each pixel of a map rectangle names the texture pixel
// that is put at the matching destination point.
#include <cstdint>

#include "gfx/draw_context.h"
#include "gfx/frame.h"

namespace kobu::gfx {

// The map rectangle (mx, my, w, h) is clipped against the destination at (dx, dy) and the
// map; the texture is not. A 32-bit map pixel with alpha ≥ 1 holds u in bits 0..11 and v
// in bits 12..23, and the texture colour there is blended by its own alpha into a 32-bit
// destination (alpha byte 255). A 24-bit map holds u in its first byte and v in the other
// two; white is skipped, and the colour is stored plain. An 8-bit map puts texture pixel
// (0, 0) for every byte but 0. Texture points outside read 0. Marks the clipped rectangle.
void uvcopy(const DrawContext& ctx, Frame& texture, Frame& map, std::int32_t mx, std::int32_t my, Frame& dest,
            std::int32_t dx, std::int32_t dy, std::int32_t w, std::int32_t h);

}  // namespace kobu::gfx
