// The scene's part of a save state: sprites name their neighbours in the display list by
// index and their frames by slot number.
#include "base/state_bytes.h"
#include "screen/scene.h"

namespace kobu::screen {
namespace {

// The subtraction is defined only for a sprite inside this very vector, so list links must not
// point elsewhere. Null becomes −1, the first element 0.
std::int32_t index_of(const Sprite* s, const std::vector<Sprite>& sprites) {
  return s ? static_cast<std::int32_t>(s - sprites.data()) : -1;
}

}  // namespace

// Writes untagged fields in exactly the order load_state reads them, so a field added or moved
// here must change there too. The lock is held throughout, so that links and region come from one
// moment even while loader threads mark frames.
void Scene::save_state(base::StateWriter& out, const gfx::FrameTable& frames) const {
  std::lock_guard lock(mutex);
  out.u8(created_ ? 1 : 0);
  out.u32(static_cast<std::uint32_t>(sprites.size()));
  for (const Sprite& s : sprites) {
    out.i32(s.in_use);
    out.i32(index_of(s.prev, sprites));
    out.i32(index_of(s.next, sprites));
    out.i32(frames.slot_number(s.frame_slot));
    for (const std::int32_t v : {s.src_x, s.src_y, s.src_w, s.src_h}) out.i32(v);
    out.u32(s.flags);
    for (const std::int32_t v : {s.x, s.y, s.w, s.h, s.priority}) out.i32(v);
    out.f32(s.angle);
    for (const std::int32_t v : {s.mask_frame, s.mask_base, s.mask_offset, s.mask_gain}) out.i32(v);
  }
  out.i32(index_of(display_list_head, sprites));
  for (std::int32_t k = 0; k < LayerTables::kCount; ++k) {
    out.i32(layers.x[static_cast<std::size_t>(k)]);
    out.i32(layers.y[static_cast<std::size_t>(k)]);
    out.i32(layers.alpha[static_cast<std::size_t>(k)]);
  }
  for (const std::int32_t v : {wave.amplitude, wave.first_row, wave.end_row}) out.i32(v);
  for (const float v : {wave.amp_freq, wave.phase_freq, wave.row_freq}) out.f32(v);
  for (const std::int32_t v : {region.min_x, region.max_x, region.min_y, region.max_y}) out.i32(v);
}

// Reads everything into locals without the lock, then, after one check of the reader, moves it in
// under the lock. The table's length may change here, so Sprite pointers taken before a successful
// call must not be used after it.
bool Scene::load_state(base::StateReader& in, const gfx::FrameTable& frames) {
  const bool created = in.u8() != 0;
  const std::size_t count = in.count(kMaxSprites, 4);
  std::vector<Sprite> read(count);
  std::vector<std::int32_t> prev(count), next(count);
  const auto n = static_cast<std::int32_t>(count);
  // With three sprites, −1 to 2 are accepted; a 3 fails the expectation and −1 stands in for it.
  auto sprite_index = [&](std::int32_t k) { return in.expect(k >= -1 && k < n) ? k : -1; };
  for (std::size_t k = 0; in.ok() && k < count; ++k) {
    Sprite& s = read[k];
    s.in_use = in.i32();
    prev[k] = sprite_index(in.i32());
    next[k] = sprite_index(in.i32());
    const std::int32_t frame = in.i32();
    in.expect(frame == -1 || gfx::FrameTable::valid_number(frame));
    // The sprite keeps the address of the slot, not of the frame in it, so the frame table must
    // outlive these sprites.
    s.frame_slot = in.ok() && frame >= 0 ? &frames.slot(frame) : nullptr;
    for (std::int32_t* v : {&s.src_x, &s.src_y, &s.src_w, &s.src_h}) *v = in.i32();
    s.flags = in.u32();
    for (std::int32_t* v : {&s.x, &s.y, &s.w, &s.h, &s.priority}) *v = in.i32();
    s.angle = in.f32();
    for (std::int32_t* v : {&s.mask_frame, &s.mask_base, &s.mask_offset, &s.mask_gain}) *v = in.i32();
  }
  const std::int32_t head = sprite_index(in.i32());
  LayerTables l;
  for (std::int32_t k = 0; k < LayerTables::kCount; ++k) {
    l.x[static_cast<std::size_t>(k)] = in.i32();
    l.y[static_cast<std::size_t>(k)] = in.i32();
    l.alpha[static_cast<std::size_t>(k)] = in.i32();
  }
  WaveParameters w;
  for (std::int32_t* v : {&w.amplitude, &w.first_row, &w.end_row}) *v = in.i32();
  for (float* v : {&w.amp_freq, &w.phase_freq, &w.row_freq}) *v = in.f32();
  UpdateRegion r;
  for (std::int32_t* v : {&r.min_x, &r.max_x, &r.min_y, &r.max_y}) *v = in.i32();
  if (!in.ok()) return false;

  std::lock_guard lock(mutex);
  sprites = std::move(read);
  // Links become addresses only once the records are in the scene's own table: index 2 turns into
  // the address of sprites[2].
  for (std::size_t k = 0; k < count; ++k) {
    sprites[k].prev = prev[k] >= 0 ? &sprites[static_cast<std::size_t>(prev[k])] : nullptr;
    sprites[k].next = next[k] >= 0 ? &sprites[static_cast<std::size_t>(next[k])] : nullptr;
  }
  // The old head pointed into the table just replaced, so it must be set anew before the lock is
  // released and frame_changed can walk the list.
  display_list_head = head >= 0 ? &sprites[static_cast<std::size_t>(head)] : nullptr;
  layers = l;
  wave = w;
  region = r;
  created_ = created;
  return true;
}

}  // namespace kobu::screen
