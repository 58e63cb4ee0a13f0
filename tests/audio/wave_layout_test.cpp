/*
 * Checks where find_wave_layout places the sample bytes of a wave file held in memory, and which
 * format it reads. Each case builds a file image, usually by damaging one well-formed wave, and
 * passes it through layout_of. Images lacking a usable format record or data tag must give no
 * layout at all.
 */
#include "audio/wave_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/sound_files.h"

namespace kobu::audio {
namespace {

std::optional<WaveLayout> layout_of(const std::string& file) {
  return find_wave_layout(reinterpret_cast<const std::uint8_t*>(file.data()), static_cast<std::int32_t>(file.size()));
}

TEST(WaveLayout, FormatRecordAndDataPayloadAreFoundByTheirTags) {
  const std::string plain = testing::make_wave(1, 2, 22050, 16, std::string(100, 'x'));
  struct Case {
    std::string name, file;
    bool found;
    std::int32_t start, end, channels, rate;
  };
  std::string junk_first = "JUNKdata1234" + plain;  // a "data" before the format record is passed by
  std::string long_payload = plain;
  long_payload[40] = static_cast<char>(0xFF);  // says 255 + 100 bytes, the file has 100
  // The plain header takes 44 bytes, so 100 payload bytes span 44 to 144. Twelve bytes in front
  // shift both ends, to 56 and 156. A payload size beyond the file is cut to its end, again 144.
  const Case kCases[] = {
      {"plain", plain, true, 44, 144, 2, 22050},
      {"tags after other bytes", junk_first, true, 56, 156, 2, 22050},
      {"payload past the end", long_payload, true, 44, 144, 2, 22050},
      {"no fmt", plain.substr(0, 12) + "xxxx" + plain.substr(16), false, 0, 0, 0, 0},
      {"no data", plain.substr(0, 36) + "atad" + plain.substr(40), false, 0, 0, 0, 0},
      {"record cut short", plain.substr(0, 30), false, 0, 0, 0, 0},
      {"data tag at the very end", plain.substr(0, 40), false, 0, 0, 0, 0},
      {"nothing", "", false, 0, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    const std::optional<WaveLayout> l = layout_of(c.file);
    ASSERT_EQ(l.has_value(), c.found) << c.name;
    if (!l) continue;
    EXPECT_EQ(l->pcm_start, c.start) << c.name;
    EXPECT_EQ(l->pcm_end, c.end) << c.name;
    EXPECT_EQ(l->format.channels, c.channels) << c.name;
    EXPECT_EQ(l->format.samples_per_sec, static_cast<std::uint32_t>(c.rate)) << c.name;
    // Fixed numbers suffice because every found case has the same format: 2 channels of 2 bytes
    // make 4 per frame, and 22050 * 4 is 88200.
    EXPECT_EQ(l->format.avg_bytes_per_sec, 88200u) << c.name;
    EXPECT_EQ(l->format.block_align, 4u) << c.name;
  }
}

}  // namespace
}  // namespace kobu::audio
