#include "audio/ogg_vorbis.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/sound/rate_converter.h"
#include "platform/sound/sound_mixer.h"

namespace kobu::audio {

class OggState {
 public:
  OggState() { clear_records(); }
  // A channel that goes without channel_free still gives the libraries' memory back.
  ~OggState() { release(); }
  OggState(const OggState&) = delete;
  OggState& operator=(const OggState&) = delete;

  // In the order stream state, block, DSP state, comment, info, sync state.
  void release() {
    if (!live) return;
    ogg_stream_clear(&stream);
    if (decoder_ready) {
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    ogg_sync_clear(&sync);
    clear_records();
    live = false;
  }

  void clear_records() {
    std::memset(&sync, 0, sizeof sync);
    std::memset(&stream, 0, sizeof stream);
    std::memset(&page, 0, sizeof page);
    std::memset(&packet, 0, sizeof packet);
    std::memset(&info, 0, sizeof info);
    std::memset(&comment, 0, sizeof comment);
    std::memset(&dsp, 0, sizeof dsp);
    std::memset(&block, 0, sizeof block);
    have_page = false;
    decoder_ready = false;
  }

  ogg_sync_state sync;
  ogg_stream_state stream;
  ogg_page page;
  ogg_packet packet;
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  bool live = false;  // the records above are initialised
  bool have_page = false;
  bool decoder_ready = false;
  std::int32_t header_reads = 0;

  // A stream whose rate is not the buffer's goes through a converter that lasts across
  // loop restarts, so a loop stays seamless; its output waits in `converted`.
  std::unique_ptr<platform::RateConverter> converter;
  std::uint32_t converter_rate = 0;
  std::vector<float> input, converted;
  std::size_t converted_pos = 0;
  bool flushed = false;
};

void OggStateDeleter::operator()(OggState* state) const { delete state; }

namespace {

constexpr std::int32_t kFeedBytes = 4096;
constexpr std::uint32_t kBufferRate = platform::kMixRate;

OggState& state_of(SoundChannel& c) {
  if (!c.ogg) c.ogg.reset(new OggState);
  return *c.ogg;
}

// Copies the next chunk of the file into the sync layer; the bytes moved.
std::int32_t feed(SoundChannel& c, OggState& s) {
  const std::int32_t n = std::clamp(c.size - c.read_pos, 0, kFeedBytes);
  char* to = ogg_sync_buffer(&s.sync, kFeedBytes);
  if (to != nullptr && n > 0) std::memcpy(to, c.data.get() + c.read_pos, static_cast<std::size_t>(n));
  c.read_pos += n;
  ogg_sync_wrote(&s.sync, to != nullptr ? n : 0);
  return n;
}

// Channels as the conversion takes them: stereo keeps both, anything else plays channel 0.
unsigned converted_channels(const OggState& s) { return s.info.channels == 2 ? 2 : 1; }

void prepare_converter(OggState& s) {
  const auto rate = static_cast<std::uint32_t>(s.info.rate > 0 ? s.info.rate : 0);
  if (rate == 0 || rate == kBufferRate) {
    s.converter.reset();
    s.converter_rate = 0;
    return;
  }
  if (s.converter && s.converter_rate == rate && s.converter->channels() == converted_channels(s)) return;
  s.converter = std::make_unique<platform::RateConverter>(rate, kBufferRate, converted_channels(s));
  s.converter_rate = rate;
  s.converted.clear();
  s.converted_pos = 0;
  s.flushed = false;
}

}  // namespace

bool ogg_read_headers(SoundChannel& c, base::Diagnostics& log) {
  OggState& s = state_of(c);
  const std::string_view heading = "Sndskip";
  ++s.header_reads;
  ogg_sync_init(&s.sync);
  s.live = true;
  feed(c, s);
  s.have_page = ogg_sync_pageout(&s.sync, &s.page) == 1;
  if (!s.have_page) log.write_log("error1", heading);
  // Without a page there is no serial number to take and nothing to hand in.
  ogg_stream_init(&s.stream, s.have_page ? ogg_page_serialno(&s.page) : 0);
  vorbis_info_init(&s.info);
  vorbis_comment_init(&s.comment);
  if (!s.have_page || ogg_stream_pagein(&s.stream, &s.page) < 0) log.write_log("error2", heading);
  const bool have_packet = ogg_stream_packetout(&s.stream, &s.packet) == 1;
  if (!have_packet) log.write_log("error3", heading);
  if (!have_packet || vorbis_synthesis_headerin(&s.info, &s.comment, &s.packet) < 0) log.write_log("error4", heading);

  int headers = 0;
  while (headers < 2) {
    const int page = ogg_sync_pageout(&s.sync, &s.page);
    if (page > 0) {
      ogg_stream_pagein(&s.stream, &s.page);
      while (headers < 2) {
        const int got = ogg_stream_packetout(&s.stream, &s.packet);
        if (got == 0) break;
        if (got < 0) {
          log.write_log("error5", heading);
          continue;
        }
        vorbis_synthesis_headerin(&s.info, &s.comment, &s.packet);
        ++headers;
      }
    }
    if (page <= 0 || headers == 2) {
      if (feed(c, s) == 0 && headers < 2) {
        log.write_log("error6", heading);
        return false;
      }
    }
  }
  c.length_ms = ogg_length_ms(c.data.get(), c.size, static_cast<std::uint32_t>(std::max(s.info.rate, 0L)));
  prepare_converter(s);
  return true;
}

void ogg_start_decoder(SoundChannel& c, base::Diagnostics& log) {
  OggState& s = state_of(c);
  s.decoder_ready = vorbis_synthesis_init(&s.dsp, &s.info) == 0;
  if (!s.decoder_ready) return;  // headers that did not make a decoder: silence
  vorbis_block_init(&s.dsp, &s.block);
  bool pages_refused = false;
  int got;
  while ((got = ogg_stream_packetout(&s.stream, &s.packet)) != 1) {
    if (got < 0) continue;  // a gap is reported once; the next call goes on
    int page;
    while ((page = ogg_sync_pageout(&s.sync, &s.page)) == 0)
      if (feed(c, s) == 0) return;  // the data ended: nothing to prepare
    if (page < 0) {
      log.write_log("error7", "sndtop");
      pages_refused = true;
    } else if (!pages_refused) {
      ogg_stream_pagein(&s.stream, &s.page);
    }
  }
  if (vorbis_synthesis(&s.block, &s.packet) == 0) vorbis_synthesis_blockin(&s.dsp, &s.block);
}

void ogg_release(SoundChannel& c) {
  if (c.ogg) c.ogg->release();
}

namespace {

enum class Next { Packet, Ended, Restarted };

// Takes pages until the stream gives a packet and decodes it. Ended: the data ran out
// (restarted from the headers when looping).
Next next_packet(SoundChannel& c, OggState& s, base::Diagnostics& log) {
  for (;;) {
    const int got = ogg_stream_packetout(&s.stream, &s.packet);
    if (got == 1) break;
    if (got < 0) continue;
    int page;
    while ((page = ogg_sync_pageout(&s.sync, &s.page)) == 0) {
      if (feed(c, s) > 0) continue;
      if (!c.loop) return Next::Ended;
      ogg_release(c);
      c.read_pos = 0;
      if (ogg_read_headers(c, log)) ogg_start_decoder(c, log);
      feed(c, s);
      return Next::Restarted;
    }
    // A gap: this page is not handed in, and decoding goes on with the next good one.
    if (page < 0) log.write_log("error8", "Sndcopy");
    else ogg_stream_pagein(&s.stream, &s.page);
  }
  if (vorbis_synthesis(&s.block, &s.packet) == 0) vorbis_synthesis_blockin(&s.dsp, &s.block);
  return Next::Packet;
}

}  // namespace

bool ogg_fill(SoundChannel& c, base::Diagnostics& log, SectionWriter& out) {
  OggState& s = state_of(c);
  const std::uint32_t total = out.size();
  std::uint32_t filled = 0;
  // Two restarts in a row without a sample between them: the file has no sound to loop.
  bool sound_since_restart = true;
  auto finish_silent = [&] {
    out.silence_from(filled, 0);  // the buffer is 16-bit
    return true;
  };
  while (filled < total) {
    if (!s.live || !s.decoder_ready) return finish_silent();
    const std::uint32_t room = (total - filled) / 4;
    if (room == 0) return finish_silent();
    if (s.converter) {
      const unsigned ch = s.converter->channels();
      const std::size_t ready = s.converted.size() / ch - s.converted_pos;
      if (ready > 0) {
        const std::size_t frames = std::min<std::size_t>(ready, room);
        const float* at = s.converted.data() + s.converted_pos * ch;
        convert_frames(at, at + (ch == 2 ? 1 : 0), ch, frames, c.gain, out, filled);
        s.converted_pos += frames;
        filled += static_cast<std::uint32_t>(frames * 4);
        sound_since_restart = true;
        continue;
      }
      s.converted.clear();
      s.converted_pos = 0;
      if (s.flushed) return finish_silent();
    }
    float** pcm = nullptr;
    int n = vorbis_synthesis_pcmout(&s.dsp, &pcm);
    if (n <= 0) {
      const Next next = next_packet(c, s, log);
      if (next == Next::Ended) {
        if (s.converter && !s.flushed) {
          // The converter's last output still belongs to the sound.
          s.converter->flush(s.converted);
          s.flushed = true;
          continue;
        }
        return finish_silent();
      }
      if (next == Next::Restarted) {
        if (!sound_since_restart) return finish_silent();
        sound_since_restart = false;
      }
      continue;
    }
    const float* left = pcm[0];
    const float* right = s.info.channels == 2 ? pcm[1] : pcm[0];
    if (s.converter) {
      const unsigned ch = s.converter->channels();
      s.input.resize(static_cast<std::size_t>(n) * ch);
      for (int i = 0; i < n; ++i) {
        s.input[static_cast<std::size_t>(i) * ch] = left[i];
        if (ch == 2) s.input[static_cast<std::size_t>(i) * 2 + 1] = right[i];
      }
      s.converter->process(s.input.data(), static_cast<std::size_t>(n), s.converted);
      vorbis_synthesis_read(&s.dsp, n);
      continue;
    }
    const int frames = std::min<int>(n, static_cast<int>(room));
    convert_frames(left, right, 1, static_cast<std::size_t>(frames), c.gain, out, filled);
    vorbis_synthesis_read(&s.dsp, frames);
    filled += static_cast<std::uint32_t>(frames) * 4;
    sound_since_restart = true;
  }
  return false;
}

std::int32_t ogg_length_ms(const std::uint8_t* data, std::int32_t size, std::uint32_t rate) {
  if (data == nullptr || size < 6) return 0;
  if (rate == 0) rate = kBufferRate;
  for (std::int32_t pos = size - 5; pos >= 1; --pos) {
    if (std::memcmp(data + pos, "OggS", 4) != 0) continue;
    // A pattern too near the end to hold a granule is no page.
    if (pos + 14 > size) continue;
    std::uint64_t granule = 0;
    for (int i = 7; i >= 0; --i) granule = (granule << 8) | data[pos + 6 + i];
    const unsigned __int128 ms = static_cast<unsigned __int128>(granule) * 1000 / rate;
    return ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(ms);
  }
  return 0;
}

std::int32_t ogg_header_reads(const SoundChannel& c) { return c.ogg ? c.ogg->header_reads : 0; }
std::uint32_t ogg_rate(const SoundChannel& c) {
  return c.ogg && c.ogg->info.rate > 0 ? static_cast<std::uint32_t>(c.ogg->info.rate) : 0;
}
std::int32_t ogg_channels(const SoundChannel& c) { return c.ogg ? c.ogg->info.channels : 0; }

}  // namespace kobu::audio
