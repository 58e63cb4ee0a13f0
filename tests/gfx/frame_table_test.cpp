/*
 * Checks a table that hands out numbered frames, lowest free number first, and reports failures as
 * a fault made of a command name and a Shift-JIS message. The tests make frames mostly through
 * frame_command, alter them through at() or the settings, and read the outcome with framesize,
 * live_frames or the budget. Destroying a frame with loads pending runs the pump callback until
 * its counter is zero, so such a test must supply a pump that finishes them.
 */
#include "gfx/frame_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/text/text_encoding.h"

namespace kobu::gfx {
namespace {

using platform::sjis;

// The members before frames must stay there: members are built in order, and frames takes settings
// and a callback that uses the other two. The callback captures this, so a Table must not be
// copied or moved. on_pump may be empty, but a test that sets pending_loads has to fill it in, or
// nothing brings the counter down.
struct Table {
  base::Settings settings;
  int pump_rounds = 0;
  std::function<void()> on_pump;
  FrameTable frames{settings, [this] {
                      ++pump_rounds;
                      if (on_pump) on_pump();
                    }};
};

TEST(FrameCommand, LowestFreeSlotsAndTheFullTable) {
  Table t;
  for (std::int32_t i = 0; i < FrameTable::kSlotCount; ++i) {
    const FrameResult r = t.frames.frame_command(1, 1, 8, 0);
    ASSERT_FALSE(r.fault);
    ASSERT_EQ(r.value, i);
  }
  const FrameResult full = t.frames.frame_command(1, 1, 8, 0);
  ASSERT_TRUE(full.fault);
  EXPECT_EQ(*full.fault, (ScriptFault{"frame", sjis("フレーム枚数が最大数を越えました。")}));

  // killframe returns an optional fault, so false means success. The two gaps left in the full
  // table are then the numbers handed out next.
  EXPECT_FALSE(t.frames.killframe(5));
  EXPECT_FALSE(t.frames.killframe(9));
  EXPECT_EQ(t.frames.frame_command(2, 2, 32, 0).value, 5);
  EXPECT_EQ(t.frames.frame_command(2, 2, 32, 0).value, 9);
}

TEST(FrameCommand, FrameOfDefaultDepthAndTheDisplaysTextureSwitches) {
  Table t;
  const std::int32_t n = t.frames.frame_command(640, 480, 0, 0).value;
  EXPECT_EQ(t.frames.framesize(n, 2, nullptr).value, 32);
  EXPECT_EQ(t.frames.framesize(n, 3, nullptr).value, 2);  // Direct3D is on by default
  t.settings.use_direct3d = 0;
  EXPECT_EQ(t.frames.framesize(t.frames.frame_command(4, 4, 32, 0).value, 3, nullptr).value, 0);
  // Direct3D goes back on so that the 0 below can come from use_directx alone. The table sees
  // settings changed after it was built.
  t.settings.use_direct3d = 1;
  t.settings.use_directx = 0;
  EXPECT_EQ(t.frames.framesize(t.frames.frame_command(4, 4, 32, 0).value, 3, nullptr).value, 0);
}

TEST(FrameCommand, AFrameThatCannotBeMadeIsTheFullTablesErrorAndTakesNoSlot) {
  Table t;
  const ScriptFault cannot_create{"frame", sjis("フレーム枚数が最大数を越えました。")};
  // A negative width, and a size whose pixels alone need 65535 × 65535 × 4 = 17179344900 bytes,
  // more than 32 bits can count.
  for (const auto& [w, h] : {std::pair{-5, 10}, std::pair{65535, 65535}}) {
    const FrameResult r = t.frames.frame_command(w, h, 32, 0);
    EXPECT_EQ(r.value, -1) << w << "x" << h;
    EXPECT_EQ(r.fault, cannot_create) << w << "x" << h;
  }
  EXPECT_EQ(t.frames.live_frames(), 0);
  EXPECT_EQ(t.frames.frame_command(1, 1, 32, 0).value, 0);
}

TEST(FrameCommand, EveryFramesStorageIsChargedToTheBudgetUntilItGoes) {
  base::Settings settings;
  // One 640 × 480 frame at the default 32 bits takes 2560 × 480 + 32 = 1228832 bytes, so three
  // fill the budget exactly.
  base::MemoryBudget budget(3 * 1228832);
  FrameTable frames(settings, nullptr, &budget);
  for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(frames.frame_command(640, 480, 0, 0).value, i);
  EXPECT_EQ(budget.in_use(), 3 * 1228832);
  const FrameResult over = frames.frame_command(640, 480, 0, 0);
  EXPECT_EQ(over.fault, (ScriptFault{"frame", sjis("フレーム枚数が最大数を越えました。")}));
  EXPECT_EQ(frames.make(1, 1, 8, 0).refusal, FrameRefusal::Budget);
  // The budget is still full here, yet the refusal is Size: an impossible size is reported as such
  // whatever the budget holds.
  EXPECT_EQ(frames.make(-1, 1, 8, 0).refusal, FrameRefusal::Size);
  EXPECT_EQ(frames.live_frames(), 3);
  EXPECT_FALSE(frames.killframe(1));
  EXPECT_EQ(budget.in_use(), 2 * 1228832);
  EXPECT_EQ(frames.frame_command(640, 480, 0, 0).value, 1);
  // A frame made but never put into a slot gives its share back when it goes.
  frames.killframe(0);
  // The result is a temporary that dies with this statement, so its 16 × 4 + 32 = 96 bytes are off
  // the budget before in_use is read.
  EXPECT_TRUE(frames.make(4, 4, 32, 0).frame);
  EXPECT_EQ(budget.in_use(), 2 * 1228832);
  frames.destroy_all();
  EXPECT_EQ(budget.in_use(), 0);
}

TEST(Killframe, NumbersOutsideTheTableAreIgnoredAndAnEmptySlotIsAnError) {
  Table t;
  t.frames.frame_command(1, 1, 8, 0);
  EXPECT_FALSE(t.frames.killframe(9000));
  EXPECT_FALSE(t.frames.killframe(-1));
  // One past the last slot, where the range check could be off by one. Slot 3 below lies inside
  // the table but holds nothing, which is a fault.
  EXPECT_FALSE(t.frames.killframe(8192));
  EXPECT_EQ(t.frames.live_frames(), 1);
  const auto fault = t.frames.killframe(3);
  ASSERT_TRUE(fault);
  EXPECT_EQ(*fault, (ScriptFault{"killframe", sjis("無効なフレーム番号です")}));
}

TEST(Killframe, WaitsForBackgroundLoadsThenLeavesKeepersAnEmptySlot) {
  Table t;
  const std::int32_t n = t.frames.frame_command(4, 4, 32, 0).value;
  // The address of the slot, not of the frame: it stays valid after killframe and then reads null,
  // so a keeper can tell that the frame is gone.
  const FrameTable::Slot* kept = &t.frames.slot(n);  // what a sprite keeps
  Frame& frame = *t.frames.at(n);
  frame.pending_loads = 2;
  // Each round finishes one load, so two rounds are expected. The reference is usable here because
  // the frame is destroyed after the wait.
  t.on_pump = [&] { frame.pending_loads.fetch_sub(1); };
  EXPECT_FALSE(t.frames.killframe(n));
  EXPECT_EQ(t.pump_rounds, 2);
  EXPECT_EQ(*kept, nullptr);
  EXPECT_EQ(t.frames.at(n), nullptr);
}

// Three different counts, so that a mix-up between them would show in framesize(-3, 0..2).
struct FixedCensus final : SpriteCensus {
  SpriteCounts sprite_counts() const override { return {64, 10, 7}; }
};

TEST(Framesize, FrameFieldsAndTableAndSpriteStatistics) {
  Table t;
  const std::int32_t a = t.frames.frame_command(640, 480, 8, 0).value;
  t.frames.frame_command(3, 2, 32, 2);
  FixedCensus census;
  struct Case {
    std::int32_t number, what, value;
    const SpriteCensus* sprites;
  };
  // Number -2 asks about the table (slot count, live frames) and -3 about the sprites, where a
  // null census reads as 0. An unknown what gives -1 without a fault.
  const Case kCases[] = {
      {a, 0, 640, nullptr},  {a, 1, 480, nullptr},    {a, 2, 8, nullptr},   {a, 3, 2, nullptr},
      {a, 7, -1, nullptr},   {a, -1, -1, nullptr},    {-2, 0, 8192, nullptr}, {-2, 1, 2, nullptr},
      {-2, 2, -1, nullptr},  {-3, 0, 64, &census},    {-3, 1, 10, &census}, {-3, 2, 7, &census},
      {-3, 3, -1, &census},  {-3, 0, 0, nullptr},
  };
  for (const Case& c : kCases) {
    const FrameResult r = t.frames.framesize(c.number, c.what, c.sprites);
    EXPECT_FALSE(r.fault) << c.number << "/" << c.what;
    EXPECT_EQ(r.value, c.value) << c.number << "/" << c.what;
  }
  t.frames.killframe(a);
  EXPECT_EQ(t.frames.framesize(-2, 1, nullptr).value, 1);
}

TEST(CheckFrame, InvalidNumbersAndDestroyedFramesUnderTheCallersName) {
  Table t;
  t.frames.frame_command(1, 1, 32, 0);
  struct Case {
    std::int32_t number;
    const char* name;
    std::string message;  // empty: valid
  };
  // Numbers outside 0..8191 are invalid, including the -2 that framesize itself accepts. Number 1
  // is in range but empty, and reads as destroyed although no frame was ever there.
  const Case kCases[] = {
      {0, "copy(sour)", ""},
      {8192, "copy(dist)", sjis("無効なフレームです")},
      {-1, "zcopy(dest)", sjis("無効なフレームです")},
      {-2, "framesize", sjis("無効なフレームです")},
      {1, "acopy(sour2)", sjis("破棄されたフレームです")},
  };
  for (const Case& c : kCases) {
    std::vector<ScriptFault> reported;
    const bool ok = t.frames.check_frame(c.number, c.name, [&](std::string_view name, std::string_view message) {
      reported.push_back({std::string(name), std::string(message)});
    });
    EXPECT_EQ(ok, c.message.empty()) << c.number;
    if (c.message.empty()) {
      EXPECT_TRUE(reported.empty());
    } else {
      ASSERT_EQ(reported.size(), 1u) << c.number;
      EXPECT_EQ(reported[0], (ScriptFault{c.name, c.message})) << c.number;
    }
  }
  // framesize of a bad number reports through its own name.
  const FrameResult r = t.frames.framesize(5, 0, nullptr);
  ASSERT_TRUE(r.fault);
  EXPECT_EQ(*r.fault, (ScriptFault{"framesize", sjis("破棄されたフレームです")}));
  EXPECT_EQ(t.frames.framesize(-4, 0, nullptr).fault->message, sjis("無効なフレームです"));
}

TEST(WaitFrameLoads, PumpsUntilTheCounterIsZero) {
  Table t;
  auto frame = frame_create(1, 1, 32, 0, false);
  t.frames.wait_frame_loads(*frame);
  EXPECT_EQ(t.pump_rounds, 0);
  frame->pending_loads = 3;
  t.on_pump = [&] { frame->pending_loads.fetch_sub(1); };
  t.frames.wait_frame_loads(*frame);
  EXPECT_EQ(t.pump_rounds, 3);
}

struct RecordingReleaser final : TextureReleaser {
  std::vector<Texture*> released;
  void release_texture(Texture* t) override { released.push_back(t); }
};

TEST(FrameReleaseTextures, EveryTextureGoesAndItsFrameIsUploadedAnew) {
  Table t;
  RecordingReleaser releaser;
  t.frames.set_texture_releaser(&releaser);
  for (int i = 0; i < 3; ++i) t.frames.frame_command(2, 2, 32, 0);
  Texture* texture = reinterpret_cast<Texture*>(&releaser);
  // A new frame starts with changed at 1. Clearing it first means that a 1 seen later was set by
  // the release.
  for (int i = 0; i < 3; ++i) t.frames.at(i)->changed = 0;
  t.frames.at(1)->texture = texture;
  t.frames.frame_release_textures();
  EXPECT_EQ(releaser.released, std::vector<Texture*>{texture});
  EXPECT_EQ(t.frames.at(1)->texture, nullptr);
  EXPECT_EQ(t.frames.at(1)->changed.load(), 1);
  EXPECT_EQ(t.frames.at(0)->changed.load(), 0);
  EXPECT_EQ(t.frames.at(2)->changed.load(), 0);

  // Destroying a frame gives its texture back too.
  t.frames.at(2)->texture = texture;
  t.frames.killframe(2);
  EXPECT_EQ(releaser.released.size(), 2u);
}

TEST(DestroyAll, EveryFrameGoesAfterItsLoads) {
  Table t;
  t.frames.frame_command(2, 2, 32, 0);
  t.frames.frame_command(2, 2, 32, 0);
  // Frame 0 has nothing pending and frame 1 has one load, so destroying both takes a single pump
  // round.
  Frame& loading = *t.frames.at(1);
  loading.pending_loads = 1;
  t.on_pump = [&] { loading.pending_loads = 0; };
  t.frames.destroy_all();
  EXPECT_EQ(t.pump_rounds, 1);
  EXPECT_EQ(t.frames.live_frames(), 0);
}

}  // namespace
}  // namespace kobu::gfx
