// A movie's sound track at a rate no sound card plays is not played (at hundreds of
// megahertz the resampler spent seconds setting up); the same track at an ordinary rate,
// and at the lowest and highest rates taken, is.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/movie/movie_stream.h"
#include "tests/support/temp_dir.h"

namespace kobu::platform {
namespace {

// A sound-only movie (Cryo APC, ADPCM): the signature, two words, the rate at byte 16,
// then what a fuzzer left of the rest.
std::string apc_file(std::uint32_t rate) {
  std::string bytes = "CRYO_APC";
  bytes += std::string("\x0c\x0c\x0c\x0c\x0c\x29\x4c\x01", 8);
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(rate >> (8 * i));
  bytes += std::string(94, '\x36');
  bytes += std::string("\x40\x00\xea", 3);
  bytes += std::string(13, '\xb3') + '\0' + '\xb3' + '\xc8' + std::string(8, '\xb3') + '\x2a' +
           std::string(2, '\xb3');
  return bytes;
}

TEST(MovieSoundRate, AnImpossibleRateLeavesNothingToPlay) {
  kobu::testing::TempDir dir;
  for (const auto& [rate, plays] : {std::pair{22050u, true}, std::pair{1000u, true}, std::pair{768000u, true},
                                    std::pair{999u, false}, std::pair{768001u, false}, std::pair{1000000u, false}}) {
    const std::string path = dir.write("sound.apc", apc_file(rate));
    MovieStream stream(true);
    EXPECT_EQ(stream.open(path), plays) << rate;
    EXPECT_EQ(stream.has_audio(), plays) << rate;
    EXPECT_FALSE(stream.has_video()) << rate;
  }
}

}  // namespace
}  // namespace kobu::platform
