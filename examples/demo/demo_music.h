#pragma once
// The demo game's music and sounds, composed here: the hill's melody for the MIDI file, the
// two disc tracks and the sound effects, all made from arithmetic. The build's generators
// write them into the game folder; the tests hear them again in what the game mixed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kobu::demo {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// --- The hill's melody (MIDI) -------------------------------------------------------------

constexpr int kTempoBpm = 100;
constexpr int kTicksPerQuarter = 480;
constexpr int kTicksPerEighth = kTicksPerQuarter / 2;

struct Note {
  int key;     // MIDI key number, 60 = middle C
  int start;   // in eighths from the beginning
  int length;  // in eighths
};

// Eight bars of four beats on an ocarina. It opens on a long E5, a whole bar, while the
// night settles.
constexpr Note kMelody[] = {
    {76, 0, 8},                                          // E5
    {74, 8, 2},  {76, 10, 2}, {79, 12, 4},               // D5 E5 G5
    {81, 16, 3}, {79, 19, 1}, {76, 20, 4},               // A5 G5 E5
    {74, 24, 2}, {72, 26, 2}, {74, 28, 4},               // D5 C5 D5
    {76, 32, 2}, {79, 34, 2}, {81, 36, 2}, {84, 38, 2},  // E5 G5 A5 C6
    {81, 40, 4}, {79, 44, 4},                            // A5 G5
    {76, 48, 2}, {74, 50, 2}, {72, 52, 2}, {74, 54, 2},  // E5 D5 C5 D5
    {72, 56, 8},                                         // C5
};
constexpr int kMelodyProgram = 79;  // General MIDI ocarina (programs counted from 0)
constexpr int kMelodyVelocity = 100;

// A soft string pad under it, one chord a bar: C, Am, F, G, C, F, G, C.
constexpr int kPad[8][3] = {{48, 52, 55}, {45, 48, 52}, {41, 45, 48}, {43, 47, 50},
                            {48, 52, 55}, {41, 45, 48}, {43, 47, 50}, {48, 52, 55}};
constexpr int kPadProgram = 48;  // string ensemble
constexpr int kPadVelocity = 36;

inline double key_frequency(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

// --- Disc tracks: a music box ------------------------------------------------------------

// One plucked tone of the music box: a quick rise, then a long fall, with its octave.
inline void pluck(std::vector<double>& out, double at_seconds, double frequency, double peak) {
  const std::size_t from = static_cast<std::size_t>(at_seconds * kRate);
  for (std::size_t i = from; i < out.size(); ++i) {
    const double t = static_cast<double>(i - from) / kRate;
    const double envelope = std::min(1.0, t / 0.004) * std::exp(-t / 0.45);
    out[i] += peak * envelope * (std::sin(2 * kPi * frequency * t) + 0.3 * std::sin(4 * kPi * frequency * t));
  }
}

// Track 1 plays under the day's title, track 2 under the ending: four seconds each, mono at
// 44100 Hz. The peaks stay below half the 16-bit range.
inline std::vector<std::int16_t> disc_track(int track) {
  std::vector<double> mix(4 * kRate, 0.0);
  if (track == 1) {
    // Arpeggios of C, F, G and C in eighths at 120 beats a minute.
    const int chords[4][4] = {{72, 76, 79, 84}, {72, 77, 81, 84}, {71, 74, 79, 83}, {72, 76, 79, 84}};
    for (int bar = 0; bar < 4; ++bar)
      for (int k = 0; k < 4; ++k) {
        const int up = k < 3 ? k : 3;
        pluck(mix, bar + k * 0.25, key_frequency(chords[bar][up]), 3600);
        pluck(mix, bar + 1 - (k + 1) * 0.25 + 0.125, key_frequency(chords[bar][3 - k]), 2000);
      }
  } else {
    // A slower close in F: a falling line over a low F and C.
    const int line[8] = {77, 76, 74, 72, 70, 69, 67, 65};
    for (int k = 0; k < 8; ++k) pluck(mix, k * 0.5, key_frequency(line[k]), 4200);
    pluck(mix, 0.0, key_frequency(53), 3000);
    pluck(mix, 2.0, key_frequency(48), 3000);
  }
  std::vector<std::int16_t> samples(mix.size());
  for (std::size_t i = 0; i < mix.size(); ++i)
    samples[i] = static_cast<std::int16_t>(std::clamp(std::lround(mix[i]), -16000L, 16000L));
  return samples;
}

// --- Sound effects -------------------------------------------------------------------------

// Mono 44100 Hz: a short tone falling from `from` to `to` Hz over `seconds`, fading out.
inline std::vector<std::int16_t> chirp(double seconds, double from, double to, double peak) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(seconds * kRate));
  double phase = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(out.size());
    phase += 2 * kPi * (from + (to - from) * t) / kRate;
    out[i] = static_cast<std::int16_t>(std::lround(peak * (1 - t) * (1 - t) * std::sin(phase)));
  }
  return out;
}

// The cursor's tick when the choice moves (a WAVE file).
inline std::vector<std::int16_t> select_sound() { return chirp(0.06, 1760, 1320, 9000); }

// The bell when an answer is chosen (an Ogg Vorbis file): a fifth, ringing out.
inline std::vector<std::int16_t> decide_sound() {
  std::vector<double> mix(kRate * 6 / 10, 0.0);
  pluck(mix, 0.0, key_frequency(84), 4000);
  pluck(mix, 0.04, key_frequency(91), 3000);
  std::vector<std::int16_t> out(mix.size());
  for (std::size_t i = 0; i < mix.size(); ++i) {
    const double fade = 1.0 - static_cast<double>(i) / static_cast<double>(mix.size());
    out[i] = static_cast<std::int16_t>(std::lround(mix[i] * fade));
  }
  return out;
}

// The shooting star's shimmer, in the movie: interleaved stereo at `rate`, a falling glissando
// that moves from the right to the left as the star crosses the sky.
inline std::vector<std::int16_t> star_sound(int rate, double seconds) {
  const std::size_t n = static_cast<std::size_t>(rate * seconds);
  std::vector<std::int16_t> out(2 * n);
  double phase = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(n);
    phase += 2 * kPi * (2400 - 1600 * t) / rate;
    const double tremble = 0.6 + 0.4 * std::sin(2 * kPi * 11 * t * seconds);
    const double v = 5000 * std::sin(kPi * t) * tremble * std::sin(phase);
    out[2 * i] = static_cast<std::int16_t>(std::lround(v * (0.3 + 0.7 * (1 - t))));
    out[2 * i + 1] = static_cast<std::int16_t>(std::lround(v * (0.3 + 0.7 * t)));
  }
  return out;
}

}  // namespace kobu::demo
