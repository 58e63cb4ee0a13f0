// The pixel array of a decoded picture costs memory only where pixels were decoded: a
// header may claim the largest picture in front of a stream that breaks off at once (but
// is long enough to hold that picture at the format's best ratio, or no array is made).
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "screen/codec_tables.h"
#include "screen/fd_decoder.h"
#include "screen/fe_decoder.h"
#include "tests/screen/stream_builder.h"

namespace kobu::screen {
namespace {

using testing::Bits;
using testing::picture_file;

// How many pages of [first, first + bytes) are in memory.
std::size_t resident_pages(const void* first, std::size_t bytes) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(first) + page - 1) / page * page;
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(first) + bytes) / page * page;
  std::vector<unsigned char> in_memory((end - start) / page);
  if (mincore(reinterpret_cast<void*>(start), end - start, in_memory.data()) != 0) return SIZE_MAX;
  std::size_t n = 0;
  for (const unsigned char c : in_memory) n += c & 1;
  return n;
}

TEST(PictureArray, ALargePictureBrokenOffAtOnceLeavesTheRestOfItsArrayUntouched) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer's calloc clears every page itself";
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
  GTEST_SKIP() << "ThreadSanitizer's calloc clears every page itself";
#endif
#endif
  using Decoder = DecodedPicture (*)(const std::uint8_t*, std::size_t, const GammaTables&, bool);
  struct Case {
    const char* what;
    Decoder decode;
    char letter;
    std::uint32_t raw_code;
    int decoded;  // pixels made before the endless code (FE reads one more from its ones)
  };
  const Case kCases[] = {{"FD", decode_fd, 'D', 4, 1}, {"FE", decode_fe, 'E', 2, 2}};
  static const GammaTables tables;
  for (const Case& c : kCases) {
    // 8192 × 8192 pixels, one raw pixel, then a code that never ends: ones to the end of
    // the stream, which is long enough for the picture at the format's best ratio (so the
    // header's size is believed and the array made).
    std::vector<std::uint8_t> file = picture_file(c.letter, 24, 8192, 8192, Bits().gamma(c.raw_code).rgb(0xABCDEF));
    file.insert(file.end(), 64, 0xFF);
    const DecodedPicture p = c.decode(file.data(), file.size(), tables, false);
    EXPECT_EQ(p.status, DecodeStatus::Corrupt) << c.what;
    EXPECT_EQ(p.decoded, c.decoded) << c.what;
    ASSERT_TRUE(p.pixels) << c.what;
    EXPECT_EQ(p.pixels[0], 0xABCDEFu) << c.what;
    EXPECT_EQ(p.pixels[kMaxPicturePixels - 1], 0u) << c.what;
    // Of the 256 MiB, all but the first megabyte: not one page was written.
    constexpr std::size_t kSkipped = std::size_t{1} << 20;
    EXPECT_EQ(resident_pages(reinterpret_cast<const std::uint8_t*>(p.pixels.get()) + kSkipped,
                             kMaxPicturePixels * sizeof(std::uint32_t) - 2 * kSkipped),
              0u)
        << c.what;
  }
}

}  // namespace
}  // namespace kobu::screen
