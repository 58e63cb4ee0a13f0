/*
 * Takes the marks out under the lock and delivers them after letting it go, so loaders can add
 * marks while the listener runs; a null target still empties the list.
 */
#include "gfx/loader_marks.h"

namespace kobu::gfx {

void LoaderMarks::frame_changed(const Frame& frame, std::int32_t x, std::int32_t y) {
  const std::lock_guard lock(mutex_);
  marks_.push_back({&frame, x, y});
}

void LoaderMarks::deliver(FrameChangeListener* target) {
  std::vector<Mark> marks;
  {
    const std::lock_guard lock(mutex_);
    marks.swap(marks_);
  }
  if (!target) return;
  for (const Mark& m : marks) target->frame_changed(*m.frame, m.x, m.y);
}

bool LoaderMarks::empty() const {
  const std::lock_guard lock(mutex_);
  return marks_.empty();
}

}  // namespace kobu::gfx
