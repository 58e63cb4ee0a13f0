// Picture files as the loader tells them apart and as the size query reads their headers,
// then prepared and drawn the way a load draws whatever format it recognised.
#include "screen/image_loader.h"
#include "screen/picture_format.h"
#include "tests/fuzz/fuzz_entry.h"
#include "tests/fuzz/support/target_frames.h"

namespace kobu::fuzz {

int fuzz_picture_probe(const std::uint8_t* data, std::size_t size) {
  static const screen::GammaTables tables;
  const screen::PictureFormat format = screen::recognise_format(data, size);
  const std::optional<screen::PictureSize> probed = screen::read_picture_size(data, size);
  // Every recognised format has its size fields within the first 30 bytes.
  KOBU_FUZZ_EXPECT(format == screen::PictureFormat::Unknown || size < 0x1E || probed.has_value());

  const screen::PreparedPicture picture = screen::prepare_picture(data, size, tables, false);
  KOBU_FUZZ_EXPECT(picture.format == format);
  TargetFrames frames;
  const Landing& l = kLandings[size % kLandings.size()];
  screen::draw_prepared(*frames.indexed, picture, l.x, l.y, l.alpha, false, nullptr);
  screen::draw_prepared(*frames.true_colour, picture, l.x, l.y, l.alpha, false, nullptr);
  return 0;
}

}  // namespace kobu::fuzz
