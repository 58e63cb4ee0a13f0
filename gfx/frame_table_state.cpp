// The frames' part of a save state.
#include <algorithm>
#include <array>
#include <cstring>

#include "base/state_bytes.h"
#include "gfx/frame_table.h"

namespace kobu::gfx {
namespace {

// Size of the pixel block without any row padding. The factors are widened before multiplying, so
// the product is not formed in 32 bits; 640×480 at 4 bytes gives 1,228,800.
std::size_t pixel_bytes(const Frame& f) {
  return static_cast<std::size_t>(bytes_per_pixel(f)) * static_cast<std::size_t>(f.width) *
         static_cast<std::size_t>(f.height);
}

}  // namespace

// The order of the fields written here is the format: load_state reads them back in exactly this
// order, so the two must change together.
void FrameTable::save_state(base::StateWriter& out) const {
  out.i32(live_frames());
  for (std::int32_t n = 0; n < kSlotCount; ++n) {
    const Frame* f = at(n);
    if (!f) continue;
    // Waits before taking the lock: loader threads need pixels_mutex_ to write, so waiting while
    // holding it could never end.
    wait_frame_loads(*f);
    std::lock_guard lock(pixels_mutex_);
    out.i32(n);
    out.i32(f->width);
    out.i32(f->height);
    out.i32(f->bits_per_pixel);
    out.i32(f->has_alpha);
    out.i32(f->texture_mode);
    for (const std::uint32_t c : f->palette) out.u32(c);
    for (const std::uint32_t m : {f->red_mask, f->green_mask, f->blue_mask}) out.u32(m);
    for (const std::int32_t s : {f->red_shift, f->green_shift, f->blue_shift}) out.i32(s);
    out.block({f->pixels, pixel_bytes(*f)});
  }
}

bool FrameTable::load_state(base::StateReader& in) {
  const std::size_t count = in.count(kSlotCount, 16);
  std::vector<std::pair<std::int32_t, std::unique_ptr<Frame>>> made;
  // Starting at -1 admits slot 0. Numbers must then rise strictly, as save_state writes them,
  // which rules out duplicates.
  std::int32_t previous = -1;
  for (std::size_t k = 0; in.ok() && k < count; ++k) {
    const std::int32_t n = in.i32();
    const std::int32_t width = in.i32(), height = in.i32(), bits = in.i32();
    const std::int32_t has_alpha = in.i32(), texture_mode = in.i32();
    if (!in.expect(n > previous && valid_number(n) && (bits == 8 || bits == 16 || bits == 24 || bits == 32) &&
                   (has_alpha == 0 || has_alpha == 1)))
      break;
    previous = n;
    std::array<std::uint32_t, 256> palette{};
    for (std::uint32_t& c : palette) c = in.u32();
    std::uint32_t masks[3];
    for (std::uint32_t& m : masks) m = in.u32();
    std::int32_t shifts[3];
    for (std::int32_t& s : shifts) s = in.i32();
    const std::span<const std::uint8_t> pixels = in.block(static_cast<std::size_t>(kMaxPixelBytes));
    // The pixels are all there before the frame is made, so a hostile size costs nothing.
    if (!in.expect(width >= 0 && height >= 0 && (width == 0 || height <= kMaxPixelBytes / width))) break;
    const std::int64_t expected = std::int64_t{bits / 8} * width * height;
    if (!in.expect(static_cast<std::int64_t>(pixels.size()) == expected)) break;
    // The table's present frames are still charged at this point, so a limited budget must hold
    // the old and the new set together.
    std::unique_ptr<Frame> f = create(width, height, bits, has_alpha ? 2 : 0);
    if (!in.expect(f != nullptr && pixels.size() == pixel_bytes(*f))) break;
    // create derived its own values from its arguments; the saved ones replace them from here on.
    f->has_alpha = has_alpha;
    f->texture_mode = texture_mode;
    f->palette = palette;
    f->red_mask = masks[0];
    f->green_mask = masks[1];
    f->blue_mask = masks[2];
    f->red_shift = shifts[0];
    f->green_shift = shifts[1];
    f->blue_shift = shifts[2];
    if (!pixels.empty()) std::memcpy(f->pixels, pixels.data(), pixels.size());
    made.emplace_back(n, std::move(f));
  }
  // The last point of failure: until here the table is untouched, and the frames in `made` are
  // freed on return.
  if (!in.ok()) return false;
  destroy_all();
  for (auto& [n, f] : made) slots_[static_cast<std::size_t>(n)] = std::move(f);
  return true;
}

}  // namespace kobu::gfx
