#pragma once
// Everything the screen is composed from: the sprite table with its display list, the
// layer tables, the wave parameters and the pending update region. The runtime owns one
// scene; the sprite commands change it, the composers read it, the presentation empties
// its region.
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "gfx/frame_changes.h"
#include "gfx/frame_table.h"
#include "screen/sprite.h"

namespace kobu::base {
class StateWriter;
class StateReader;
}  // namespace kobu::base

namespace kobu::screen {

class Scene : public gfx::FrameChangeListener, public gfx::SpriteCensus {
 public:
  // Told when a walk of the display list meets a sprite linked to itself (the window
  // title then reports the loop).
  using LoopReport = std::function<void()>;

  Scene() = default;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The longest sprite table: a script's count is cut to this, so that a hostile count
  // cannot ask for gigabytes of records.
  static constexpr std::int32_t kMaxSprites = 65536;

  // The sprite table is made once, with the screen; its length never changes afterwards.
  // A negative count makes an empty table; a second call changes nothing.
  void create_sprites(std::int32_t count);
  bool has_sprites() const { return created_; }

  // Widens the pending update region to the screen point (x, y).
  void widen_update_region(std::int32_t x, std::int32_t y);
  // Widens it to the whole screen of the given size.
  void mark_whole_screen(std::int32_t width, std::int32_t height);

  // gfx::FrameChangeListener: widens the region through every shown sprite of `frame`.
  void frame_changed(const gfx::Frame& frame, std::int32_t x, std::int32_t y) override;
  // gfx::SpriteCensus: what `framesize` −3 reports.
  gfx::SpriteCounts sprite_counts() const override;

  // The sprite table with its display list, the layers, the wave and the update region
  // (scene_state.cpp); sprites name their frames by slot number in `frames`. load_state
  // changes nothing unless all of it reads.
  void save_state(base::StateWriter& out, const gfx::FrameTable& frames) const;
  bool load_state(base::StateReader& in, const gfx::FrameTable& frames);

  void set_loop_report(LoopReport report) { loop_report_ = std::move(report); }
  void report_loop() const {
    if (loop_report_) loop_report_();
  }

  // Guards `region` and the display-list links: background picture loads mark frames
  // from their own threads while the main thread changes the list.
  mutable std::mutex mutex;
  std::vector<Sprite> sprites;
  Sprite* display_list_head = nullptr;
  LayerTables layers;
  WaveParameters wave;
  UpdateRegion region;

 private:
  bool created_ = false;
  LoopReport loop_report_;
};

}  // namespace kobu::screen
