/*
 * Turns a StateFile into the bytes of a save state and back, with a readable header in front of a
 * zlib-compressed body of tagged sections. encode_state fixes the byte order that read_header and
 * the two body readers follow, so a change to one side needs the same change on the other. The
 * three decoders start with read_header and go on from where it leaves the reader. They fill a
 * local StateFile and move it to the caller's on success, so a refused file leaves the caller's
 * untouched.
 */
#include "services/states/state_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "base/state_bytes.h"

namespace kobu::services::states {
namespace {

constexpr char kMagic[8] = {'K', 'O', 'B', 'U', 'S', 'T', 'A', 'T'};
// Bounds that keep a hostile header from asking for absurd memory: a thumbnail of a
// window, a body of every frame a game may hold, and deflate's largest ratio.
constexpr std::size_t kMaxThumbnail = 16u << 20;
constexpr std::size_t kMaxBody = 1u << 30;
constexpr std::size_t kMaxDeflateRatio = 1032;
constexpr std::size_t kMaxVersionText = 64;
constexpr std::size_t kMaxSections = 4096;

const char* kDamaged = "the save state is damaged (it is cut short or its contents were changed)";

std::string read_header(base::StateReader& in, StateFile& out) {
  const std::span<const std::uint8_t> magic = in.raw(sizeof kMagic);
  if (!in.ok() || std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0) return "the file is not a save state";
  out.format_version = in.u32();
  if (!in.ok()) return kDamaged;
  // Checked before the rest is read, since the layout of what follows depends on it.
  if (out.format_version != kStateFormatVersion)
    return "the save state has format version " + std::to_string(out.format_version) + "; this program reads version " +
           std::to_string(kStateFormatVersion);
  out.program_version = in.text(kMaxVersionText);
  out.game_identity = in.u64();
  platform::LocalTime& t = out.taken_at;
  for (int* field : {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second, &t.millisecond}) *field = in.i32();
  const std::span<const std::uint8_t> png = in.block(kMaxThumbnail);
  out.thumbnail_png.assign(png.begin(), png.end());
  if (!in.ok()) return kDamaged;
  return {};
}

}  // namespace

// The first of several sections with one tag wins. The pointer goes into `sections` and is good
// until that vector changes.
const StateSection* StateFile::find(std::uint32_t tag) const {
  for (const StateSection& s : sections)
    if (s.tag == tag) return &s;
  return nullptr;
}

// FNV-1a in 64 bits. Passing one result in as the next `hash` gives the same value as hashing the
// joined bytes, so callers must mark where pieces end, as hash_named does with a terminator and a
// size.
std::uint64_t identity_hash(std::uint64_t hash, std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t b : bytes) {
    hash ^= b;
    hash *= 0x100000001B3ull;
  }
  return hash;
}

std::vector<std::uint8_t> encode_state(const StateFile& state) {
  base::StateWriter body;
  for (const StateSection& s : state.sections) {
    body.u32(s.tag);
    body.block(s.bytes);
  }
  const std::vector<std::uint8_t>& plain = body.bytes();
  // In: the room for the worst case. Out of compress2: the length really used, to which the buffer
  // is then cut.
  uLongf packed_size = compressBound(static_cast<uLong>(plain.size()));
  std::vector<std::uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, plain.data(), static_cast<uLong>(plain.size()), Z_BEST_SPEED) != Z_OK)
    return {};
  packed.resize(packed_size);

  base::StateWriter out;
  out.raw({reinterpret_cast<const std::uint8_t*>(kMagic), sizeof kMagic});
  out.u32(state.format_version);
  out.text(state.program_version);
  out.u64(state.game_identity);
  const platform::LocalTime& t = state.taken_at;
  for (const int field : {t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond}) out.i32(field);
  out.block(state.thumbnail_png);
  // Size and checksum describe the unpacked body, so a reader can size its buffer first and check
  // the result afterwards.
  out.u32(static_cast<std::uint32_t>(plain.size()));
  out.u32(static_cast<std::uint32_t>(crc32(0, plain.data(), static_cast<uInt>(plain.size()))));
  out.block(packed);
  return out.take();
}

