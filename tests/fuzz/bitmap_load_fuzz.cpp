// Windows bitmap files as the picture loader reads them, placed into frames of both depths.
#include "screen/bmp_loader.h"
#include "tests/fuzz/fuzz_entry.h"
#include "tests/fuzz/support/target_frames.h"

namespace kobu::fuzz {

int fuzz_bitmap_load(const std::uint8_t* data, std::size_t size) {
  const std::optional<screen::BitmapView> bitmap = screen::parse_bitmap(data, size);
  if (!bitmap) return 0;
  KOBU_FUZZ_EXPECT(bitmap->width > 0 && bitmap->height > 0 && bitmap->rows_offset <= size);
  KOBU_FUZZ_EXPECT(bitmap->stride >= std::int64_t{bitmap->width} * (bitmap->bits / 8) && bitmap->stride % 4 == 0);
  TargetFrames frames;
  for (const Landing& l : kLandings) {
    screen::place_bitmap(*frames.indexed, *bitmap, l.x, l.y, l.alpha, nullptr);
    screen::place_bitmap(*frames.true_colour, *bitmap, l.x, l.y, l.alpha, nullptr);
  }
  return 0;
}

}  // namespace kobu::fuzz
