#pragma once
// Sound files the tests make themselves, and the references they are checked against:
// Ogg Vorbis encoded with libvorbisenc and decoded with libvorbisfile (a decoder other
// than the runtime's), WAVE files built byte by byte.
#include <cstdint>
#include <string>
#include <vector>

namespace kobu::testing {

// Interleaved float frames encoded as Ogg Vorbis.
std::string encode_ogg(const std::vector<float>& interleaved, int channels, long rate);
// `seconds` of a sine of `hz` at amplitude `level`, the right side (if any) at twice the
// frequency.
std::vector<float> sine_frames(double seconds, long rate, int channels, double hz, double level);

struct DecodedOgg {
  int channels = 0;
  long rate = 0;
  std::vector<std::vector<float>> samples;  // per channel
};
DecodedOgg decode_ogg(const std::string& file);
// Decodes the whole file keeping nothing (a yardstick of decoding alone): its seconds.
double decode_ogg_seconds(const std::string& file);

// A plain WAVE file: "RIFF", "fmt " with a 16-byte record, "data".
std::string make_wave(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                      const std::string& payload);
// Little-endian 16-bit samples as bytes.
std::string pcm16(const std::vector<std::int16_t>& samples);

// The samples of a WAVE file read directly (16-bit PCM), its rate and channels.
struct WaveSamples {
  int channels = 0;
  std::uint32_t rate = 0;
  std::vector<std::int16_t> samples;
};
WaveSamples read_wave16(const std::string& file);

}  // namespace kobu::testing
