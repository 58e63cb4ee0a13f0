/*
 * Checks that change marks made on a loader thread are held back until another thread delivers
 * them to a listener, in order and once.
 */
#include "gfx/loader_marks.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/gfx/gfx_testing.h"

namespace kobu::gfx {
namespace {

using testing::Point;
using testing::RecordingListener;

TEST(LoaderMarks, KeptUntilDeliveredThenGivenOnceInOrder) {
  auto frame = testing::make_frame(4, 4, 32);
  LoaderMarks marks;
  std::thread loader([&] {
    for (std::int32_t i = 0; i < 3; ++i) marks.frame_changed(*frame, i, 10 + i);
  });
  // The join ends all writes before the marks are read, which keeps the expected order fixed.
  loader.join();
  EXPECT_FALSE(marks.empty());
  RecordingListener screen;
  marks.deliver(&screen);
  EXPECT_EQ(screen.marks, (std::vector<Point>{{0, 10}, {1, 11}, {2, 12}}));
  EXPECT_TRUE(marks.empty());
  marks.deliver(&screen);
  EXPECT_EQ(screen.marks.size(), 3u);
  // Without a listener the marks are let go.
  marks.frame_changed(*frame, 5, 5);
  marks.deliver(nullptr);
  EXPECT_TRUE(marks.empty());
}

}  // namespace
}  // namespace kobu::gfx
