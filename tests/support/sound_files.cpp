/*
 * Makes sound files in memory and takes them apart again, so tests need no recorded samples. Float
 * frames pass through the libvorbis encoder into Ogg pages gathered in one string, and
 * libvorbisfile reads such a string back through a read callback. One decoding loop serves both
 * the decoder that keeps samples and the one that only counts them. WAVE headers are written and
 * read with little-endian helpers working directly on strings.
 */
#include "tests/support/sound_files.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <ctime>

namespace kobu::testing {
namespace {

void append_page(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
  out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

// A read position over a borrowed string, which must outlive the decoding. pos stays at or below
// the string's size, so the subtraction in read_memory cannot wrap.
struct Memory {
  const std::string* bytes;
  std::size_t pos = 0;
};

// Follows the contract of fread: the result counts whole items, and 0 at the end of the string
// tells libvorbisfile that the file is over.
std::size_t read_memory(void* to, std::size_t size, std::size_t count, void* source) {
  auto* m = static_cast<Memory*>(source);
  const std::size_t n = std::min(size * count, m->bytes->size() - m->pos);
  std::memcpy(to, m->bytes->data() + m->pos, n);
  m->pos += n;
  return size == 0 ? 0 : n / size;
}

void put16(std::string& s, std::uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}
// Each char goes through uint8_t first, since a signed char of 0xFF would otherwise widen to -1
// and set all the upper bits. Both bytes must lie inside the string.
std::uint32_t get16(const std::string& s, std::size_t at) {
  return static_cast<std::uint8_t>(s[at]) | (static_cast<std::uint8_t>(s[at + 1]) << 8);
}
std::uint32_t get32(const std::string& s, std::size_t at) { return get16(s, at) | (get16(s, at + 2) << 16); }

}  // namespace

// Encodes at variable bit rate with quality 0.4. channels must not be 0, as the frame count is
// divided by it.
std::string encode_ogg(const std::vector<float>& interleaved, int channels, long rate) {
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_encode_init_vbr(&info, channels, rate, 0.4f);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  // The fixed serial number keeps the stream's identity the same from run to run.
  ogg_stream_init(&stream, 1234);
  ogg_packet id, comments, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &codebooks);
  ogg_stream_packetin(&stream, &id);
  ogg_stream_packetin(&stream, &comments);
  ogg_stream_packetin(&stream, &codebooks);
  std::string out;
  // Flushing closes the page after the three headers even if it is not full, because Vorbis audio
  // has to begin on a fresh page.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) append_page(out, page);
  // An incomplete last frame is dropped: 5 stereo samples make 2 frames.
  const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
  bool eos = false;
  for (std::size_t done = 0; !eos;) {
    // 2500 frames go in as 1024, 1024 and 452; the next round finds 0 left and announces the end.
    const std::size_t n = std::min<std::size_t>(1024, frames - done);
    if (n == 0) {
      // Zero frames mark the end of the input. libvorbis then flags its last packet, and the page
      // carrying that flag ends the outer loop.
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buffer[c][i] = interleaved[(done + i) * channels + c];
      vorbis_analysis_wrote(&dsp, static_cast<int>(n));
      done += n;
    }
    // A chunk may complete no block or several, so everything that is ready is drained before more
    // input goes in.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          append_page(out, page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  // Torn down in reverse order of set-up, since the block refers to the dsp state and that to
  // info.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

// The frame count is cut to a whole number: 0.0001 s at 44100 Hz is 4.41, so 4 frames. Channel c
// sounds at hz * (c + 1), which lets a test notice swapped channels.
std::vector<float> sine_frames(double seconds, long rate, int channels, double hz, double level) {
  const auto frames = static_cast<std::size_t>(seconds * static_cast<double>(rate));
  std::vector<float> out(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      out[i * channels + c] =
          static_cast<float>(level * std::sin(2 * M_PI * hz * (c + 1) * static_cast<double>(i) / static_cast<double>(rate)));
  return out;
}

namespace {

// Calls `take` with every block libvorbisfile decodes from the file in memory; false when
// the file does not open.
template <typename Take>
bool decode_blocks(const std::string& file, int& channels, long& rate, Take take) {
  Memory memory{&file};
  OggVorbis_File vf;
  // Without a seek callback the library reads straight through; without a close callback the
  // string stays the caller's.
  const ov_callbacks callbacks{read_memory, nullptr, nullptr, nullptr};
  if (ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks) != 0) return false;
  const vorbis_info* info = ov_info(&vf, -1);
  channels = info->channels;
  rate = info->rate;
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    // pcm points into the library's own memory, good only until the next read, so `take` must copy
    // what it keeps. Zero is the end and a negative value an error; both end the loop.
    const long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n <= 0) break;
    take(pcm, n);
  }
  ov_clear(&vf);
  return true;
}

}  // namespace

// channels is set before the first block arrives, so the lambda can size samples by it. A file
// that does not open gives 0 channels and no samples.
DecodedOgg decode_ogg(const std::string& file) {
  DecodedOgg d;
  decode_blocks(file, d.channels, d.rate, [&](float** pcm, long n) {
    d.samples.resize(static_cast<std::size_t>(d.channels));
    for (int c = 0; c < d.channels; ++c) d.samples[c].insert(d.samples[c].end(), pcm[c], pcm[c] + n);
  });
  return d;
}

double decode_ogg_seconds(const std::string& file) {
  int channels = 0;
  long rate = 0, frames = 0;
  // The library's calls cannot be left out by the compiler, whatever is kept of them.
  if (!decode_blocks(file, channels, rate, [&](float**, long n) { frames += n; })) return 0;
  return static_cast<double>(frames) / static_cast<double>(rate);
}

// The RIFF size counts all that follows it: 4 for "WAVE", 24 for the fmt chunk, 8 for the data
// header, then the payload. 100 bytes of payload give 136, in a file of 144.
std::string make_wave(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                      const std::string& payload) {
  std::string s = "RIFF";
  put32(s, static_cast<std::uint32_t>(36 + payload.size()));
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, tag);
  put16(s, channels);
  put32(s, rate);
  put32(s, rate * channels * bits / 8);
  put16(s, static_cast<std::uint32_t>(channels * bits / 8));
  put16(s, bits);
  s += "data";
  put32(s, static_cast<std::uint32_t>(payload.size()));
  return s + payload;
}

std::string pcm16(const std::vector<std::int16_t>& samples) {
  std::string s;
  for (const std::int16_t v : samples) put16(s, static_cast<std::uint16_t>(v));
  return s;
}

// From the "fmt " tag, 8 bytes of chunk header and 2 of format tag put the channels at +10 and the
// rate at +12. A missing chunk returns what was read so far.
WaveSamples read_wave16(const std::string& file) {
  WaveSamples w;
  const std::size_t fmt = file.find("fmt ");
  if (fmt == std::string::npos) return w;
  w.channels = static_cast<int>(get16(file, fmt + 10));
  w.rate = get32(file, fmt + 12);
  const std::size_t data = file.find("data", fmt);
  if (data == std::string::npos) return w;
  // A data size running past the file is cut to the file's end, and an odd last byte is left out.
  const std::size_t end = std::min<std::size_t>(file.size(), data + 8 + get32(file, data + 4));
  for (std::size_t i = data + 8; i + 1 < end; i += 2) w.samples.push_back(static_cast<std::int16_t>(get16(file, i)));
  return w;
}

}  // namespace kobu::testing
