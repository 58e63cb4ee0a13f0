// The sound channels in a save state. A channel is kept as the file it was loaded from and
// how far it has come, not as decoded sound: WAVE data is read again and its read position
// taken back; an Ogg Vorbis decoder is brought back by decoding again every section it had
// decoded (the libraries keep no state that could be written out), which lands it on the
// very sample, converter and loop restarts included. The buffer the mixer plays is kept
// byte for byte with its play cursor.
#include <algorithm>
#include <cstring>
#include <string>

#include "audio/ogg_vorbis.h"
#include "audio/sound_streaming.h"
#include "audio/sound_system.h"
#include "platform/text/text_encoding.h"

namespace kobu::audio {
namespace {

// The raw buffer's record holds bytes but no format, so restore_state supplies this one. It has to
// equal the format raw_play uses, or restored samples would run at another speed: 22050 frames of
// 2 bytes make 44100 bytes per second.
constexpr platform::WaveFormat kRawFormat{platform::WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
constexpr std::size_t kMaxBufferBytes = platform::DSBSIZE_MAX;
// Limits for counts read from a save, so that a damaged count cannot ask for a huge allocation.
constexpr std::size_t kMaxFillRuns = 1u << 20;
constexpr std::size_t kMaxConvertedSamples = 1u << 22;

// The count goes first, because read_floats needs it to size the vector before it reads the
// values.
void write_floats(base::StateWriter& out, const std::vector<float>& v) {
  out.u32(static_cast<std::uint32_t>(v.size()));
  for (float f : v) out.f32(f);
}

void read_floats(base::StateReader& in, std::vector<float>& v) {
  const std::size_t n = in.count(kMaxConvertedSamples, 4);
  v.resize(n);
  for (float& f : v) f = in.f32();
}

// The 16-bit fields are widened to 32 bits here and narrowed again in read_format; both must keep
// the same order.
void write_format(base::StateWriter& out, const platform::WaveFormat& f) {
  out.u32(f.format_tag);
  out.u32(f.channels);
  out.u32(f.samples_per_sec);
  out.u32(f.avg_bytes_per_sec);
  out.u32(f.block_align);
  out.u32(f.bits_per_sample);
  out.u32(f.extra_size);
}

platform::WaveFormat read_format(base::StateReader& in) {
  platform::WaveFormat f;
  f.format_tag = static_cast<std::uint16_t>(in.u32());
  f.channels = static_cast<std::uint16_t>(in.u32());
  f.samples_per_sec = in.u32();
  f.avg_bytes_per_sec = in.u32();
  f.block_align = static_cast<std::uint16_t>(in.u32());
  f.bits_per_sample = static_cast<std::uint16_t>(in.u32());
  f.extra_size = static_cast<std::uint16_t>(in.u32());
  return f;
}

// Reads a buffer's bytes, cursor, flags, volume and pan; false when it cannot be locked.
bool record_buffer(platform::SoundBuffer& buffer, BufferRecord& r) {
  // On false the record may be half made, so both callers fill a local one and drop it.
  platform::LockedRegion region;
  if (buffer.lock(0, 0, region, platform::DSBLOCK_ENTIREBUFFER) != platform::DS_OK) return false;
  r.memory.assign(region.part1, region.part1 + region.bytes1);
  // A lock can hand the buffer back in two pieces; joined in this order they give the bytes from
  // offset 0 on, which the saved cursor counts from.
  if (region.part2) r.memory.insert(r.memory.end(), region.part2, region.part2 + region.bytes2);
  // Nothing was written: the region goes back as it came.
  buffer.unlock(region);
  buffer.get_current_position(&r.position, nullptr);
  buffer.get_status(r.status);
  buffer.get_volume(r.volume);
  buffer.get_pan(r.pan);
  buffer.conversion_state(r.conversion);
  return true;
}

// A leading 0 stands for "no buffer" and ends the entry; read_buffer stops at the same place. A
// field added here must be added there at the same position, since nothing in the data names the
// fields.
void write_buffer(base::StateWriter& out, const std::optional<BufferRecord>& r) {
  out.u8(r ? 1 : 0);
  if (!r) return;
  out.block(r->memory);
  out.u32(r->position);
  out.u32(r->status);
  out.i32(r->volume);
  out.i32(r->pan);
  const platform::ConversionState& c = r->conversion;
  out.u8(c.active ? 1 : 0);
  out.u8(c.draining ? 1 : 0);
  write_floats(out, c.pending);
  write_floats(out, c.history);
  out.u64(c.frames_in);
  out.u64(c.frames_out);
}

bool read_buffer(base::StateReader& in, std::optional<BufferRecord>& r) {
  r.reset();
  if (in.u8() == 0) return in.ok();
  BufferRecord b;
  const std::span<const std::uint8_t> memory = in.block(kMaxBufferBytes);
  b.memory.assign(memory.begin(), memory.end());
  b.position = in.u32();
  b.status = in.u32();
  b.volume = in.i32();
  b.pan = in.i32();
  platform::ConversionState& c = b.conversion;
  c.active = in.u8() != 0;
  c.draining = in.u8() != 0;
  read_floats(in, c.pending);
  read_floats(in, c.history);
  c.frames_in = in.u64();
  c.frames_out = in.u64();
  // The cursor must lie inside the saved bytes: with 524288 bytes the last valid position is
  // 524287. An empty buffer passes with whatever cursor it has, and restore_buffer then leaves the
  // cursor alone.
  in.expect(b.position < b.memory.size() || b.memory.empty());
  // The record is handed over even when the reader has failed, so the return value decides whether
  // it may be used.
  r = std::move(b);
  return in.ok();
}

void write_channel(base::StateWriter& out, const std::optional<ChannelRecord>& r) {
  out.u8(r ? 1 : 0);
  if (!r) return;
  out.text(r->file_name);
  out.u8(r->has_data ? 1 : 0);
  // These thirteen values are told apart by position only; read_channel lists them in the same
  // order.
  for (std::int32_t v : {r->gain, r->kind, r->loop, r->priority, r->volume, r->pan, r->start_ms, r->length_ms,
                         r->read_pos, r->pcm_start, r->pcm_end, r->next_fill, r->last_filled})
    out.i32(v);
  write_format(out, r->format);
  out.u32(static_cast<std::uint32_t>(r->ogg_fills.size()));
  // Sections are stored as runs of equal loop setting: 20 sections decoded while looping and then
  // 3 without it are the two pairs (1, 20) and (0, 3).
  for (const auto& [loop, count] : r->ogg_fills) {
    out.i32(loop);
    out.i32(count);
  }
  write_buffer(out, r->buffer);
  out.u8(r->streaming ? 1 : 0);
  out.u32(r->poll_in_ms);
}

bool read_channel(base::StateReader& in, std::optional<ChannelRecord>& r) {
  r.reset();
  if (in.u8() == 0) return in.ok();
  ChannelRecord c;
  // One byte less than the channel's name field, which leaves room for the ending zero that
  // record_of relies on when it reads the name back.
  c.file_name = in.text(kFileNameBytes - 1);
  c.has_data = in.u8() != 0;
  for (std::int32_t* v : {&c.gain, &c.kind, &c.loop, &c.priority, &c.volume, &c.pan, &c.start_ms, &c.length_ms,
                          &c.read_pos, &c.pcm_start, &c.pcm_end, &c.next_fill, &c.last_filled})
    *v = in.i32();
  c.format = read_format(in);
  // One run takes 8 bytes, two 32-bit numbers.
  const std::size_t runs = in.count(kMaxFillRuns, 8);
  for (std::size_t i = 0; i < runs; ++i) {
    const std::int32_t loop = in.i32();
    const std::int32_t count = in.i32();
    in.expect(count >= 0);
    c.ogg_fills.emplace_back(loop, count);
  }
  if (!read_buffer(in, c.buffer)) return false;
  c.streaming = in.u8() != 0;
  c.poll_in_ms = in.u32();
  in.expect(c.kind >= kWavePcm && c.kind <= kOggVorbis);
  // next_fill is a byte offset into the 524288-byte buffer; the thread divides it by 32768, so
  // this bound keeps the section number between 0 and 15.
  in.expect(c.next_fill >= 0 && static_cast<std::uint32_t>(c.next_fill) < kStreamBufferBytes);
  // −1 means that no section has been filled yet.
  in.expect(c.last_filled >= -1 && c.last_filled < static_cast<std::int32_t>(kSections));
  in.expect(c.poll_in_ms <= kLostWaitMs);
  // A streaming channel plays its own buffer of one size.
  in.expect(!c.streaming || (c.buffer && c.buffer->memory.size() == kStreamBufferBytes));
  r = std::move(c);
  return in.ok();
}

}  // namespace

ChannelRecord SoundSystem::record_of(SoundChannel& c) {
  // Its thread is paused first, so that it does not move the decoder while it is read.
  const bool streaming = c.thread.joinable() && c.running != 0;
  // The flag is cleared before the timer is cancelled, so that the thread, once awake, finds it
  // cleared and ends. The buffer itself is not stopped, as channel_stop would do: it plays on from
  // the sections already filled while the record is made.
  c.running = 0;
  if (c.timer) c.timer->cancel();
  if (c.thread.joinable()) c.thread.join();
  ChannelRecord r;
  r.file_name = c.file_name.data();
  r.has_data = c.data != nullptr;
  r.gain = c.gain;
  r.kind = c.kind;
  r.loop = c.loop;
  r.priority = c.priority;
  r.volume = c.volume;
  r.pan = c.pan;
  r.start_ms = c.start_ms;
  r.length_ms = c.length_ms;
  r.read_pos = c.read_pos;
  r.pcm_start = c.pcm_start;
  r.pcm_end = c.pcm_end;
  r.next_fill = c.next_fill;
  r.last_filled = c.last_filled;
  r.format = c.format;
  r.ogg_fills = c.ogg_fills;
  {
    std::lock_guard lock(c.buffer_mutex);
    if (c.buffer) {
      BufferRecord b;
      if (record_buffer(*c.buffer, b)) r.buffer = std::move(b);
    }
  }
  if (streaming && r.buffer) {
    // The thread polls every kPollMs from its start; it has polled at this moment already.
    const std::int64_t since = std::int64_t{diagnostics_.clock_ms()} - c.start_ms;
    r.streaming = true;
    // The time left to the next poll, between 1 and 100: 1234 ms after the start leaves 100 − 34 =
    // 66, and exactly 1200 ms leaves 100. It must not be 0, which stream_thread takes as a fresh
    // start, filling from section 0 and setting start_ms anew. A clock that reads earlier than the
    // start gives a whole interval.
    r.poll_in_ms = since < 0 ? kPollMs : kPollMs - static_cast<std::uint32_t>(since % kPollMs);
    start_stream(c, r.poll_in_ms);
  }
  return r;
}

// The order is the device state, the 32 slots, the background music and the raw buffer, as
// read_state expects it. Empty slots are written too, as a single 0, so that a channel's place in
// the sequence is its handle.
void SoundSystem::save_state(base::StateWriter& out) {
  out.i32(state_.sound_state);
  for (std::unique_ptr<SoundChannel>& c : channels_) write_channel(out, c ? std::optional(record_of(*c)) : std::nullopt);
  write_channel(out, bgm_ ? std::optional(record_of(*bgm_)) : std::nullopt);
  std::optional<BufferRecord> raw;
  if (raw_buffer_) {
    BufferRecord b;
    if (record_buffer(*raw_buffer_, b)) raw = std::move(b);
  }
  write_buffer(out, raw);
}

// Everything is gathered in a local snapshot and moved to the caller's only at the end, so a part
// that fails halfway leaves `out` as it was.
bool SoundSystem::read_state(base::StateReader& in, SoundSnapshot& out) {
  SoundSnapshot s;
  s.sound_state = in.i32();
  in.expect(s.sound_state >= -1 && s.sound_state <= 1);
  for (std::optional<ChannelRecord>& c : s.channels)
    if (!read_channel(in, c)) return false;
  if (!read_channel(in, s.bgm) || !read_buffer(in, s.raw)) return false;
  if (!in.ok()) return false;
  out = std::move(s);
  return true;
}

bool SoundSystem::restore_buffer(const BufferRecord& r, const platform::BufferDescription& description,
                                 std::unique_ptr<platform::SoundBuffer>& buffer, base::MemoryCharge& charge) {
  // The saved bytes must fill the new buffer exactly; a mismatch is refused before memory is
  // charged or a buffer made.
  if (r.memory.size() != description.buffer_bytes) return false;
  std::optional<base::MemoryCharge> charged =
      base::charge_to(budget_, description.buffer_bytes, platform::sjis("サウンドの再生バッファ"));
  if (!charged) return false;
  if (output_.create_buffer(description, buffer) != platform::DS_OK) return false;
  // The caller's charge changes only once the buffer exists.
  charge = std::move(*charged);
  platform::LockedRegion region;
  if (buffer->lock(0, 0, region, platform::DSBLOCK_ENTIREBUFFER) == platform::DS_OK) {
    SectionWriter(region.part1, region.bytes1, region.part2, region.bytes2)
        .copy_in(0, r.memory.data(), static_cast<std::uint32_t>(r.memory.size()));
    buffer->unlock(region);
  }
  // Cursor, pan and volume are set before play, so that the sound resumes at its place and level
  // from the first sample.
  if (r.position < r.memory.size()) buffer->set_current_position(r.position);
  buffer->set_pan(r.pan);
  buffer->set_volume(r.volume);
  if (r.status & platform::DSBSTATUS_PLAYING)
    buffer->play(0, (r.status & platform::DSBSTATUS_LOOPING) ? platform::DSBPLAY_LOOPING : 0);
  buffer->restore_conversion(r.conversion);
  return true;
}

// Loads the file again by name, brings an Ogg Vorbis decoder forward, then lays the saved fields
// over the new channel and remakes its buffer. It returns a channel in any case: when the file,
// the budget or the device fails, the fields are kept and nothing plays.
std::unique_ptr<SoundChannel> SoundSystem::channel_from(const ChannelRecord& r) {
  std::unique_ptr<SoundChannel> c = r.has_data ? channel_load(r.file_name, r.gain) : nullptr;
  // Reached for a channel saved without data and for a file the budget cannot take; the name is
  // kept, so that a later save still holds it.
  if (!c) {
    c = inert_channel(r.gain);
    std::memcpy(c->file_name.data(), r.file_name.data(), std::min(r.file_name.size(), kFileNameBytes - 1));
  }
  if (c->kind == kOggVorbis && c->data) {
    // The decoder decodes again what it had decoded, into a section nobody hears.
    std::vector<std::uint8_t> scratch(kSectionBytes);
    for (const auto& [loop, count] : r.ogg_fills) {
      // The loop setting of that time has to be back before decoding, because it decides what
      // happens when a section reaches the end of the sound.
      c->loop = loop;
      for (std::int32_t i = 0; i < count; ++i) {
        SectionWriter out(scratch.data(), kSectionBytes, nullptr, 0);
        ogg_fill(*c, diagnostics_, out);
      }
    }
    // The list is taken over whole: fill_section adds to it from here, and the next save can
    // replay from the start of the file.
    c->ogg_fills = r.ogg_fills;
  }
  // channel_load judges by the name alone and cannot tell a WAVE of another format from PCM, so
  // the saved kind replaces its choice. The loop setting is put back as well, since the replay
  // above has changed it.
  c->kind = r.kind;
  c->loop = r.loop;
  c->priority = r.priority;
  c->volume = r.volume;
  c->pan = r.pan;
  c->start_ms = r.start_ms;
  c->length_ms = r.length_ms;
  // The file may be shorter now than when it was saved. A saved position of 900000 in a file of
  // 500000 bytes becomes 500000, which keeps copy_wave inside the data.
  c->read_pos = c->data ? std::clamp(r.read_pos, 0, c->size) : 0;
  c->pcm_start = r.pcm_start;
  // The end is limited first and the start then to that end, which gives 0 ≤ pcm_start ≤ pcm_end ≤
  // size.
  c->pcm_end = std::clamp(r.pcm_end, 0, c->data ? c->size : 0);
  c->pcm_start = std::clamp(r.pcm_start, 0, c->pcm_end);
  c->next_fill = r.next_fill;
  c->last_filled = r.last_filled;
  // Must come before the buffer is made: stream_buffer_description points at this field and does
  // not copy it.
  c->format = r.format;
  if (!r.buffer || !c->data || !output_.ready()) return c;
  std::unique_ptr<platform::SoundBuffer> made;
  if (!restore_buffer(*r.buffer, stream_buffer_description(*c), made, c->buffer_charge)) return c;
  {
    std::lock_guard lock(c->buffer_mutex);
    c->buffer = std::move(made);
  }
  // A saved 0 is raised to 1, because 0 would make the thread fill the restored buffer again from
  // section 0.
  if (r.streaming) start_stream(*c, std::max<std::uint32_t>(r.poll_in_ms, 1));
  return c;
}

// Everything old is released before anything is loaded, so that old and new sounds do not count
// against the budget together.
void SoundSystem::restore_state(const SoundSnapshot& s) {
  release_channels();
  channel_free(std::move(bgm_));
  raw_buffer_.reset();
  raw_charge_.release();
  // Opens the device only if it was open in the save and is untried here; after −1 it stays
  // closed, and the channels come back without buffers.
  if (s.sound_state == 1 && state_.sound_state == 0) output_.sound_open_device();
  for (std::int32_t i = 0; i < kChannelSlots; ++i)
    if (const std::optional<ChannelRecord>& r = s.channels[static_cast<std::size_t>(i)]) put(i, channel_from(*r));
  if (s.bgm) bgm_ = channel_from(*s.bgm);
  if (s.raw && output_.ready()) {
    platform::BufferDescription d;
    d.flags = platform::DSBCAPS_STATIC | platform::DSBCAPS_CTRLPAN | platform::DSBCAPS_CTRLVOLUME;
    // The size comes from the record itself, so the size check in restore_buffer holds here.
    d.buffer_bytes = static_cast<std::uint32_t>(s.raw->memory.size());
    d.format = &kRawFormat;
    if (!restore_buffer(*s.raw, d, raw_buffer_, raw_charge_)) raw_buffer_.reset();
  }
}

}  // namespace kobu::audio
