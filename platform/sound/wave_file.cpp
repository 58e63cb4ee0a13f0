/*
 * Builds the 44-byte header of a PCM WAVE file in memory, writes it, then writes the samples in
 * blocks. The put helpers emit the low byte first by shifting, so the file is the same on any
 * machine. A failed write ends the loop and yields false, but the partial file stays on disk.
 */
#include "platform/sound/wave_file.h"

#include <cstdio>
#include <vector>

namespace kobu::platform {
namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
void put_tag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

bool write_wave_file(const std::string& disk_path, const std::int16_t* samples, std::size_t frames,
                     unsigned channels, std::uint32_t rate) {
  const std::uint64_t data_bytes = static_cast<std::uint64_t>(frames) * channels * 2;
  // The sizes are 32-bit fields.
  if (data_bytes > 0xFFFFFFFFull - 36) return false;
  std::vector<std::uint8_t> header;
  put_tag(header, "RIFF");
  // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes, hence 36. One
  // second of stereo at 44100 Hz has 176400 data bytes and stores 176436 here.
  put32(header, static_cast<std::uint32_t>(36 + data_bytes));
  put_tag(header, "WAVE");
  put_tag(header, "fmt ");
  put32(header, 16);
  put16(header, 1);
  put16(header, channels);
  put32(header, rate);
  put32(header, rate * channels * 2);
  put16(header, channels * 2);
  put16(header, 16);
  put_tag(header, "data");
  put32(header, static_cast<std::uint32_t>(data_bytes));
  std::FILE* f = std::fopen(disk_path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
  // Little-endian samples, whatever the machine.
  std::vector<std::uint8_t> block;
  const std::size_t count = frames * channels;
  // Blocks of 65536 samples keep the converted copy at 128 KiB at most, however long the sound is.
  for (std::size_t i = 0; ok && i < count; i += 65536) {
    block.clear();
    for (std::size_t j = i; j < count && j < i + 65536; ++j) put16(block, static_cast<std::uint16_t>(samples[j]));
    ok = std::fwrite(block.data(), 1, block.size(), f) == block.size();
  }
  // fclose comes first so that the file is closed even after a failed write; it also reports
  // buffered bytes that could not be flushed.
  return std::fclose(f) == 0 && ok;
}

}  // namespace kobu::platform
