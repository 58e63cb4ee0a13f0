/*
 * Reads a MIDI file into its timing data and, on request, its note events, then answers questions
 * about positions in it. Both public entry points go through parse, which checks the header and
 * hands each track's bytes to read_track; that adds tempo changes to one list shared by all
 * tracks. The two time functions walk this list, and rely on it being sorted with an entry at tick
 * 0. The search for sounding notes replays the note events up to the wanted tick.
 */
#include "platform/sound/midi_file.h"

#include <algorithm>
#include <map>
#include <utility>

namespace kobu::platform {
namespace {

// A forward cursor over bytes it does not own. be, byte and take do not check the bounds, so
// callers ask has or done first; peek_back needs at least one byte already read.
class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool done() const { return at_ >= bytes_.size(); }
  bool has(std::size_t n) const { return bytes_.size() - at_ >= n; }
  std::uint32_t be(std::size_t n) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = v << 8 | bytes_[at_++];
    return v;
  }
  // Seven bits a byte, high bit set on all but the last: 0x81 0x48 is 1 * 128 + 72 = 200. Nothing
  // when the data runs out or a fourth byte still has its high bit set.
  std::optional<std::uint32_t> var() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      if (done()) return std::nullopt;
      const std::uint8_t b = bytes_[at_++];
      v = v << 7 | (b & 0x7F);
      if ((b & 0x80) == 0) return v;
    }
    return std::nullopt;
  }
  std::uint8_t byte() { return bytes_[at_++]; }
  std::uint8_t peek_back() const { return bytes_[at_ - 1]; }
  bool skip(std::size_t n) {
    if (!has(n)) return false;
    at_ += n;
    return true;
  }
  std::span<const std::uint8_t> take(std::size_t n) {
    auto s = bytes_.subspan(at_, n);
    at_ += n;
    return s;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

bool tag_is(Reader& r, const char* tag) {
  if (!r.has(4)) return false;
  for (int i = 0; i < 4; ++i)
    if (r.byte() != static_cast<std::uint8_t>(tag[i])) return false;
  return true;
}

// A note-on or note-off of one track, at its tick.
struct NoteEvent {
  std::uint64_t tick = 0;
  std::uint8_t status = 0, key = 0, velocity = 0;
};

// Walks one track's events, adding its note events to `notes` when it is given; false when
// they do not hold together.
bool read_track(std::span<const std::uint8_t> data, MidiFileInfo& info, std::vector<NoteEvent>* notes) {
  Reader r(data);
  std::uint64_t tick = 0;
  std::uint8_t running = 0;
  while (!r.done()) {
    const auto delta = r.var();
    if (!delta || r.done()) return false;
    tick += *delta;
    std::uint8_t status = r.byte();
    if (status == 0xFF) {
      if (!r.has(1)) return false;
      const std::uint8_t type = r.byte();
      const auto length = r.var();
      if (!length || !r.has(*length)) return false;
      auto body = r.take(*length);
      // A tempo of zero is ignored because midi_tick_at_ms divides by it. The bytes 07 A1 20 give
      // 500000 microseconds a quarter note.
      if (type == 0x51 && body.size() == 3 && (body[0] | body[1] | body[2]) != 0)
        info.tempi.push_back({tick, static_cast<std::uint32_t>(body[0] << 16 | body[1] << 8 | body[2])});
      // The end-of-track event counts too, so silence after a track's last note belongs to its
      // length.
      info.last_tick = std::max(info.last_tick, tick);
      if (type == 0x2F) return true;
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      const auto length = r.var();
      if (!length || !r.skip(*length)) return false;
      continue;
    }
    bool running_used = false;
    // Running status: after 90 3C 64, an event of just 3E 64 is another 0x90. The 3E has been
    // consumed already, so only one more byte is needed and peek_back fetches the first.
    if (status < 0x80) {
      if (running == 0) return false;
      status = running;
      running_used = true;  // that byte was the first data byte
    } else {
      if (status >= 0xF0) return false;
      running = status;
    }
    const std::uint8_t kind = status & 0xF0;
    const std::size_t data_bytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
    const std::size_t left = data_bytes - (running_used ? 1 : 0);
    if (!r.has(left)) return false;
    // With running status the first data byte was the one read as a status.
    const std::uint8_t first = running_used ? r.peek_back() : r.byte();
    const std::uint8_t second = data_bytes == 2 ? r.byte() : 0;
    if (notes && (kind == 0x80 || kind == 0x90)) notes->push_back({tick, status, first, second});
    info.last_tick = std::max(info.last_tick, tick);
  }
  // A track without its end-of-track event is taken as ending with its data.
  return true;
}

// With notes null only the timing is gathered. On failure notes may already hold events of earlier
// tracks, so the caller must discard them.
std::optional<MidiFileInfo> parse(std::span<const std::uint8_t> bytes, std::vector<NoteEvent>* notes) {
  Reader r(bytes);
  // A RIFF MIDI file carries a Standard MIDI File in its "data" chunk.
  if (bytes.size() >= 20 && std::equal(bytes.begin(), bytes.begin() + 4, "RIFF")) {
    Reader riff(bytes);
    riff.skip(12);
    while (riff.has(8)) {
      const bool data = tag_is(riff, "data");
      const std::uint32_t size = riff.be(4);
      // RIFF sizes are little-endian, but be reads big-endian: the bytes 10 02 00 00 arrive as
      // 0x10020000 and are swapped to 0x210, or 528.
      const std::uint32_t length = (size >> 24) | ((size >> 8) & 0xFF00) | ((size << 8) & 0xFF0000) | (size << 24);
      if (!riff.has(length)) return std::nullopt;
      auto body = riff.take(length);
      if (data) return parse(body, notes);
      riff.skip(length & 1);
    }
    return std::nullopt;
  }
  if (!tag_is(r, "MThd") || !r.has(4)) return std::nullopt;
  const std::uint32_t header_length = r.be(4);
  if (header_length < 6 || !r.has(header_length)) return std::nullopt;
  MidiFileInfo info;
  info.format = static_cast<std::uint16_t>(r.be(2));
  info.tracks = static_cast<std::uint16_t>(r.be(2));
  const std::uint16_t division = static_cast<std::uint16_t>(r.be(2));
  // A header may be longer than the six bytes read here; the rest is passed over.
  r.skip(header_length - 6);
  if (info.format > 1 || info.tracks == 0 || (info.format == 0 && info.tracks != 1)) return std::nullopt;
  if (division & 0x8000) {
    // The high byte is the frame rate, negated: 0xE728 gives 25 frames a second and 40 ticks a
    // frame. ticks_per_quarter stays 0, which is how the time functions recognise such a file.
    info.smpte_fps = static_cast<std::uint8_t>(-static_cast<std::int8_t>(division >> 8));
    info.ticks_per_frame = static_cast<std::uint8_t>(division & 0xFF);
    if (info.smpte_fps == 0 || info.ticks_per_frame == 0) return std::nullopt;
  } else {
    info.ticks_per_quarter = division;
    if (division == 0) return std::nullopt;
  }
  for (std::uint16_t t = 0; t < info.tracks;) {
    if (!r.has(8)) return std::nullopt;
    const bool track = tag_is(r, "MTrk");
    const std::uint32_t length = r.be(4);
    if (!r.has(length)) return std::nullopt;
    auto body = r.take(length);
    // Chunks of other kinds are skipped, as the file format asks.
    if (!track) continue;
    if (!read_track(body, info, notes)) return std::nullopt;
    ++t;
  }
  // Tempo changes can come from several tracks. Being stable, the sort leaves the later of two
  // changes at one tick in force, as the earlier then spans no time.
  std::stable_sort(info.tempi.begin(), info.tempi.end(), [](auto& a, auto& b) { return a.tick < b.tick; });
  if (info.tempi.empty() || info.tempi.front().tick != 0) info.tempi.insert(info.tempi.begin(), MidiFileInfo::Tempo{});
  return info;
}

}  // namespace

