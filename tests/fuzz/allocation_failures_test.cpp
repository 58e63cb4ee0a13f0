// What the engine does when memory a hostile input asks for cannot be had: single
// allocations over a cap fail here as they fail on a machine without the memory.
#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "tests/fuzz/support/allocation_cap.h"
#include "vm/limits.h"
#include "vm/value_pool.h"

namespace kobu::fuzz {
namespace {

// A failed creation does not bring back the 16 values the pool had before: it ends with size 0 and
// hands out kNoValue. A later creation that fits makes it usable again, starting from index 0.
TEST(AllocationFailures, APoolThatCannotBeHadIsEmptyAndAllocatesNothing) {
  vm::ValuePool pool(16);
  {
    // The cap holds only for this block, so the checks and the second creation run without it.
    const AllocationCap cap(std::size_t{1} << 20);
    pool.create(vm::kMaxPoolSize);
  }
  EXPECT_EQ(pool.size(), 0);
  EXPECT_EQ(pool.allocate(), vm::kNoValue);
  // Index 0 lies outside an empty pool, and releasing it must do no harm.
  pool.release(0);
  pool.create(8);
  EXPECT_EQ(pool.size(), 8);
  EXPECT_EQ(pool.allocate(), 0);
}

// One mebibyte: even at one byte a pixel, 2048 x 2048 (4194304) and 4096 x 4096 (16777216) are
// over it, while the 64 x 64 and 8 x 8 surfaces fit.
constexpr std::size_t kSmallCap = std::size_t{1} << 20;

// A window of 4 x 2, whose picture therefore has 8 pixels. The procedure captures this, so the
// object must not be moved.
struct HeadlessWindow {
  platform::HeadlessPlatform platform;
  platform::WindowHandle window = platform::kNoWindow;
  HeadlessWindow() {
    platform.windows().register_class({"w", [this](const platform::Message& m) {
                                         return platform.windows().default_window_procedure(m);
                                       }});
    platform::WindowParams params;
    params.class_name = "w";
    params.width = 4;
    params.height = 2;
    window = platform.windows().create_window(params);
  }
};

TEST(AllocationFailures, AWindowKeepsItsSizeAndPictureWithoutMemoryForALargerOne) {
  HeadlessWindow w;
  ASSERT_NE(w.window, platform::kNoWindow);
  {
    const AllocationCap cap(kSmallCap);
    w.platform.windows().set_client_size(w.window, {4096, 4096});
  }
  EXPECT_EQ(w.platform.windows().client_size(w.window), (platform::Size{4, 2}));
  // Size and picture have to stay in step: a new size with the old 8 pixels would let drawing run
  // past the end.
  EXPECT_EQ(w.platform.windows().find(w.window)->picture.size(), 8u);
  platform::WindowParams params;
  params.class_name = "w";
  params.width = 4096;
  params.height = 4096;
  const AllocationCap cap(kSmallCap);
  EXPECT_EQ(w.platform.windows().create_window(params), platform::kNoWindow);
}

TEST(AllocationFailures, ABackSurfaceWithoutMemoryFailsItsCreation) {
  HeadlessWindow w;
  platform::DrawResult result = platform::kDrawFailed;
  const std::unique_ptr<platform::DirectDraw> draw = w.platform.display().create_direct_draw(result);
  ASSERT_NE(draw, nullptr);
  std::unique_ptr<platform::BackSurface> surface;
  // Set after the drawing object exists, so that only the surfaces are created under the cap.
  const AllocationCap cap(kSmallCap);
  EXPECT_EQ(draw->create_back_surface(2048, 2048, surface), platform::kDrawFailed);
  EXPECT_EQ(surface, nullptr);
  EXPECT_EQ(draw->create_back_surface(64, 64, surface), platform::kDrawOk);
  EXPECT_NE(surface, nullptr);
}

TEST(AllocationFailures, ADeviceWithoutMemoryForItsBackBufferFailsItsReset) {
  HeadlessWindow w;
  const std::unique_ptr<platform::GpuDevice> device = w.platform.gpu()->create_device(w.window, {});
  ASSERT_NE(device, nullptr);
  const AllocationCap cap(kSmallCap);
  EXPECT_EQ(device->reset({2048, 2048, true, false}), platform::GpuResult::Failed);
  // Unlike the window above, the device keeps no earlier picture after a failed reset; its back
  // buffer reads as empty until a reset succeeds.
  EXPECT_EQ(device->read_back_buffer().pixels.size(), 0u);
  EXPECT_EQ(device->reset({8, 8, true, false}), platform::GpuResult::Ok);
  EXPECT_EQ(device->read_back_buffer().pixels.size(), 64u);
}

TEST(AllocationFailures, AGlyphWithoutMemoryForItsBitmapIsNotDrawn) {
  platform::FreeTypeGlyphs glyphs([](std::string_view) {
    return std::optional<platform::FontFile>(platform::FontFile{platform::kHeadlessFaceFile, 0});
  });
  // The face is read before the cap; a cell of 3000 pixels makes a bitmap of about a megabyte.
  ASSERT_NE(glyphs.glyph_outline({24, 0, "x"}, 'W', {}), nullptr);
  const platform::FontRequest huge{3000, 0, "x"};
  {
    const AllocationCap cap(std::size_t{64} << 10);
    EXPECT_EQ(glyphs.glyph_outline(huge, 'W', {}), nullptr);
  }
  // The same request succeeds once the cap is gone, so the failure was not remembered for this
  // glyph.
  const std::shared_ptr<const platform::RasterGlyph> drawn = glyphs.glyph_outline(huge, 'W', {});
  ASSERT_NE(drawn, nullptr);
  // Shows that the bitmap really exceeds the cap, so the null result above had the cause the test
  // is about.
  EXPECT_GT(drawn->bits.size(), std::size_t{64} << 10);
}

TEST(AllocationFailures, TheCapFailsOnlyWhatIsOverIt) {
  // The limit is inclusive: 1000 bytes are granted and 1001 refused, by an exception or, in the
  // nothrow form, by null.
  const AllocationCap cap(1000);
  EXPECT_THROW(static_cast<void>(::operator new(1001)), std::bad_alloc);
  EXPECT_EQ(::operator new(1001, std::nothrow), nullptr);
  void* fits = ::operator new(1000);
  EXPECT_NE(fits, nullptr);
  ::operator delete(fits);
}

}  // namespace
}  // namespace kobu::fuzz
