/*
 * Sets up an image loader on a temporary install folder and encodes bitmap files in memory for it.
 * A test builds bytes with `bitmap_file`, stores them with `picture`, makes a target with `frame`
 * and then runs `loader` on it. The listener is attached to the frame table during construction,
 * so it is in place before a test makes its first frame.
 */
#pragma once
// An image loader over a headless platform whose install folder is a fresh folder, with
// bitmap files made to order.
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/diagnostics.h"
#include "base/host_state.h"
#include "base/settings.h"
#include "data/resources.h"
#include "gfx/frame_table.h"
#include "platform/headless/headless_platform.h"
#include "screen/image_loader.h"
#include "tests/support/temp_dir.h"

namespace kobu::screen::testing {

using Point = std::pair<std::int32_t, std::int32_t>;

// Marks from the main thread and from loader threads.
struct LockedListener final : gfx::FrameChangeListener {
  // Guards `marks`; a test that reads them while loads may still run has to hold it too.
  std::mutex mutex;
  std::vector<Point> marks;
  void frame_changed(const gfx::Frame&, std::int32_t x, std::int32_t y) override {
    std::lock_guard lock(mutex);
    marks.emplace_back(x, y);
  }
};

// Member order matters: `platform` is built from `dir`, and later members take references to
// earlier ones. Destruction runs in reverse, so `loader` goes before the listener, frames and
// resources.
struct LoaderFixture {
  kobu::testing::TempDir dir;
  platform::HeadlessPlatform platform;
  base::Settings settings;
  base::HostState state;
  base::Diagnostics diagnostics{platform, settings, state};
  data::Resources resources{platform.files(), diagnostics};
  gfx::FrameTable frames{settings, [] { std::this_thread::yield(); }};
  LockedListener listener;
  ImageLoader loader{resources, frames, settings};

  LoaderFixture()
      : platform([&] {
          platform::PlatformOptions o;
          o.config_dir = dir / "config";
          return o;
        }()) {
    platform.dialogs().set_transcript(nullptr);
    // Puts a file below `game`, so the folder exists before its path is converted and made
    // current.
    dir.write("game/save/.keep", "");
    settings.data_folder = platform.files().engine_path(dir / "game").value();
    platform.files().set_current_directory(settings.data_folder);
    frames.set_change_listener(&listener);
  }

  // Writes "<name>.bmp" in the install folder.
  void picture(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    dir.write("game/" + name + ".bmp", std::string(bytes.begin(), bytes.end()));
  }
  // The table picks the slot number. The result is dereferenced unchecked, so pass only sizes and
  // depths that `frame_command` accepts.
  gfx::Frame& frame(std::int32_t w, std::int32_t h, std::int32_t bits, std::int32_t mode = 0) {
    const std::int32_t n = frames.frame_command(w, h, bits, mode).value;
    return *frames.at(n);
  }
};

inline void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Low half first, and `put16` drops the upper bits: 0x12345678 is stored as 78 56 34 12.
inline void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  put16(b, at, v);
  put16(b, at + 2, v >> 16);
}

// A bitmap from pixels given top row first: indices for 8 bits, X1R5G5B5 words for 16,
// 0xRRGGBB for 24 and 0xAARRGGBB for 32. A negative height stores the rows top first.
inline std::vector<std::uint8_t> bitmap_file(std::int32_t w, std::int32_t h, int bits,
                                             const std::vector<std::uint32_t>& top_down,
                                             const std::vector<std::uint32_t>& palette = {}) {
  // Headers take 14 + 40 = 54 bytes; a palette of 256 four-byte entries brings that to 1078.
  const std::size_t rows_at = bits == 8 ? 1078 : 54;
  const std::int32_t rows = h < 0 ? -h : h;
  // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 9 bytes, stored as 12.
  const std::size_t stride = ((std::size_t(w) * bits + 7) / 8 + 3) & ~std::size_t{3};
  // Zero filling covers the row padding, the header fields not set below and palette entries not
  // given.
  std::vector<std::uint8_t> b(rows_at + stride * rows, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, static_cast<std::uint32_t>(b.size()));
  put32(b, 10, static_cast<std::uint32_t>(rows_at));
  put32(b, 14, 40);
  put32(b, 0x12, static_cast<std::uint32_t>(w));
  put32(b, 0x16, static_cast<std::uint32_t>(h));
  put16(b, 0x1A, 1);
  put16(b, 0x1C, static_cast<std::uint32_t>(bits));
  if (bits == 8)
    for (std::size_t i = 0; i < palette.size() && i < 256; ++i) put32(b, 0x36 + 4 * i, palette[i]);
  for (std::int32_t r = 0; r < rows; ++r) {
    // With a height of 2, the top row lands in file row 1; with -2, in file row 0.
    const std::size_t file_row = h < 0 ? r : rows - 1 - r;
    std::uint8_t* row = b.data() + rows_at + file_row * stride;
    for (std::int32_t c = 0; c < w; ++c) {
      // `top_down` needs at least `w` * `rows` entries; the length is not checked.
      const std::uint32_t v = top_down[std::size_t(r) * w + c];
      switch (bits) {
        case 8: row[c] = static_cast<std::uint8_t>(v); break;
        case 16: row[2 * c] = static_cast<std::uint8_t>(v); row[2 * c + 1] = static_cast<std::uint8_t>(v >> 8); break;
        case 24: row[3 * c] = v & 0xFF; row[3 * c + 1] = (v >> 8) & 0xFF; row[3 * c + 2] = (v >> 16) & 0xFF; break;
        default:
          for (int k = 0; k < 4; ++k) row[4 * c + k] = static_cast<std::uint8_t>(v >> (8 * k));
      }
    }
  }
  return b;
}

}  // namespace kobu::screen::testing
