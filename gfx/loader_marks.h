#pragma once
// Change marks made on loader threads, kept until the main thread hands them on. The
// screen's listener reads the sprites and the frame table's slots, which only the main
// thread may touch; and a mark that arrived while a presentation was copying the update
// region would be lost when the region is reset.
#include <cstdint>
#include <mutex>
#include <vector>

#include "gfx/frame_changes.h"

namespace kobu::gfx {

class LoaderMarks final : public FrameChangeListener {
 public:
  // Any thread: the mark is kept.
  void frame_changed(const Frame& frame, std::int32_t x, std::int32_t y) override;
  // Main thread: every kept mark goes to `target` (none when it is null), in the order made.
  // Called before any frame is destroyed, so every kept frame is still alive.
  void deliver(FrameChangeListener* target);
  bool empty() const;

 private:
  struct Mark {
    const Frame* frame;
    std::int32_t x, y;
  };
  mutable std::mutex mutex_;
  std::vector<Mark> marks_;
};

}  // namespace kobu::gfx
