// Writes the demo game's music and sounds (composed in demo_music.h) into the folder given on
// the command line:
//   hill.mid                 the night's melody, a Standard MIDI File of format 0
//   se/select.wav            the cursor's tick (WAVE, 16-bit mono)
//   se/decide.ogg            the bell of a chosen answer (Ogg Vorbis)
//   disc/cd/track01.flac     the title's music box, and track02.flac the ending's (FLAC)
//   disc/KOBUDEMO/bgm256.atm the file by which the game knows its disc
// libsndfile writes the WAVE, Ogg Vorbis (through libvorbis) and FLAC files.
#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "examples/demo/demo_music.h"

namespace {

using kobu::demo::kRate;

bool write_sound(const std::string& path, int format, const std::vector<std::int16_t>& mono, double quality = -1) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  if (quality >= 0) sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  const sf_count_t n = static_cast<sf_count_t>(mono.size());
  const bool ok = sf_writef_short(file, mono.data(), n) == n;
  return sf_close(file) == 0 && ok;
}

// --- The MIDI file ------------------------------------------------------------------------

struct Event {
  int tick;
  int order;  // at the same tick: notes end before others start
  std::vector<std::uint8_t> bytes;
};

void put_number(std::vector<std::uint8_t>& out, int value) {  // variable-length quantity
  std::uint8_t groups[5];
  int n = 0;
  do groups[n++] = static_cast<std::uint8_t>(value & 0x7F), value >>= 7;
  while (value > 0);
  while (n > 1) out.push_back(groups[--n] | 0x80);
  out.push_back(groups[0]);
}

void put_be(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void add_note(std::vector<Event>& events, int channel, int key, int velocity, int start, int length) {
  const auto c = static_cast<std::uint8_t>(channel);
  const auto k = static_cast<std::uint8_t>(key);
  events.push_back({start, 1, {static_cast<std::uint8_t>(0x90 | c), k, static_cast<std::uint8_t>(velocity)}});
  events.push_back({start + length, 0, {static_cast<std::uint8_t>(0x80 | c), k, 0}});
}

std::vector<std::uint8_t> hill_midi() {
  using namespace kobu::demo;
  std::vector<Event> events;
  const std::uint32_t us_per_quarter = 60'000'000 / kTempoBpm;
  events.push_back({0,
                    0,
                    {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(us_per_quarter >> 16),
                     static_cast<std::uint8_t>(us_per_quarter >> 8), static_cast<std::uint8_t>(us_per_quarter)}});
  events.push_back({0, 0, {0xC0, kMelodyProgram}});
  events.push_back({0, 0, {0xC1, kPadProgram}});
  events.push_back({0, 0, {0xB1, 7, 80}});  // the pad a little back
  for (const Note& n : kMelody)
    add_note(events, 0, n.key, kMelodyVelocity, n.start * kTicksPerEighth, n.length * kTicksPerEighth - 12);
  for (int bar = 0; bar < 8; ++bar)
    for (int key : kPad[bar]) add_note(events, 1, key, kPadVelocity, bar * 8 * kTicksPerEighth, 8 * kTicksPerEighth);
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::vector<std::uint8_t> track;
  int now = 0;
  for (const Event& e : events) {
    put_number(track, e.tick - now);
    now = e.tick;
    track.insert(track.end(), e.bytes.begin(), e.bytes.end());
  }
  put_number(track, 0);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});
  std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd'};
  put_be(file, 6, 4);
  put_be(file, 0, 2);  // format 0: one track
  put_be(file, 1, 2);
  put_be(file, kTicksPerQuarter, 2);
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  put_be(file, static_cast<std::uint32_t>(track.size()), 4);
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

bool write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_sounds OUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::error_code ec;
  for (const char* sub : {"se", "disc/cd", "disc/KOBUDEMO"}) std::filesystem::create_directories(dir + "/" + sub, ec);
  const std::string marker = "demo disc\n";
  const bool ok =
      write_bytes(dir + "/hill.mid", hill_midi()) &&
      write_sound(dir + "/se/select.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, kobu::demo::select_sound()) &&
      write_sound(dir + "/se/decide.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, kobu::demo::decide_sound(), 0.3) &&
      write_sound(dir + "/disc/cd/track01.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, kobu::demo::disc_track(1)) &&
      write_sound(dir + "/disc/cd/track02.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, kobu::demo::disc_track(2)) &&
      write_bytes(dir + "/disc/KOBUDEMO/bgm256.atm", std::vector<std::uint8_t>(marker.begin(), marker.end()));
  if (!ok) std::fprintf(stderr, "make_demo_sounds: cannot write into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