std::string decode_state_header(std::span<const std::uint8_t> bytes, StateFile& out) {
  base::StateReader in(bytes);
  StateFile read;
  std::string error = read_header(in, read);
  if (error.empty()) out = std::move(read);
  return error;
}

// Inflates no more than the first section needs, so the body's checksum cannot be verified here. A
// first section longer than `max_section` is refused. save_state writes the last line read first,
// within reach of this.
std::string decode_state_first_section(std::span<const std::uint8_t> bytes, std::size_t max_section, StateFile& out) {
  base::StateReader in(bytes);
  StateFile read;
  if (std::string error = read_header(in, read); !error.empty()) return error;
  const std::uint32_t plain_size = in.u32();
  in.u32();  // the checksum of the whole body
  const std::span<const std::uint8_t> packed = in.block(kMaxBody);
  if (!in.ok() || plain_size < 8) return kDamaged;
  // The section's tag and length, then as many of its bytes as it may have.
  const std::size_t want = std::min<std::size_t>(plain_size, 8 + max_section);
  // With `max_section` 100, a body of 5000 bytes gets a buffer of 108 and a body of 40 bytes one
  // of 40.
  std::vector<std::uint8_t> plain(want);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return kDamaged;
  z.next_in = const_cast<Bytef*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = plain.data();
  z.avail_out = static_cast<uInt>(plain.size());
  // Input that runs out early makes inflate return Z_BUF_ERROR, which ends the loop and is refused
  // below. Z_OK at the end means the buffer filled before the stream finished.
  int result = Z_OK;
  while (z.avail_out > 0 && result == Z_OK) result = inflate(&z, Z_NO_FLUSH);
  inflateEnd(&z);
  if (result != Z_OK && result != Z_STREAM_END) return kDamaged;
  plain.resize(plain.size() - z.avail_out);
  base::StateReader body(plain);
  StateSection s;
  s.tag = body.u32();
  const std::span<const std::uint8_t> b = body.block(max_section);
  if (!body.ok()) return kDamaged;
  s.bytes.assign(b.begin(), b.end());
  read.sections.push_back(std::move(s));
  out = std::move(read);
  return {};
}

std::string decode_state(std::span<const std::uint8_t> bytes, const StateExpectation& expected, StateFile& out) {
  base::StateReader in(bytes);
  StateFile read;
  if (std::string error = read_header(in, read); !error.empty()) return error;
  // Version and game are compared before unpacking, so a mismatch gets its own message.
  if (read.program_version != expected.program_version)
    return "the save state was made by version " + read.program_version + " of the program; this is version " +
           expected.program_version;
  if (read.game_identity != expected.game_identity) return "the save state belongs to another game";

  const std::uint32_t plain_size = in.u32();
  const std::uint32_t plain_crc = in.u32();
  const std::span<const std::uint8_t> packed = in.block(kMaxBody);
  // The division rounds down: 10 packed bytes admit a claimed size up to 11351, while 11352 gives
  // 11 and is refused before the buffer is allocated.
  if (!in.ok() || !in.at_end() || plain_size > kMaxBody || plain_size / kMaxDeflateRatio > packed.size()) return kDamaged;
  std::vector<std::uint8_t> plain(plain_size);
  uLongf unpacked = plain_size;
  // A body of 0 bytes still needs a buffer to name.
  std::uint8_t none = 0;
  if (uncompress(plain_size ? plain.data() : &none, &unpacked, packed.data(), static_cast<uLong>(packed.size())) !=
          Z_OK ||
      unpacked != plain_size)
    return kDamaged;
  if (static_cast<std::uint32_t>(crc32(0, plain.data(), static_cast<uInt>(plain.size()))) != plain_crc) return kDamaged;

  base::StateReader body(plain);
  // A section cut short is still pushed, but the check after the loop then drops the whole of
  // `read`.
  while (body.ok() && !body.at_end()) {
    if (read.sections.size() >= kMaxSections) return kDamaged;
    StateSection s;
    s.tag = body.u32();
    const std::span<const std::uint8_t> b = body.block(kMaxBody);
    s.bytes.assign(b.begin(), b.end());
    read.sections.push_back(std::move(s));
  }
  if (!body.ok()) return kDamaged;
  out = std::move(read);
  return {};
}

}  // namespace kobu::services::states
