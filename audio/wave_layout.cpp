/*
 * Finds the format record and the sound bytes of a WAVE file by scanning for their tags instead of
 * stepping from chunk to chunk, and checks each offset against the file size before reading there.
 */
#include "audio/wave_layout.h"

#include <cstring>

namespace kobu::audio {
namespace {

std::int32_t find_tag(const std::uint8_t* data, std::int32_t size, std::int32_t from, const char* tag) {
  for (std::int32_t i = from; i >= 0 && i + 4 <= size; ++i)
    if (std::memcmp(data + i, tag, 4) == 0) return i;
  return -1;
}
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p) { return u16(p) | (static_cast<std::uint32_t>(u16(p + 2)) << 16); }

constexpr std::int32_t kRecordBytes = 18;

}  // namespace

std::optional<WaveLayout> find_wave_layout(const std::uint8_t* data, std::int32_t size) {
  if (data == nullptr || size <= 0) return std::nullopt;
  const std::int32_t fmt = find_tag(data, size, 0, "fmt ");
  // The record has to lie inside the file.
  if (fmt < 0 || static_cast<std::int64_t>(fmt) + 8 + kRecordBytes > size) return std::nullopt;
  const std::uint8_t* r = data + fmt + 8;
  WaveLayout layout;
  layout.format.format_tag = u16(r);
  layout.format.channels = u16(r + 2);
  layout.format.samples_per_sec = u32(r + 4);
  layout.format.avg_bytes_per_sec = u32(r + 8);
  layout.format.block_align = u16(r + 12);
  layout.format.bits_per_sample = u16(r + 14);
  layout.format.extra_size = u16(r + 16);
  // The search starts at the record, not after its 18 bytes: with "fmt " at 12 and a 16-byte
  // record, "data" stands at 36, before 20 + 18 = 38.
  const std::int32_t tag = find_tag(data, size, fmt + 8, "data");
  if (tag < 0 || static_cast<std::int64_t>(tag) + 8 > size) return std::nullopt;
  layout.pcm_start = tag + 8;
  // Summed in 64 bits, as the stored length may reach 4294967295. With start 44, length 2000 and a
  // file of 1000 bytes, the end is 1000.
  const std::int64_t end = static_cast<std::int64_t>(layout.pcm_start) + u32(data + tag + 4);
  layout.pcm_end = static_cast<std::int32_t>(end < size ? end : size);
  return layout;
}

}  // namespace kobu::audio
