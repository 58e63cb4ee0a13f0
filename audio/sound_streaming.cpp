#include "audio/sound_streaming.h"

#include <algorithm>
#include <cstring>

#include "audio/ogg_vorbis.h"
#include "audio/sample_conversion.h"

namespace kobu::audio {
namespace {

// WAVE PCM bytes from read_pos, looping to the start of the data chunk or ending in silence.
bool copy_wave(SoundChannel& c, SectionWriter& out) {
  const std::uint32_t total = out.size();
  std::uint32_t filled = 0;
  while (filled < total) {
    if (c.read_pos >= c.pcm_end || c.read_pos < 0) {
      // An empty data chunk has nothing to loop over.
      if (!c.loop || c.pcm_end <= c.pcm_start) {
        out.silence_from(filled, platform::silence_byte(c.format));
        return true;
      }
      c.read_pos = c.pcm_start;
    }
    const auto n = std::min<std::uint32_t>(total - filled, static_cast<std::uint32_t>(c.pcm_end - c.read_pos));
    out.copy_in(filled, c.data.get() + c.read_pos, n);
    c.read_pos += static_cast<std::int32_t>(n);
    filled += n;
  }
  return false;
}

// Makes the channel's buffer again after a restore; false while running is cleared or
// when the device refuses (then it is tried again at the next poll).
bool rebuild_buffer(SoundChannel& c, StreamServices& s) {
  c.buffer->stop();
  if (!c.running) return false;
  std::unique_ptr<platform::SoundBuffer> made;
  while (s.output.create_buffer(stream_buffer_description(c), made) != platform::DS_OK) {
    c.timer->sleep(kPollMs);
    if (!c.running) return false;
  }
  std::lock_guard lock(c.buffer_mutex);
  c.buffer = std::move(made);
  // The new buffer is empty, and plays at the channel's volume and pan as the old one did.
  c.last_filled = -1;
  c.buffer->set_pan(c.pan);
  c.buffer->set_volume(c.volume);
  return true;
}

}  // namespace

platform::BufferDescription stream_buffer_description(const SoundChannel& c) {
  platform::BufferDescription d;
  d.flags = kStreamBufferFlags;
  d.buffer_bytes = kStreamBufferBytes;
  d.format = &c.format;
  return d;
}

bool fill_section(SoundChannel& c, StreamServices& s, std::uint32_t k) {
  if (static_cast<std::int32_t>(k) == c.last_filled) return false;
  platform::LockedRegion region;
  if (c.buffer->lock(k * kSectionBytes, kSectionBytes, region, 0) != platform::DS_OK) return false;
  SectionWriter out(region.part1, region.bytes1, region.part2, region.bytes2);
  bool ended = false;
  if (c.kind == kWavePcm) {
    ended = copy_wave(c, out);
  } else if (c.kind == kOggVorbis) {
    if (c.ogg_fills.empty() || c.ogg_fills.back().first != c.loop) c.ogg_fills.emplace_back(c.loop, 0);
    ++c.ogg_fills.back().second;
    ended = ogg_fill(c, s.log, out);
  }
  const platform::SoundResult r = c.buffer->unlock(region);
  if (r != platform::DS_OK) s.output.post_report("unlock", r);
  c.last_filled = static_cast<std::int32_t>(k);
  return ended;
}

void stream_thread(SoundChannel& c, StreamServices s, std::uint32_t resume_after_ms) {
  if (resume_after_ms == 0) c.start_ms = s.log.clock_ms();
  for (;;) {
    if (resume_after_ms > 0) {
      c.timer->sleep(resume_after_ms);
      resume_after_ms = 0;
    } else {
      fill_section(c, s, 0);
      c.buffer->play(static_cast<std::uint32_t>(c.priority.load()), platform::DSBPLAY_LOOPING);
      for (std::uint32_t k = 1; k < kSections; ++k) fill_section(c, s, k);
      c.next_fill = 0;
    }
    bool rebuilt = false;
    while (c.running && !rebuilt) {
      std::uint32_t play = 0;
      platform::SoundResult r = c.buffer->get_current_position(&play, nullptr);
      if (r == platform::DSERR_BUFFERLOST) {
        do {
          c.timer->sleep(kLostWaitMs);
          r = c.buffer->restore();
          if (!c.running) return;
        } while (r == platform::DSERR_BUFFERLOST);
        if (r == platform::DS_OK) {
          if (!rebuild_buffer(c, s)) return;
          rebuilt = true;
          continue;
        }
        c.timer->sleep(kPollMs);
        continue;
      }
      if (r != platform::DS_OK) {
        c.timer->sleep(kPollMs);
        continue;
      }
      const auto next = static_cast<std::uint32_t>(c.next_fill);
      while (!(play >= static_cast<std::uint32_t>(c.next_fill) &&
               play < static_cast<std::uint32_t>(c.next_fill) + kSectionBytes)) {
        fill_section(c, s, static_cast<std::uint32_t>(c.next_fill) / kSectionBytes);
        c.next_fill = static_cast<std::int32_t>((static_cast<std::uint32_t>(c.next_fill) + kSectionBytes) % kStreamBufferBytes);
        // A cursor outside the buffer would never be reached: one round is enough.
        if (static_cast<std::uint32_t>(c.next_fill) == next) break;
      }
      c.timer->sleep(kPollMs);
    }
    if (!rebuilt) return;
  }
}

}  // namespace kobu::audio