std::optional<MidiFileInfo> parse_midi_file(std::span<const std::uint8_t> bytes) { return parse(bytes, nullptr); }

std::vector<MidiNote> midi_notes_sounding_at(std::span<const std::uint8_t> bytes, std::uint64_t tick) {
  std::vector<NoteEvent> events;
  if (!parse(bytes, &events)) return {};
  // The tracks' events in time order; those of one tick in the order the file has them.
  std::stable_sort(events.begin(), events.end(), [](const NoteEvent& a, const NoteEvent& b) { return a.tick < b.tick; });
  struct Sounding {
    int count = 0;
    std::uint8_t velocity = 0;
    std::uint64_t order = 0;  // of the latest start
  };
  std::map<std::pair<std::uint8_t, std::uint8_t>, Sounding> keys;  // by channel and key
  std::uint64_t order = 0;
  for (const NoteEvent& e : events) {
    // A note-on with velocity 0 counts as a note-off.
    const bool on = (e.status & 0xF0) == 0x90 && e.velocity > 0;
    // Notes that begin at `tick` itself are the player's own; those that end there are over.
    if (e.tick > tick) break;
    if (on && e.tick == tick) continue;
    Sounding& s = keys[{static_cast<std::uint8_t>(e.status & 0x0F), e.key}];
    if (on) {
      ++s.count;
      s.velocity = e.velocity;
      s.order = order++;
    } else if (s.count > 0) {
      --s.count;
    }
  }
  std::vector<std::pair<std::uint64_t, MidiNote>> sounding;
  for (const auto& [at, s] : keys)
    if (s.count > 0) sounding.push_back({s.order, MidiNote{at.first, at.second, s.velocity}});
  // The map yields channel and key order; this restores the order of the starts, whose numbers are
  // unique.
  std::sort(sounding.begin(), sounding.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<MidiNote> out;
  for (const auto& [at, note] : sounding) out.push_back(note);
  return out;
}

std::uint64_t midi_tick_at_ms(const MidiFileInfo& info, std::uint64_t ms) {
  // 128 bits keep the products below from overflowing, even for very large times.
  const unsigned __int128 us = static_cast<unsigned __int128>(ms) * 1000;
  if (info.ticks_per_quarter == 0)
    return static_cast<std::uint64_t>(us * info.smpte_fps * info.ticks_per_frame / 1'000'000);
  // Through the tempo changes: each holds from its tick to the next one's.
  unsigned __int128 elapsed_us = 0;
  for (std::size_t i = 0; i < info.tempi.size(); ++i) {
    const auto& t = info.tempi[i];
    const bool last = i + 1 == info.tempi.size();
    const unsigned __int128 span_us =
        last ? 0 : static_cast<unsigned __int128>(info.tempi[i + 1].tick - t.tick) * t.us_per_quarter / info.ticks_per_quarter;
    // With 480 ticks a quarter, 500000 us up to tick 960 and 250000 after it, the first span lasts
    // 1000000 us. At 1500 ms, 500000 us remain, which make 960 more ticks: tick 1920.
    if (last || elapsed_us + span_us > us)
      return t.tick + static_cast<std::uint64_t>((us - elapsed_us) * info.ticks_per_quarter / t.us_per_quarter);
    elapsed_us += span_us;
  }
  return 0;
}

// The reverse of midi_tick_at_ms: each tempo's share is added up to the wanted tick. In the same
// example, tick 1920 is 1000000 + 500000 us. Each share is rounded down, so converting there and
// back can land slightly early.
std::uint64_t midi_us_at_tick(const MidiFileInfo& info, std::uint64_t tick) {
  if (info.ticks_per_quarter == 0)
    return static_cast<std::uint64_t>(static_cast<unsigned __int128>(tick) * 1'000'000 / (info.smpte_fps * info.ticks_per_frame));
  unsigned __int128 us = 0;
  for (std::size_t i = 0; i < info.tempi.size() && info.tempi[i].tick < tick; ++i) {
    const std::uint64_t end = i + 1 < info.tempi.size() ? std::min(info.tempi[i + 1].tick, tick) : tick;
    us += static_cast<unsigned __int128>(end - info.tempi[i].tick) * info.tempi[i].us_per_quarter / info.ticks_per_quarter;
  }
  return static_cast<std::uint64_t>(us);
}

}  // namespace kobu::platform
