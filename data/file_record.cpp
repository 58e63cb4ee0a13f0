/*
 * Keeps a file's bytes in one heap block with a length and a position. Assigning and writing both
 * get their room from set_length, while reading moves the position and hands out a view into the
 * block. That view is good only until a later call replaces or frees the block.
 */
#include "data/file_record.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kobu::data {
namespace {

// The trailing () zeroes the block; nothrow turns a lack of memory into null, which set_length
// reports as false.
std::unique_ptr<std::uint8_t[]> allocate(std::int64_t size) {
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]());
}

}  // namespace

bool set_length(FileRecord& record, std::int64_t length) {
  if (length > kMaxFileContents) return false;
  if (length <= 0) {
    record.data.reset();
    record.capacity = 0;
    record.length = 0;
    return true;
  }
  if (!record.data) {
    std::unique_ptr<std::uint8_t[]> block = allocate(length);
    if (!block) return false;
    record.data = std::move(block);
    record.capacity = static_cast<std::int32_t>(length);
  } else {
    // 4096 stays 4096 and 4097 gives 8192; a shorter length can shrink the block as well.
    const std::int64_t capacity = (length + 4095) / 4096 * 4096;
    if (capacity != record.capacity) {
      std::unique_ptr<std::uint8_t[]> block = allocate(capacity);
      if (!block) return false;
      const std::int64_t kept = std::min<std::int64_t>({record.length, record.capacity, capacity});
      if (kept > 0) std::memcpy(block.get(), record.data.get(), static_cast<std::size_t>(kept));
      record.data = std::move(block);
      record.capacity = static_cast<std::int32_t>(capacity);
    }
  }
  record.length = static_cast<std::int32_t>(length);
  return true;
}

bool assign_contents(FileRecord& record, std::span<const std::uint8_t> bytes) {
  record.data.reset();
  // With the old block gone, set_length allocates exactly the size given, without rounding.
  record.capacity = record.length = record.position = 0;
  if (!set_length(record, static_cast<std::int64_t>(bytes.size()))) return false;
  if (!bytes.empty()) std::memcpy(record.data.get(), bytes.data(), bytes.size());
  return true;
}

bool write_bytes(FileRecord& record, std::span<const std::uint8_t> bytes) {
  // Added in 64 bits, so an end beyond the 32-bit range meets set_length's limit instead of
  // wrapping.
  const std::int64_t end = static_cast<std::int64_t>(record.position) + static_cast<std::int64_t>(bytes.size());
  if (end > record.length && !set_length(record, end)) return false;
  if (!bytes.empty()) std::memcpy(record.data.get() + record.position, bytes.data(), bytes.size());
  record.position = static_cast<std::int32_t>(end);
  return true;
}

std::span<const std::uint8_t> read_bytes(FileRecord& record, std::int64_t count) {
  // set_length leaves the position alone, so after a shortening it can lie past the end; that
  // counts as nothing left.
  const std::int64_t left = std::max<std::int64_t>(0, static_cast<std::int64_t>(record.length) - record.position);
  const std::int64_t n = std::clamp<std::int64_t>(count, 0, left);
  if (n == 0) return {};
  const std::span<const std::uint8_t> bytes(record.data.get() + record.position, static_cast<std::size_t>(n));
  record.position += static_cast<std::int32_t>(n);
  return bytes;
}

}  // namespace kobu::data
