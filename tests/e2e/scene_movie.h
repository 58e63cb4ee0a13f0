#pragma once
// The movie tests/scripts/play_movie.s plays: a second of ten 32 x 24 pictures, each a
// colour of its own, and (when asked) a second of a steady sound.
#include <cstdint>

#include "platform/movie/movie_writer.h"

namespace kobu::testing {

inline platform::TestMovie scene_movie(bool with_sound) {
  platform::TestMovie m;
  m.width = 32;
  m.height = 24;
  for (std::uint32_t i = 0; i < 10; ++i) m.colours.push_back((0x18u * (i + 1)) << 16 | 0x4000u | (0xF0u - 0x10u * i));
  if (!with_sound) return m;
  m.sample_rate = 44100;
  m.samples.assign(44100 * 2, 0);
  for (std::size_t i = 0; i < m.samples.size(); i += 2) {
    m.samples[i] = static_cast<std::int16_t>(1000 + i / 2 % 500);
    m.samples[i + 1] = -2000;
  }
  return m;
}

}  // namespace kobu::testing
