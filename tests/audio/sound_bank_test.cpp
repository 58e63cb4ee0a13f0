// The sound bank as scripts see it: handles, messages, results and argument popping.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/text/text_encoding.h"
#include "tests/audio/sound_rig.h"
#include "tests/support/sound_files.h"

namespace kobu::testing {
namespace {

using platform::sjis;

// A constant level lets a test tell from any mixed frame which sound was playing.
std::string constant_wave(std::size_t frames, std::int16_t value) {
  return make_wave(1, 2, 44100, 16, pcm16(std::vector<std::int16_t>(frames * 2, value)));
}

TEST(SoundBank, AThirtyThirdChannelIsRefused) {
  SoundRig rig;
  // The file does not exist, yet each call gives a handle: a channel takes its slot whether or not
  // its data could be loaded, and without a message box, as the count of one below shows.
  for (std::int32_t i = 0; i < 32; ++i) EXPECT_EQ(rig.integer(1283, {std::string("none.wav"), 1}), i);
  const std::optional<CommandResult> r = rig.call(1283, {std::string("none.wav"), 1});
  ASSERT_TRUE(r);
  // The refusal still gives a result, but one of type Void, so a script finds a value on the stack
  // and not a handle.
  EXPECT_EQ(r->type, vm::ValueType::Void);
  ASSERT_EQ(rig.platform.dialogs().boxes().size(), 1u);
  EXPECT_EQ(rig.platform.dialogs().boxes()[0].text, sjis("これ以上作成できません"));
  EXPECT_EQ(rig.platform.dialogs().boxes()[0].caption, sjis("サウンドバッファの作成"));
  for (std::int32_t i = 0; i < 32; ++i) EXPECT_NE(rig.sound().channel_at(i), nullptr) << i;
}

TEST(SoundBank, ANewChannelTakesTheLowestFreeHandle) {
  SoundRig rig;
  for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(rig.integer(1283, {std::string("none.wav"), 1}), i);
  // Freeing 1 leaves a gap between 0 and 2. The next channel fills it, and only the one after that
  // goes on to 3.
  rig.call(1286, {1});
  EXPECT_EQ(rig.sound().channel_at(1), nullptr);
  EXPECT_EQ(rig.integer(1283, {std::string("none.wav"), 1}), 1);
  EXPECT_EQ(rig.integer(1283, {std::string("none.wav"), 1}), 3);
}

TEST(SoundBank, TheOggTestIsCaseSensitive) {
  SoundRig rig;
  rig.file("music.OGG", encode_ogg(sine_frames(1.0, 44100, 2, 440, 0.3), 2, 44100));
  const std::int32_t handle = rig.integer(1283, {std::string("music.OGG"), 1});
  const audio::SoundChannel* c = rig.sound().channel_at(handle);
  // The upper-case ending sends the Ogg data down the wave path: the bytes are loaded, so data is
  // set, but they are not a RIFF file.
  EXPECT_EQ(c->kind, audio::kWavePcm);
  EXPECT_NE(c->data, nullptr);
  EXPECT_EQ(rig.integer(1295, {handle}), -1);
  rig.call(1284, {handle, 0, 0, 0, 0});
  EXPECT_EQ(c->buffer, nullptr);  // no "fmt ": it does not play
  rig.advance(200);
  EXPECT_TRUE(std::all_of(rig.mixed().begin(), rig.mixed().end(), [](std::int16_t v) { return v == 0; }));
  // The name only has to contain ".ogg"; it need not end with it.
  EXPECT_EQ(audio::is_ogg_name("x.ogg.bak"), true);
  EXPECT_EQ(audio::is_ogg_name("x.Ogg"), false);
}

TEST(SoundBank, TimeLeftOfChannelsAndBackgroundMusic) {
  SoundRig rig;
  rig.file("second.wav", constant_wave(44100, 7));
  rig.file("ten.ogg", encode_ogg(sine_frames(10.0, 44100, 1, 440, 0.3), 1, 44100));
  const std::int32_t ogg = rig.integer(1283, {std::string("ten.ogg"), 1});
  const std::int32_t wave = rig.integer(1283, {std::string("second.wav"), 1});
  // An Ogg channel knows its length before it is started, while a wave channel gives -1 until
  // then. After 300 ms of its one second the wave gives 700.
  EXPECT_EQ(rig.integer(1295, {ogg}), 10000);
  EXPECT_EQ(rig.integer(1295, {wave}), -1);
  EXPECT_EQ(rig.integer(1295, {20}), 0);  // empty slot
  EXPECT_EQ(rig.integer(1295, {-1}), 0);  // outside the table
  EXPECT_EQ(rig.integer(1292), 0);        // no background music
  rig.call(1284, {wave, 0, 0, 0, 0});
  rig.call(1282, {std::string("second.wav"), 0, 0, 0, 0});
  rig.advance(300);
  EXPECT_EQ(rig.integer(1295, {wave}), 700);
  EXPECT_EQ(rig.integer(1292), 700);
  // Two more seconds take the music well past its end, where the time left is 0, the same as with
  // no music.
  rig.advance(2000);
  EXPECT_EQ(rig.integer(1292), 0);
}

TEST(SoundBank, BackgroundMusicIsReplacedAtOnce) {
  SoundRig rig;
  rig.file("a.wav", constant_wave(4410, 1000));
  rig.file("b.wav", constant_wave(4410, 2000));
  // The file lasts 4410 frames, 100 ms, and the last argument 1 makes it loop, so it fills all of
  // the 300 ms that follow.
  rig.call(1282, {std::string("a.wav"), 0, 0, 0, 1});
  rig.advance(300);
  rig.call(1282, {std::string("b.wav"), 0, 0, 0, 1});
  EXPECT_NE(rig.sound().bgm(), nullptr);
  EXPECT_EQ(std::string(rig.sound().bgm()->file_name.data()), "b.wav");
  rig.advance(300);
  const auto& m = rig.mixed();
  // Twice 300 ms are 2 * 13230 = 26460 frames. The change falls exactly on frame 13230, with no
  // gap, fade or overlap.
  ASSERT_EQ(m.size(), 26460u * 2);
  for (std::size_t f = 0; f < 13230; ++f) ASSERT_EQ(m[2 * f], 1000) << f;
  for (std::size_t f = 13230; f < 26460; ++f) ASSERT_EQ(m[2 * f], 2000) << f;
  // Void frees it; mode 2 leaves the new music loaded but silent.
  vm::push_new(*rig.ctx, vm::Value{vm::ValueType::Void, 0});
  // The Void value stands where the file name would be; the four zeros fill up the other
  // arguments.
  for (int i = 0; i < 4; ++i) vm::push_integer(*rig.ctx, 0);
  vm::dispatch_command(*rig.ctx, 1282);
  EXPECT_EQ(rig.sound().bgm(), nullptr);
  rig.call(1282, {std::string("a.wav"), 0, 0, 0, 2});
  ASSERT_NE(rig.sound().bgm(), nullptr);
  EXPECT_EQ(rig.sound().bgm()->buffer, nullptr);
}

TEST(SoundBank, BackgroundMusicNamedByANumberIsWarnedAbout) {
  SoundRig rig;
  rig.call(1282, {5, 0, 0, 0, 0});
  ASSERT_EQ(rig.platform.dialogs().boxes().size(), 1u);
  EXPECT_EQ(rig.platform.dialogs().boxes()[0].text, sjis("ファイル名が異常です"));
  EXPECT_EQ(rig.platform.dialogs().boxes()[0].caption, sjis("ＷＡＶＥ再生"));
  EXPECT_EQ(rig.platform.dialogs().boxes()[0].type & platform::MB_ICONMASK, platform::MB_ICONWARNING);
  // The warning goes to the log as well as to the box.
  EXPECT_NE(rig.log().find(sjis("ファイル名が異常です")), std::string::npos);
}

TEST(SoundBank, AChannelOfANumberIsMadeWithoutData) {
  SoundRig rig;
  // The number is no file name, so a warning comes up, but the handle is given all the same and
  // the channel exists without data.
  const std::int32_t handle = rig.integer(1283, {12, 1});
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(rig.sound().channel_at(handle)->data, nullptr);
  ASSERT_EQ(rig.platform.dialogs().boxes().size(), 1u);
  EXPECT_EQ(rig.platform.dialogs().boxes()[0].text, sjis("文字列変数でないのに文字列評価されました"));
  EXPECT_EQ(rig.platform.dialogs().boxes()[0].caption, sjis("システムの警告"));
}

TEST(SoundBank, RawSamplesOfTwentyTwoThousandElementsPlayOneSecondOnce) {
  SoundRig rig;
  // push_array also leaves a reference to the array on the stack. It is taken off again below and
  // pushed anew after the other arguments.
  rig.push_array(7, std::vector<std::int32_t>(22050, 1000));
  // The samples come last in script order, so the other arguments go below them.
  vm::pop_raw(*rig.ctx);
  for (std::int32_t v : {0, 0, 0, 0}) vm::push_integer(*rig.ctx, v);
  vm::push_new(*rig.ctx, vm::Value{vm::ValueType::VarRef, 7});
  vm::dispatch_command(*rig.ctx, 1294);
  EXPECT_FALSE(vm::pop_raw(*rig.ctx));
  EXPECT_EQ(rig.runtime.state.sound_state, 1);
  rig.advance(1200);
  const auto& m = rig.mixed();
  // 22050 elements fill 44100 mixed frames, so the raw samples play at 22050 Hz. The 2205 frames
  // (50 ms) on each side of the sound's edges are left out, since the rate conversion need not be
  // exact there.
  for (std::size_t f = 2205; f < 44100 - 2205; ++f) ASSERT_EQ(m[2 * f], 1000) << f;
  for (std::size_t f = 44100 + 2205; f < m.size() / 2; ++f) ASSERT_EQ(m[2 * f], 0) << f;
  // Starts at 1 so that a get_status that writes nothing cannot pass for a stopped buffer.
  std::uint32_t status = 1;
  rig.sound().raw_buffer()->get_status(status);
  EXPECT_EQ(status, 0u);
}

TEST(SoundBank, RawSamplesTakeTheLowSixteenBitsOfOneDimensionalArraysOnly) {
  SoundRig rig;
  auto raw = [&](std::int32_t id, const std::vector<std::int32_t>& values, std::int32_t loop) {
    for (std::int32_t v : {0, 0, 0, loop}) vm::push_integer(*rig.ctx, v);
    rig.push_array(id, values);
    vm::dispatch_command(*rig.ctx, 1294);
  };
  // Each element keeps its low 16 bits, low byte first: 0x12345 becomes 0x2345, stored as 45 23,
  // and 70000 is 0x11170, stored as 70 11. The loop argument 1 accounts for the looping status
  // below.
  raw(3, {0x12345, -1, 70000, 2}, 1);
  rig.advance(1);
  platform::LockedRegion r;
  ASSERT_EQ(rig.sound().raw_buffer()->lock(0, 8, r, 0), platform::DS_OK);
  // The bytes are copied before the unlock, because the region's pointers are good only while the
  // buffer is locked.
  const std::vector<std::uint8_t> bytes(r.part1, r.part1 + 8);
  rig.sound().raw_buffer()->unlock(r);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x45, 0x23, 0xFF, 0xFF, 0x70, 0x11, 0x02, 0x00}));
  std::uint32_t status = 0;
  rig.sound().raw_buffer()->get_status(status);
  EXPECT_EQ(status, platform::DSBSTATUS_PLAYING | platform::DSBSTATUS_LOOPING);
  // A scalar plays nothing: the previous buffer stays.
  platform::SoundBuffer* before = rig.sound().raw_buffer();
  for (std::int32_t v : {0, 0, 0, 0}) vm::push_integer(*rig.ctx, v);
  vm::push_new(*rig.ctx, vm::Value{vm::ValueType::VarRef, 9});
  vm::dispatch_command(*rig.ctx, 1294);
  EXPECT_EQ(rig.sound().raw_buffer(), before);
}

