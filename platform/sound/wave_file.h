#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace kobu::platform {

// Writes 16-bit PCM frames (channels interleaved) as a WAVE file at a disk path; false when
// the file cannot be written.
bool write_wave_file(const std::string& disk_path, const std::int16_t* samples, std::size_t frames,
                     unsigned channels, std::uint32_t rate);

}  // namespace kobu::platform
