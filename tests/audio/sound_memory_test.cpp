// Sound files and buffers against the memory budget: what cannot be had is refused with
// the system's own messages and traced in the error log with the budget's figures.
#include <gtest/gtest.h>

#include "platform/text/text_encoding.h"
#include "tests/audio/sound_rig.h"
#include "tests/support/sound_files.h"

namespace kobu::testing {
namespace {

using platform::sjis;

// 16-bit stereo at 44100 Hz, `bytes` of sound after the 44-byte header.
std::string wave_of(std::size_t bytes) { return make_wave(1, 2, 44100, 16, std::string(bytes, '\0')); }

TEST(SoundMemory, AWaveLargerThanTheBudgetIsNotLoadedAndNoChannelIsMade) {
  SoundRig rig;
  rig.runtime.memory.set_limit(base::kMiB);
  rig.file("big.wav", wave_of(3 * base::kMiB / 2));
  const std::optional<CommandResult> r = rig.call(1283, {std::string("big.wav"), 1});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->type, vm::ValueType::Void);
  ASSERT_EQ(rig.box_texts(), (std::vector<std::string>{sjis("これ以上作成できません")}));
  EXPECT_EQ(rig.platform.dialogs().boxes()[0].caption, sjis("サウンドバッファの作成"));
  EXPECT_EQ(rig.sound().channel_at(0), nullptr);
  EXPECT_NE(rig.log().find(sjis("メモリの上限\nファイル「big.wav」に1572908バイトが要りますが、メモリの上限1MiBのうち0バイトが"
                                "使われています（上限は --memory-limit で変えられます）\n")),
            std::string::npos)
      << rig.log();
  // A file that fits still makes the lowest channel.
  rig.file("small.wav", wave_of(1000));
  EXPECT_EQ(rig.integer(1283, {std::string("small.wav"), 1}), 0);
  EXPECT_EQ(rig.runtime.memory.in_use(), 1044);
}

TEST(SoundMemory, AHeaderClaimingMoreThanTheFileHoldsCostsOnlyTheFile) {
  SoundRig rig;
  rig.runtime.memory.set_limit(base::kMiB);
  std::string liar = wave_of(4410 * 4);
  liar[40] = liar[41] = liar[42] = '\xFF';  // the data chunk claims 16 MiB and more
  liar[43] = '\x7F';
  rig.file("liar.wav", liar);
  const std::int32_t handle = rig.integer(1283, {std::string("liar.wav"), 1});
  EXPECT_EQ(rig.runtime.memory.in_use(), static_cast<std::int64_t>(liar.size()));
  rig.call(1284, {handle, 0, 0, 0, 0});
  EXPECT_NE(rig.sound().channel_at(handle)->buffer, nullptr);
  EXPECT_TRUE(rig.box_texts().empty());
}

TEST(SoundMemory, BackgroundMusicTheBudgetCannotTakeIsSilent) {
  SoundRig rig;
  rig.runtime.memory.set_limit(base::kMiB);
  rig.file("big.wav", wave_of(2 * base::kMiB));
  rig.call(1282, {std::string("big.wav"), 0, 0, 0, 1});
  ASSERT_NE(rig.sound().bgm(), nullptr);
  EXPECT_EQ(rig.sound().bgm()->data, nullptr);
  EXPECT_EQ(rig.sound().bgm()->buffer, nullptr);
  EXPECT_EQ(rig.integer(1292), -1);  // as music that could not be loaded
  EXPECT_TRUE(rig.box_texts().empty());
  EXPECT_NE(rig.log().find(sjis("ファイル「big.wav」に2097196バイトが要ります")), std::string::npos);
}

TEST(SoundMemory, AStreamingBufferTheBudgetCannotTakeFailsAsTheDevicesOutOfMemory) {
  SoundRig rig;
  rig.file("tone.wav", wave_of(4000));
  // The file fits, its 512 KiB streaming buffer does not.
  rig.runtime.memory.set_limit(100 * base::kKiB);
  const std::int32_t handle = rig.integer(1283, {std::string("tone.wav"), 1});
  rig.call(1284, {handle, 0, 0, 0, 1});
  EXPECT_EQ(rig.sound().channel_at(handle)->buffer, nullptr);
  ASSERT_EQ(rig.box_texts(), (std::vector<std::string>{"buffer(2) DSERR_OUTOFMEMORY\n"}));
  EXPECT_EQ(rig.platform.dialogs().boxes()[0].caption, "");
  EXPECT_NE(rig.log().find(sjis("サウンド「tone.wav」の再生バッファに524288バイトが要りますが、メモリの上限100KiBのうち"
                                "4044バイトが使われています")),
            std::string::npos)
      << rig.log();
  // With room it plays; stopping and deleting give every byte back.
  rig.runtime.memory.set_limit(base::kMiB);
  rig.call(1284, {handle, 0, 0, 0, 1});
  EXPECT_NE(rig.sound().channel_at(handle)->buffer, nullptr);
  EXPECT_EQ(rig.runtime.memory.in_use(), 4044 + 524288);
  rig.call(1285, {handle});
  EXPECT_EQ(rig.runtime.memory.in_use(), 4044);
  rig.call(1286, {handle});
  EXPECT_EQ(rig.runtime.memory.in_use(), 0);
}

TEST(SoundMemory, RawSamplesTheBudgetCannotTakeDoNotPlay) {
  SoundRig rig;
  rig.runtime.memory.set_limit(40000);
  rig.push_array(7, std::vector<std::int32_t>(22050, 1000));
  vm::pop_raw(*rig.ctx);
  for (std::int32_t v : {0, 0, 0, 0}) vm::push_integer(*rig.ctx, v);
  vm::push_new(*rig.ctx, vm::Value{vm::ValueType::VarRef, 7});
  vm::dispatch_command(*rig.ctx, 1294);
  EXPECT_EQ(rig.sound().raw_buffer(), nullptr);
  EXPECT_NE(rig.log().find(sjis("サンプル再生バッファに44100バイトが要ります")), std::string::npos);
  EXPECT_EQ(rig.runtime.memory.in_use(), 0);
}

}  // namespace
}  // namespace kobu::testing