TEST(SoundBank, CommandsOfLaterSubsystemsTakeTheirArgumentsAndGiveTheirResults) {
  struct Case {
    std::int32_t number;
    std::vector<SoundArg> args;
    // Empty for a command that leaves nothing on the stack, which is not the same as a result of
    // 0.
    std::optional<std::int32_t> result;
  };
  const Case kCases[] = {
      {1280, {std::string("theme"), 1}, std::nullopt},
      {1281, {}, std::nullopt},
      {1287, {0}, 0},
      {1287, {5}, 0},
      {1287, {1}, 1},
      {1288, {7}, -1},
      {1289, {3, 1}, std::nullopt},
      {1290, {}, std::nullopt},
      {1291, {std::string("op.avi"), 0, 0, 640, 480, 0}, std::nullopt},
      {1293, {0, 50}, 50},
      {1293, {4, 50}, -2},
      {1296, {}, 0},
      {1297, {}, -1},
      {1298, {}, std::nullopt},
      {1299, {0, 100}, std::nullopt},
      {1300, {-500}, std::nullopt},
      {1284, {40, 0, 0, 0, 0}, std::nullopt},
      {1285, {40}, std::nullopt},
      {1286, {-1}, std::nullopt},
  };
  // One rig serves all the cases, so they run in order on the same state and the checks after the
  // loop cover them together.
  SoundRig rig;
  for (const Case& c : kCases) {
    const std::optional<CommandResult> r = rig.call(c.number, c.args);
    // Must come before the values are compared: it stops the test when only one side has a result,
    // so the expected one can be read.
    ASSERT_EQ(r.has_value(), c.result.has_value()) << c.number;
    if (r) {
      EXPECT_EQ(r->integer, *c.result) << c.number;
    }
    // An empty stack shows that the command took exactly its own arguments, even where it did
    // nothing, as with the channel handles 40 and -1 outside the 32 slots.
    EXPECT_FALSE(vm::pop_raw(*rig.ctx)) << c.number << ": arguments left on the stack";
  }
  EXPECT_TRUE(rig.platform.dialogs().boxes().empty());
  EXPECT_EQ(rig.runtime.state.sound_state, 0);
}

}  // namespace
}  // namespace kobu::testing
