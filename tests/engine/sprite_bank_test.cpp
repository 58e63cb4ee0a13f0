/*
 * Runs sprite and graphics commands by number against a headless runtime and checks what they
 * return and what they leave behind. The fixture pushes the arguments on a script context,
 * dispatches the command and pops its result; the tests then read the sprite table, the display
 * list, the pending region and the recorded dialogs. FakeDisplay stands in for the real display
 * and logs the requests made of it. Most sprite tests need screen() first, since that command
 * builds the sprite table, and reset the region just before the step whose marks they check.
 */
#include "engine/sprite_bank.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/graphics_bank.h"
#include "engine/runtime.h"
#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "screen/display_control.h"
#include "tests/gfx/gfx_testing.h"
#include "vm/command_banks.h"
#include "vm/pop_routines.h"
#include "vm/script_reports.h"
#include "vm/tasks.h"

namespace kobu::engine {
namespace {

using namespace screen;

using platform::sjis;

// The display as the commands see it, recording what they ask of it.
struct FakeDisplay final : DisplayControl {
  // The fields up to the size are knobs that a test sets before a command; create_screen,
  // resize_screen and set_fullscreen also write to some of them, so a later query sees the effect
  // of an earlier request.
  bool exists = false;
  bool can_create = true;
  std::int32_t resize_result = 0;
  std::int32_t full = -1;
  std::int32_t configured = 0;
  DisplayKind display_kind = DisplayKind::DirectDraw;
  std::int32_t width = 210, height = 49;
  std::vector<std::string> calls;

  bool screen_exists() const override { return exists; }
  bool create_screen(std::int32_t w, std::int32_t h, std::int32_t depth, std::int32_t count) override {
    // Logged before the can_create check, so a refused creation still appears in calls. The text
    // for 640 by 480, depth 16 and 5 sprites is "create 640x480 16 5".
    calls.push_back("create " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(depth) + " " +
                    std::to_string(count));
    if (!can_create) return false;
    exists = true;
    width = w;
    height = h;
    return true;
  }
  std::int32_t resize_screen(std::int32_t w, std::int32_t h, std::int32_t depth) override {
    calls.push_back("resize " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(depth));
    // The new size is taken even when resize_result reports a failure.
    width = w;
    height = h;
    return resize_result;
  }
  std::int32_t set_fullscreen(std::int32_t mode) override {
    calls.push_back("fullscreen " + std::to_string(mode));
    full = mode;
    return 0;
  }
  std::int32_t fullscreen() const override { return full; }
  std::int32_t configured_fullscreen() const override { return configured; }
  void refresh_fullscreen_offsets() override { calls.push_back("offsets"); }
  DisplayKind kind() const override { return display_kind; }
  std::int32_t display_depth() const override { return 16; }
  std::int32_t screen_width() const override { return width; }
  std::int32_t screen_height() const override { return height; }
  void show_maximized() override { calls.push_back("maximize"); }
};

using Arg = std::variant<std::int32_t, float>;

// The defaulted equality lets a test compare the whole list of reports, order included, in one
// check.
struct Report {
  std::string name, text;
  bool operator==(const Report&) const = default;
};

// Member order matters: the runtime is built from the platform, and ctx, made from the runtime's
// machine, is declared after it and so destroyed before it.
struct Fixture {
  platform::HeadlessPlatform platform;
  engine::Runtime runtime{platform};
  FakeDisplay display;
  std::unique_ptr<vm::ScriptContext> ctx;
  Scene& scene = runtime.scene;

  Fixture() {
    platform.dialogs().set_transcript(nullptr);
    runtime.display_control = &display;
    // Both banks are needed, because the sprite tests also create frames and draw into them with
    // graphics commands.
    EXPECT_TRUE(register_sprite_bank(runtime));
    EXPECT_TRUE(register_graphics_bank(runtime));
    ctx = vm::create_context(runtime.machine);
  }

  // Runs a command with its arguments in script order; the integer it pushed, if any.
  std::optional<std::int32_t> call(std::int32_t number, const std::vector<Arg>& args = {}) {
    // Integers and reals are pushed differently, so the type of each literal in a test counts:
    // 1.5f arrives as a real, 1 as an integer.
    for (const Arg& a : args) {
      if (const auto* i = std::get_if<std::int32_t>(&a)) vm::push_integer(*ctx, *i);
      else vm::push_new(*ctx, vm::Value::of_real(std::get<float>(a)));
    }
    vm::dispatch_command(*ctx, number);
    // The popped entry is an index into the machine's value pool. The integer is read out before
    // the release, after which the slot must not be relied on.
    const auto top = vm::pop_raw(*ctx);
    // An empty result means that nothing was pushed, which is different from a pushed 0; the test
    // of the ignored commands depends on that difference.
    if (!top) return std::nullopt;
    const std::int32_t v = runtime.machine.pool()[*top].integer();
    vm::value_release(runtime.machine, *top);
    return v;
  }
  // For commands that must push a result. Without one the check fails and -999 is returned, so the
  // test goes on instead of reading an empty optional.
  std::int32_t integer(std::int32_t number, const std::vector<Arg>& args = {}) {
    const std::optional<std::int32_t> r = call(number, args);
    EXPECT_TRUE(r.has_value()) << number;
    return r.value_or(-999);
  }
  // Gives a 640 by 480 screen with depth argument 0 and, unless told otherwise, 8 sprite slots.
  // The returned code is not checked here.
  void screen(std::int32_t sprites = 8) { integer(768, {640, 480, 0, sprites}); }
  std::int32_t frame(std::int32_t w, std::int32_t h, std::int32_t mode = 0) { return integer(512, {w, h, 32, mode}); }
  void spmove(std::int32_t handle, std::int32_t flags, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
              std::int32_t priority, float angle = 0.0f) {
    call(770, {handle, flags, x, y, w, h, priority, angle});
  }
  // The handle is used directly as an index, so it must lie inside the table that screen() made.
  Sprite& sprite(std::int32_t handle) { return scene.sprites[static_cast<std::size_t>(handle)]; }
  // Follows the display list from its head and turns each pointer into a table index by its
  // distance from the first sprite. The size check stops a list that loops: with 8 sprites at most
  // 9 entries come out, one more than a sound list could hold.
  std::vector<std::int32_t> order() const {
    std::vector<std::int32_t> out;
    for (const Sprite* s = scene.display_list_head; s && out.size() <= scene.sprites.size(); s = s->next)
      out.push_back(static_cast<std::int32_t>(s - scene.sprites.data()));
    return out;
  }
  // Gives the dialogs shown since the fixture was made, not just those of the last command. The
  // caption is cut at its last " in ", which leaves the command's name and drops the script
  // position; a caption without that text is kept whole.
  std::vector<Report> reports() {
    std::vector<Report> out;
    for (const auto& box : platform.dialogs().boxes()) {
      const std::size_t at = box.caption.rfind(" in ");
      out.push_back({at == std::string::npos ? box.caption : box.caption.substr(0, at), box.text});
    }
    return out;
  }
};

TEST(ScreenCommand, CreatesTheScreenThenResizesIt) {
  Fixture f;
  f.display.full = 1;  // full screen: back to a window first
  f.display.configured = 1;
  EXPECT_EQ(f.integer(768, {640, 480, 16, 5}), 1);
  // The switch to a window comes before the creation, and the configured mode is applied after it.
  // The offsets come last, once the final mode is set.
  EXPECT_EQ(f.display.calls, (std::vector<std::string>{"fullscreen 0", "create 640x480 16 5", "fullscreen 1", "offsets"}));
  EXPECT_EQ(f.scene.sprites.size(), 5u);

  f.display.calls.clear();
  f.display.full = 0;
  f.display.display_kind = DisplayKind::Direct3D9;
  // A second call finds a screen and returns 2 for a resize instead of 1. No mode change is logged
  // this time, although the configured mode is still 1, and the sprite count of 9 has no effect.
  EXPECT_EQ(f.integer(768, {800, 600, 0, 9}), 2);
  EXPECT_EQ(f.display.calls, (std::vector<std::string>{"resize 800x600 0", "offsets"}));
  EXPECT_EQ(f.scene.sprites.size(), 5u);  // the table stays

  f.display.calls.clear();
  // Any nonzero result would do as a failure here only if the command treats them alike; the test
  // fixes just 1, which gives -2 with the offsets still refreshed.
  f.display.resize_result = 1;
  EXPECT_EQ(f.integer(768, {320, 240, 0, 9}), -2);
  EXPECT_EQ(f.display.calls, (std::vector<std::string>{"resize 320x240 0", "offsets"}));
}

TEST(ScreenCommand, NoScreenRecordGivesMinusOne) {
  Fixture f;
  f.display.can_create = false;
  EXPECT_EQ(f.integer(768, {640, 480, 0, 4}), -1);
  // After the refused creation the command stops: no mode change and no offsets follow, and no
  // sprite table is made.
  EXPECT_EQ(f.display.calls, (std::vector<std::string>{"create 640x480 0 4"}));
  EXPECT_FALSE(f.scene.has_sprites());
  // With no display control at all the command gives the same -1 instead of calling through the
  // null pointer.
  f.runtime.display_control = nullptr;
  EXPECT_EQ(f.integer(768, {640, 480, 0, 4}), -1);
}

// One query: the selector passed, the full-screen state set beforehand, the result expected and
// the display requests it may cause.
struct InfoCase {
  std::int32_t selector, full, expected;
  std::vector<std::string> calls;
};

TEST(Screeninfo, MetricsAndWindowRequests) {
  // Read from a separate platform object, which works as long as a new headless platform starts
  // with the same desktop size as the fixture's.
  const platform::Size desktop = platform::HeadlessPlatform().desktop_size();
  const InfoCase cases[] = {
      {-2, 0, desktop.width, {}},
      {-3, 0, desktop.height, {}},
      {-4, 0, desktop.width, {}},
      {-5, 0, desktop.height, {}},
      {-6, 0, 640, {}},
      {-7, 0, 480, {}},
      {-8, 0, 16, {}},
      {-1, 1, 1, {}},
      {-1, 0, 0, {}},
      {7, 1, 1, {}},
      {0, 1, 0, {"fullscreen 0"}},
      {0, 0, 0, {}},
      {1, 0, 0, {"maximize"}},
      {1, 1, 1, {}},
  };
  for (const InfoCase& c : cases) {
    // A new fixture for each case keeps a mode change, as from selector 0, out of the next one.
    // The log is cleared after screen() so that the creation is not counted.
    Fixture f;
    f.screen();
    f.display.calls.clear();
    f.display.full = c.full;
    EXPECT_EQ(f.integer(778, {c.selector}), c.expected) << c.selector;
    EXPECT_EQ(f.display.calls, c.calls) << c.selector;
  }
}

TEST(SpriteCommands, SpgetTakesTheLowestFreeSlot) {
  Fixture f;
  f.screen(2);
  EXPECT_EQ(f.integer(771), 0);
  EXPECT_EQ(f.integer(771), 1);
  // Two fields are changed before the release to tell apart what a reused slot resets and what it
  // keeps: the mask gain returns to 1, while x stays 77.
  f.sprite(0).mask_gain = 9;
  f.sprite(0).x = 77;
  f.call(772, {0});
  EXPECT_EQ(f.sprite(0).in_use, 0);
  EXPECT_EQ(f.integer(771), 0);
  EXPECT_EQ(f.sprite(0).priority, -1);
  EXPECT_EQ(f.sprite(0).mask_gain, 1);
  EXPECT_EQ(f.sprite(0).mask_frame, -1);
  EXPECT_EQ(f.sprite(0).x, 77);  // kept from the previous use
  EXPECT_TRUE(f.reports().empty());

  // Both slots are taken again, so the request gives -1 and shows a dialog.
  EXPECT_EQ(f.integer(771), -1);
  EXPECT_EQ(f.reports(), (std::vector<Report>{{"spget", sjis("スプライトが足りません")}}));
}

TEST(SpriteCommands, SpsetTakesTheFrameSizeForMissingSizes) {
  Fixture f;
  f.screen();
  const std::int32_t frame = f.frame(640, 480);
  const std::int32_t h = f.integer(771);
  // Width and height 0 are filled in from the 640 by 480 frame.
  f.call(769, {h, frame, 3, 4, 0, 0});
  Sprite& s = f.sprite(h);
  EXPECT_EQ(s.frame_slot, &f.runtime.frames.slot(frame));
  EXPECT_EQ(std::vector<std::int32_t>({s.src_x, s.src_y, s.src_w, s.src_h}), (std::vector<std::int32_t>{3, 4, 640, 480}));
  // With frame -1 the sprite keeps its frame and its size; the 7 and 8 passed here are dropped.
  f.call(769, {h, -1, 5, 6, 7, 8});  // only the source corner
  EXPECT_EQ(std::vector<std::int32_t>({s.src_x, s.src_y, s.src_w, s.src_h}), (std::vector<std::int32_t>{5, 6, 640, 480}));
  EXPECT_EQ(s.frame_slot, &f.runtime.frames.slot(frame));
  f.call(769, {h, 8192, 1, 1, 1, 1});  // beyond the frame table: ignored
  EXPECT_EQ(s.src_x, 5);
  // With no frame in slot 77 there is no size to take over, so even 0 and -2 are stored unchanged.
  f.call(769, {h, 77, 0, 0, 0, -2});  // an empty slot: the sizes as given
  EXPECT_EQ(s.src_w, 0);
  EXPECT_EQ(s.src_h, -2);
  EXPECT_EQ(s.frame(), nullptr);
}

TEST(SpriteCommands, SpmoveWithoutASizeShowsTheSourceUnscaled) {
  Fixture f;
  f.screen();
  const std::int32_t frame = f.frame(640, 480);
  const std::int32_t h = f.integer(771);
  f.call(769, {h, frame, 0, 0, 100, 50});
  f.scene.region.reset();
  // The zero size becomes the source size, 100 by 50, so the region runs from 10 to 10 + 100 and
  // from 20 to 20 + 50.
  f.spmove(h, 0, 10, 20, 0, 0, 1);
  EXPECT_EQ(f.sprite(h).w, 100);
  EXPECT_EQ(f.sprite(h).h, 50);
  // Shown now: its new rectangle is pending.
  EXPECT_EQ(f.scene.region.min_x, 10);
  EXPECT_EQ(f.scene.region.max_x, 110);
  EXPECT_EQ(f.scene.region.min_y, 20);
  EXPECT_EQ(f.scene.region.max_y, 70);
}

TEST(SpriteCommands, PriorityOrder) {
  Fixture f;
  f.screen();
  const std::int32_t a = f.integer(771);
  const std::int32_t b = f.integer(771);
  f.spmove(a, 0, 0, 0, 10, 10, 5);
  f.spmove(b, 0, 0, 0, 10, 10, 5);
  // At equal priority the sprite shown later goes behind the earlier one in the list.
  EXPECT_EQ(f.order(), (std::vector<std::int32_t>{a, b}));
  f.spmove(a, 0, 0, 0, 10, 10, 5);  // the same values: nothing happens
  f.spmove(a, 0, 3, 0, 10, 10, 5);  // moved, same priority: it keeps its place
  EXPECT_EQ(f.order(), (std::vector<std::int32_t>{a, b}));
  // The list runs from low to high priority, so dropping b from 5 to 4 moves it ahead of a.
  f.spmove(b, 0, 0, 0, 10, 10, 4);
  EXPECT_EQ(f.order(), (std::vector<std::int32_t>{b, a}));
}

TEST(SpriteCommands, HidingKeepsThePosition) {
  Fixture f;
  f.screen();
  const std::int32_t h = f.integer(771);
  f.spmove(h, 0, 30, 40, 8, 8, 2);
  f.scene.region.reset();
  // Priority -1 takes the sprite out of the display list, but its fields stay and a later priority
  // of 0 or more can show it again.
  f.spmove(h, 0, 30, 40, 8, 8, -1);
  EXPECT_TRUE(f.order().empty());
  EXPECT_EQ(f.sprite(h).x, 30);
  EXPECT_EQ(f.sprite(h).y, 40);
  EXPECT_EQ(f.sprite(h).priority, -1);
  EXPECT_EQ(f.scene.region.min_x, 30);  // where it was is pending
  EXPECT_EQ(f.scene.region.max_x, 38);
  f.spmove(h, 0, 30, 40, 8, 8, 6);
  EXPECT_EQ(f.order(), (std::vector<std::int32_t>{h}));
}

TEST(SpriteCommands, TurnedSpritesMarkTheirTurnedCorners) {
  Fixture f;
  f.screen();
  const std::int32_t h = f.integer(771);
  // Half a turn about the centre (150, 125) maps the rectangle onto itself, 100 to 200 by 100 to
  // 150. The region is 2 wider on each side, hence 98 to 202 and 98 to 152; an unturned sprite
  // gets no such margin.
  f.spmove(h, 0, 100, 100, 100, 50, 1, 3.14159265f);
  EXPECT_EQ(f.scene.region.min_x, 98);
  EXPECT_EQ(f.scene.region.max_x, 202);
  EXPECT_EQ(f.scene.region.min_y, 98);
  EXPECT_EQ(f.scene.region.max_y, 152);
}

TEST(SpriteCommands, Spmove2SpatrAndSpreset) {
  Fixture f;
  f.screen();
  const std::int32_t h = f.integer(771);
  f.spmove(h, 0, 10, 10, 4, 4, 0);
  f.scene.region.reset();
  // Only the position changes. The 4 by 4 sprite leaves 10 to 14 and arrives at 50 to 54 by 60 to
  // 64, and the region must span both so that the old place is redrawn too.
  f.call(774, {h, 50, 60});
  EXPECT_EQ(f.sprite(h).x, 50);
  EXPECT_EQ(f.sprite(h).y, 60);
  EXPECT_EQ(f.scene.region.min_x, 10);  // old and new rectangles
  EXPECT_EQ(f.scene.region.max_y, 64);
  f.call(782, {h, 3, -20, 7, 2});
  EXPECT_EQ(std::vector<std::int32_t>({f.sprite(h).mask_frame, f.sprite(h).mask_base, f.sprite(h).mask_offset,
                                       f.sprite(h).mask_gain}),
            (std::vector<std::int32_t>{3, -20, 7, 2}));
  // Released while still shown: the sprite must leave the display list and lose its link, or the
  // list would run through a free slot.
  f.call(772, {h});
  EXPECT_TRUE(f.order().empty());
  EXPECT_EQ(f.sprite(h).next, nullptr);
  EXPECT_EQ(f.sprite(h).in_use, 0);
}

TEST(SpriteCommands, HandleWarningsAndErrors) {
  Fixture f;
  // With 3 slots, handle 3 is the first one beyond the table.
  f.screen(3);
  f.integer(771);  // 0 in use; 1 and 2 free
  const std::string negative = sjis("ハンドルが負数です");
  const std::string beyond = sjis("ハンドルが範囲を超えています");
  const std::string unused = sjis("使用していないスプライト番号です");
  f.call(769, {-1, 0, 0, 0, 0, 0});
  f.spmove(3, 0, 0, 0, 0, 0, 0);
  f.call(774, {1, 0, 0});
  f.call(782, {2, 0, 0, 0, 0});
  f.call(772, {3});
  f.call(772, {-5});
  f.call(772, {2});
  // One report for each of the seven calls, in call order. spreset words its messages differently
  // and puts the number in them, with the same text for a handle that is too large and one that is
  // negative.
  EXPECT_EQ(f.reports(), (std::vector<Report>{{"spset", negative},
                                              {"spmove", beyond},
                                              {"spmove2", unused},
                                              {"spatr", unused},
                                              {"spreset", sjis("無効なスプライト番号「3」です")},
                                              {"spreset", sjis("無効なスプライト番号「-5」です")},
                                              {"spreset", sjis("2は使用していないスプライト番号です")}}));
}

TEST(SpriteCommands, SplayerMarksTheWholeScreenWhenItChanges) {
  Fixture f;
  f.screen();
  f.scene.region.reset();
  f.call(776, {0, 0, 0, 255});  // start-up values: nothing changes
  EXPECT_TRUE(f.scene.region.empty());
  // No sprite is shown, yet the whole 640 by 480 screen becomes pending: a layer change marks
  // everything instead of working out which sprites use the layer.
  f.call(776, {3, 5, -6, 128});
  EXPECT_EQ(f.scene.layers.x[3], 5);
  EXPECT_EQ(f.scene.layers.y[3], -6);
  EXPECT_EQ(f.scene.layers.alpha[3], 128);
  EXPECT_EQ(f.scene.region.min_x, 0);
  EXPECT_EQ(f.scene.region.max_x, 640);
  EXPECT_EQ(f.scene.region.max_y, 480);
  f.scene.region.reset();
  // Layers run from 0 to 15, so 16 and -1 are the nearest values outside on either side.
  f.call(776, {16, 1, 1, 1});  // no such layer: ignored
  f.call(776, {-1, 1, 1, 1});
  EXPECT_TRUE(f.scene.region.empty());
}

TEST(SpriteCommands, SpwaveAndTheIgnoredCommands) {
  Fixture f;
  f.screen();
  f.call(777, {7, 2, 90, 1.5f, 2.5f, 0.25f});
  const WaveParameters& w = f.scene.wave;
  EXPECT_EQ(std::vector<std::int32_t>({w.amplitude, w.first_row, w.end_row}), (std::vector<std::int32_t>{7, 2, 90}));
  EXPECT_EQ(std::vector<float>({w.amp_freq, w.phase_freq, w.row_freq}), (std::vector<float>{1.5f, 2.5f, 0.25f}));
  // These two push nothing, while 775 pushes a 0 that a script can use.
  EXPECT_EQ(f.call(773, {1, 2}), std::nullopt);
  EXPECT_EQ(f.call(779, {1}), std::nullopt);
  EXPECT_EQ(f.call(775, {42}), 0);
}

TEST(SpriteCommands, Sphit) {
  Fixture f;
  f.screen(4);
  const std::int32_t frame = f.frame(4, 4, 2);  // 32-bit with alpha, all 0: transparent
  gfx::Frame& pixels = *f.runtime.frames.at(frame);
  // Makes each column opaque except x = 1, which gives the hit tests a transparent strip inside
  // the sprite.
  for (std::int32_t x = 0; x < 4; ++x)
    for (std::int32_t y = 0; y < 4; ++y)
      if (x != 1) gfx::testing::set(pixels, x, y, 0xFF000000);
  // Relies on a new table handing out slots 0, 1 and 2 in turn, so i serves as the handle. The
  // zero sizes become the frame's 4 by 4.
  for (std::int32_t i = 0; i < 3; ++i) {
    f.integer(771);
    f.call(769, {i, frame, 0, 0, 0, 0});
  }
  // Sprite 0 covers x 0 to 3 and sprite 1 covers x 3 to 6, so x = 3 is the one column they share.
  f.spmove(0, 0, 0, 0, 0, 0, 7);
  f.spmove(1, 0, 3, 0, 0, 0, 3);   // overlaps sprite 0 at x 3
  f.spmove(2, 0, 20, 0, 0, 0, -1);  // hidden
  EXPECT_EQ(f.integer(783, {0, 1, 1}), -1);  // transparent column
  // Asked about a single sprite, a hit returns its priority, here 7, and not its handle.
  EXPECT_EQ(f.integer(783, {0, 0, 1}), 7);
  EXPECT_EQ(f.integer(783, {2, 20, 0}), -1);  // hidden: its priority −1
  EXPECT_EQ(f.integer(783, {3, 0, 0}), -1);   // free slot
  EXPECT_EQ(f.integer(783, {9, 0, 0}), -1);   // beyond the table
  // With handle -1 all sprites are searched and the result is a handle. At x = 3 both are opaque,
  // and sprite 0 wins with priority 7 over 3.
  EXPECT_EQ(f.integer(783, {-1, 3, 0}), 0);   // both hit: the higher priority
  // x = 5 is column 2 of sprite 1, which is opaque; x = 4 below is its column 1.
  EXPECT_EQ(f.integer(783, {-1, 5, 0}), 1);
  EXPECT_EQ(f.integer(783, {-1, 4, 0}), -1);  // sprite 1's transparent column
  EXPECT_EQ(f.integer(783, {-1, 50, 50}), -1);
}

TEST(SpriteCommands, FramesizeCountsSprites) {
  Fixture f;
  EXPECT_EQ(f.integer(524, {-3, 0}), 0);  // no table yet
  f.screen(6);
  const std::int32_t frame = f.frame(8, 8);
  f.integer(771);
  f.integer(771);
  f.call(769, {1, frame, 0, 0, 0, 0});
  // Selector 0 gives the table size, 1 the slots in use, and 2 gives 1 after just one of the two
  // was set to a frame. Selector 3 is unknown and gives -1.
  EXPECT_EQ(f.integer(524, {-3, 0}), 6);
  EXPECT_EQ(f.integer(524, {-3, 1}), 2);
  EXPECT_EQ(f.integer(524, {-3, 2}), 1);
  EXPECT_EQ(f.integer(524, {-3, 3}), -1);
}

TEST(SpriteCommands, DrawingIntoAShownFrameWidensTheRegion) {
  Fixture f;
  f.screen();
  const std::int32_t frame = f.frame(8, 8);
  const std::int32_t h = f.integer(771);
  f.call(769, {h, frame, 0, 0, 0, 0});
  f.spmove(h, 0, 100, 200, 0, 0, 0);
  f.scene.region.reset();
  // The sprite shows the frame unscaled from (100, 200), so pixel (3, 4) lands on (103, 204). A
  // single pixel gives equal minimum and maximum, unlike a moved sprite, whose maximum is its
  // position plus its size.
  f.call(514, {frame, 3, 4, 0x123456});  // pset
  EXPECT_EQ(f.scene.region.min_x, 103);
  EXPECT_EQ(f.scene.region.max_x, 103);
  EXPECT_EQ(f.scene.region.min_y, 204);
  EXPECT_EQ(f.scene.region.max_y, 204);
}

TEST(SpriteCommands, HostileArgumentsKeepTheRegionInRange) {
  constexpr std::int32_t kMax = 0x7FFFFFFF, kMin = -kMax - 1;
  Fixture f;
  f.screen();
  const std::int32_t h = f.integer(771);
  f.scene.region.reset();
  f.spmove(h, -1, kMax, kMax, kMax, kMax, kMax);  // layer 15, far right and down
  // Position plus size would pass the 32-bit limit, so the edge must stop at kMax instead of
  // wrapping to a negative value.
  EXPECT_EQ(f.scene.region.max_x, kMax);
  EXPECT_EQ(f.scene.region.max_y, kMax);
  // An angle that is not a number turns no corner away from the centre.
  f.spmove(h, 0, kMin, kMin, kMax, kMax, 0, std::numeric_limits<float>::quiet_NaN());
  // All corners fall on the centre, kMin + kMax / 2 = -1073741825, and the margin of 2 gives
  // -1073741827.
  EXPECT_EQ(f.scene.region.min_x, kMin + kMax / 2 - 2);
  // Extreme moves and layer offsets just have to get through here; the hit tests after them must
  // still find nothing.
  f.call(774, {h, kMin, kMax});
  f.call(776, {0, kMin, kMax, kMin});
  EXPECT_EQ(f.integer(783, {-1, kMin, kMax}), -1);
  EXPECT_EQ(f.integer(783, {h, kMax, kMin}), -1);
}

TEST(SpriteCommands, ALoopIsReportedInTheWindowTitle) {
  Fixture f;
  platform::WindowSystem& windows = f.platform.windows();
  windows.register_class({"KobuStageShell", [](const platform::Message&) { return std::intptr_t{0}; }, 109});
  platform::WindowParams params;
  params.class_name = "KobuStageShell";
  params.title = "tarnwick";
  // The title goes to the window held in main_window, so that handle must be set before the
  // report.
  f.runtime.state.main_window = windows.create_window(params);
  // Called directly, without building a looped display list, so the test covers the message and
  // not the detection.
  f.runtime.scene.report_loop();
  EXPECT_EQ(windows.title(f.runtime.state.main_window), sjis("スプライトリンクがループしています"));
}

}  // namespace
}  // namespace kobu::engine
