/*
 * Drives the software sound device on a headless platform whose clock moves only when a test
 * advances it, and compares results with exact numbers. In most tests a rig supplies a recording
 * output and a device at the priority level, a buffer is filled through a lock and played, the
 * clock is advanced, and the recorded mix is read back. The mix is interleaved 16-bit stereo at
 * 44100 Hz, so one millisecond adds 44 whole frames, or 88 values, and frame f starts at index 2 *
 * f. Recording has to be on before time passes, or the indexes would not start at time zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/mix_source.h"
#include "platform/sound/software_buffer.h"
#include "platform/sound.h"
#include "tests/support/temp_dir.h"

namespace kobu::platform {
namespace {

// The tests open no window for this handle; it only has to differ from kNoWindow, which
// set_cooperative_level refuses.
constexpr WindowHandle kWindow = 1;

// A headless output that keeps what it mixes, with a device at the priority level.
struct Rig {
  // Declared before the device, so it is destroyed after it: members go in reverse order, and the
  // device is closed while its platform still exists.
  HeadlessPlatform platform;
  std::unique_ptr<SoundDevice> device;
  Rig() {
    // Recording starts before the device exists and before the clock moves, so index 0 of the mix
    // is the first frame of virtual time.
    platform.sound().set_recording(true);
    EXPECT_EQ(platform.sound().create_device(device), DS_OK);
    EXPECT_EQ(device->set_cooperative_level(kWindow, DSSCL_PRIORITY), DS_OK);
  }
  std::unique_ptr<SoundBuffer> buffer(const WaveFormat& format, std::uint32_t bytes,
                                      std::uint32_t flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN) {
    // The description only points at the format. Callers pass a temporary from pcm(), which lives
    // until the end of the caller's full expression and so outlasts create_buffer, but not the
    // buffer handed back.
    BufferDescription d{flags, bytes, &format};
    std::unique_ptr<SoundBuffer> b;
    EXPECT_EQ(device->create_buffer(d, b), DS_OK);
    return b;
  }
  // This is a reference to the platform's growing recording, not a snapshot: a later advance of
  // the clock adds to what it shows.
  const std::vector<std::int16_t>& mixed() { return platform.sound().recorded(); }
};

// Derives the two dependent fields so that the format is consistent: 2 channels of 16 bits give a
// block of 4 bytes and, at 44100 Hz, 176400 bytes a second. Tests that need an inconsistent format
// write out the WaveFormat themselves.
WaveFormat pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  const auto block = static_cast<std::uint16_t>(channels * bits / 8);
  return WaveFormat{WAVE_FORMAT_PCM, channels, rate, rate * block, block, bits, 0};
}

// Replaces the whole contents, so the bytes must be exactly as many as the buffer holds; the size
// check comes before the copy because a longer vector would run past the locked part. A failed
// ASSERT leaves this helper only, and the calling test goes on.
void fill(SoundBuffer& b, const std::vector<std::uint8_t>& bytes) {
  LockedRegion r;
  ASSERT_EQ(b.lock(0, 0, r, DSBLOCK_ENTIREBUFFER), DS_OK);
  ASSERT_EQ(r.bytes1, bytes.size());
  std::memcpy(r.part1, bytes.data(), bytes.size());
  ASSERT_EQ(b.unlock(r), DS_OK);
}

// Lays samples out low byte first whatever the host's byte order: -2 is 0xFFFE and becomes FE, FF.
std::vector<std::uint8_t> le16(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> out;
  for (std::int16_t s : samples) {
    out.push_back(static_cast<std::uint8_t>(s));
    out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
  }
  return out;
}

// The output is open while a device or a held medium is there, and closes with the last of
// them; without an output to open, holding plays unheard and a device is refused.
TEST(SoundDevice, DevicesAndHeldMediaKeepTheOutputOpen) {
  HeadlessPlatform platform;
  HeadlessSound& sound = platform.sound();
  EXPECT_FALSE(sound.output_open());
  sound.hold_output();
  EXPECT_TRUE(sound.output_open());
  std::unique_ptr<SoundDevice> device;
  ASSERT_EQ(sound.create_device(device), DS_OK);
  // The hold is gone but the device is still there, so the output has to stay open until the
  // device goes too.
  sound.release_output();
  EXPECT_TRUE(sound.output_open());
  device.reset();
  EXPECT_FALSE(sound.output_open());
  EXPECT_EQ(sound.open_devices(), 0);

  sound.set_device_present(false);
  // This hold finds no output to open, yet it is still outstanding when the output comes back, and
  // is paired with the release further down.
  sound.hold_output();
  EXPECT_FALSE(sound.output_open());
  EXPECT_EQ(sound.create_device(device), DSERR_NODRIVER);
  sound.set_device_present(true);
  EXPECT_EQ(sound.create_device(device), DS_OK);
  EXPECT_TRUE(sound.output_open());
  // Releasing the earlier hold must not close an output that the new device is using.
  sound.release_output();
  EXPECT_TRUE(sound.output_open());
  device.reset();
  EXPECT_FALSE(sound.output_open());
}

TEST(SoundDevice, OutputFormatBufferAtFullVolumePassesSampleForSample) {
  Rig rig;
  std::vector<std::int16_t> samples(4410 * 2);
  // The multiplier is odd, so the 8820 values are all different and a shifted, swapped or repeated
  // sample would show. The arithmetic is unsigned and wraps, and the cast brings it back into
  // range: i = 0 gives -32768, i = 1 gives -24849.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 7919 % 65536 - 32768);
  auto b = rig.buffer(pcm(2, 44100, 16), static_cast<std::uint32_t>(samples.size() * 2));
  fill(*b, le16(samples));
  ASSERT_EQ(b->play(0, 0), DS_OK);
  rig.platform.clock().advance_ms(150);
  // 150 ms are 6615 frames. The buffer holds 4410 of them, so its samples fill the first 8820
  // values and the remaining 50 ms must be silent.
  ASSERT_EQ(rig.mixed().size(), 6615u * 2);
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), rig.mixed().begin()));
  EXPECT_TRUE(std::all_of(rig.mixed().begin() + 8820, rig.mixed().end(), [](std::int16_t v) { return v == 0; }));
}

// With nothing to mix, time passes without mixing: a script that waits for days of game time
// does not keep the run busy, and the recording holds its first hour of silence.
TEST(SoundDevice, LongSilencePassesAtOnceAndTheRecordingKeepsItsFirstHour) {
  HeadlessPlatform platform;
  platform.sound().set_recording(true);
  // The ull suffix makes the whole product 64-bit: 30 days are 2,592,000,000 ms, more than a
  // signed 32-bit integer holds.
  platform.clock().advance_ms(30ull * 24 * 3600 * 1000);
  const std::vector<std::int16_t>& recorded = platform.sound().recorded();
  EXPECT_EQ(recorded.size(), std::size_t{44100} * 2 * 3600);
  EXPECT_TRUE(std::all_of(recorded.begin(), recorded.end(), [](std::int16_t v) { return v == 0; }));
}

TEST(SoundDevice, SumsSaturate) {
  struct Case {
    std::int16_t a, b, sum;
  };
  // The sum is clamped, not wrapped: 30000 + 30000 is 60000 and becomes 32767, where wrapping
  // would give -5536. The third case shows that a sum in range is left alone.
  const Case kCases[] = {{30000, 30000, 32767}, {-30000, -30000, -32768}, {1000, -3000, -2000}, {32767, 1, 32767}};
  for (const Case& c : kCases) {
    // A new rig for each case starts with an empty recording, so index 0 belongs to this pair of
    // buffers.
    Rig rig;
    auto first = rig.buffer(pcm(2, 44100, 16), 400);
    auto second = rig.buffer(pcm(2, 44100, 16), 400);
    fill(*first, le16(std::vector<std::int16_t>(200, c.a)));
    fill(*second, le16(std::vector<std::int16_t>(200, c.b)));
    first->play(0, DSBPLAY_LOOPING);
    second->play(0, DSBPLAY_LOOPING);
    rig.platform.clock().advance_ms(1);
    ASSERT_EQ(rig.mixed().size(), 88u);
    EXPECT_EQ(rig.mixed()[0], c.sum);
    EXPECT_EQ(rig.mixed()[87], c.sum);
  }
}

TEST(SoundDevice, VolumeAndPanAttenuateInHundredthsOfADecibel) {
  struct Case {
    std::int32_t volume, pan, left, right;
  };
  // A gain of 65536 is full volume, and h hundredths of a decibel give 65536 * 10^(h / 2000): -600
  // gives 32846 and -2000 gives 6554. A positive pan lowers the left side and a negative one the
  // right, added to the volume: -1000 with pan 1000 puts the left at -2000 and the right at -1000,
  // which is 20724. At -10000 the gain must be exactly 0, although the formula's 0.66 would round
  // to 1.
  const Case kCases[] = {
      {0, 0, 65536, 65536},        {-10000, 0, 0, 0},        {-600, 0, 32846, 32846},
      {0, 10000, 0, 65536},        {0, -2000, 65536, 6554},  {-1000, 1000, 6554, 20724},
      {0, -10000, 65536, 0},       {-2000, 0, 6554, 6554},
  };
  for (const Case& c : kCases) {
    // No valid gain is -1, so a side that the call leaves unset fails the comparison.
    std::int32_t left = -1, right = -1;
    volume_pan_gains(c.volume, c.pan, left, right);
    EXPECT_EQ(left, c.left) << c.volume << " " << c.pan;
    EXPECT_EQ(right, c.right) << c.volume << " " << c.pan;
  }
  // In the mix: 10000 at −20 dB is 1000 on both sides; panned fully right, the left is silent.
  Rig rig;
  auto b = rig.buffer(pcm(2, 44100, 16), 400);
  fill(*b, le16(std::vector<std::int16_t>(200, 10000)));
  ASSERT_EQ(b->set_volume(-2000), DS_OK);
  b->play(0, DSBPLAY_LOOPING);
  rig.platform.clock().advance_ms(1);
  // Volume and pan add up, so the volume goes back to full first; otherwise the right side would
  // still be at a tenth. The new settings apply from the second millisecond, which starts at index
  // 88.
  ASSERT_EQ(b->set_volume(0), DS_OK);
  ASSERT_EQ(b->set_pan(10000), DS_OK);
  rig.platform.clock().advance_ms(1);
  EXPECT_EQ(rig.mixed()[0], 1000);
  EXPECT_EQ(rig.mixed()[1], 1000);
  EXPECT_EQ(rig.mixed()[88], 0);
  EXPECT_EQ(rig.mixed()[89], 10000);
}

TEST(SoundDevice, ControlsNeedTheirFlagsAndStayInRange) {
  Rig rig;
  // Without control flags even setting the neutral value 0 is refused, so the refusal depends on
  // the flags and not on the value.
  auto plain = rig.buffer(pcm(1, 22050, 16), 100, 0);
  EXPECT_EQ(plain->set_volume(0), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->set_pan(0), DSERR_CONTROLUNAVAIL);
  auto b = rig.buffer(pcm(1, 22050, 16), 100);
  EXPECT_EQ(b->set_volume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->set_volume(-10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->set_pan(10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->set_pan(-10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->set_volume(-500), DS_OK);
  EXPECT_EQ(b->set_pan(-300), DS_OK);
  std::int32_t volume = 0, pan = 0;
  b->get_volume(volume);
  b->get_pan(pan);
  EXPECT_EQ(volume, -500);
  EXPECT_EQ(pan, -300);
}

TEST(SoundDevice, LockHandsOutOnePartOrTwoAtTheEnd) {
  Rig rig;
  auto b = rig.buffer(pcm(2, 44100, 16), 1000);
  LockedRegion r;
  // 400 bytes from offset 800 of 1000 run past the end: the first part is bytes 800 to 999, the
  // second bytes 0 to 199.
  ASSERT_EQ(b->lock(800, 400, r, 0), DS_OK);
  EXPECT_EQ(r.bytes1, 200u);
  EXPECT_EQ(r.bytes2, 200u);
  ASSERT_NE(r.part2, nullptr);
  std::memset(r.part1, 0x11, r.bytes1);
  std::memset(r.part2, 0x22, r.bytes2);
  // Only the bytes said to be written are kept.
  r.bytes2 = 100;
  ASSERT_EQ(b->unlock(r), DS_OK);
  LockedRegion whole;
  ASSERT_EQ(b->lock(0, 0, whole, DSBLOCK_ENTIREBUFFER), DS_OK);
  EXPECT_EQ(whole.bytes1, 1000u);
  EXPECT_EQ(whole.part2, nullptr);
  EXPECT_EQ(whole.part1[0], 0x22);
  EXPECT_EQ(whole.part1[99], 0x22);
  // Byte 100 was set to 0x22 through the second part, but the unlock reported only 100 bytes
  // there, so it reads as it did before the lock.
  EXPECT_EQ(whole.part1[100], 0x00);
  EXPECT_EQ(whole.part1[799], 0x00);
  EXPECT_EQ(whole.part1[800], 0x11);
  EXPECT_EQ(whole.part1[999], 0x11);
  ASSERT_EQ(b->unlock(whole), DS_OK);
  LockedRegion one;
  ASSERT_EQ(b->lock(100, 300, one, 0), DS_OK);
  EXPECT_EQ(one.bytes1, 300u);
  EXPECT_EQ(one.part2, nullptr);
  EXPECT_EQ(b->unlock(one), DS_OK);
}

TEST(SoundDevice, LockAndUnlockRefuseWhatIsNotTheirs) {
  Rig rig;
  auto b = rig.buffer(pcm(2, 44100, 16), 1000);
  LockedRegion r;
  // An offset equal to the size is already outside. The next two calls ask for more than the
  // buffer holds and for nothing at all; a length of 0 is accepted only together with
  // DSBLOCK_ENTIREBUFFER.
  EXPECT_EQ(b->lock(1000, 4, r, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->lock(0, 1004, r, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->lock(0, 0, r, 0), DSERR_INVALIDPARAM);
  std::uint8_t stranger[4];
  EXPECT_EQ(b->unlock(LockedRegion{stranger, 4, nullptr, 0}), DSERR_INVALIDPARAM);
  std::unique_ptr<SoundBuffer> primary;
  ASSERT_EQ(rig.device->create_buffer(BufferDescription{DSBCAPS_PRIMARYBUFFER, 0, nullptr}, primary), DS_OK);
  // The rig is at DSSCL_PRIORITY, which lets it set the primary buffer's format but not lock its
  // memory.
  EXPECT_EQ(primary->lock(0, 4, r, 0), DSERR_PRIOLEVELNEEDED);
}

TEST(SoundDevice, CursorsFollowWhatWasMixed) {
  Rig rig;
  auto b = rig.buffer(pcm(2, 44100, 16), 4410 * 4);  // 100 ms
  // Starting from 1 shows that the call really writes the zeros expected of a buffer not yet
  // played.
  std::uint32_t play = 1, write = 1;
  b->get_current_position(&play, &write);
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(write, 0u);
  b->play(0, DSBPLAY_LOOPING);
  rig.platform.clock().advance_ms(10);
  b->get_current_position(&play, &write);
  EXPECT_EQ(play, 441u * 4);
  // While playing, the write cursor leads by 442 frames: 441 for the 10 ms and one more.
  EXPECT_EQ(write, (441u + 442u) * 4);  // 10 ms and a frame ahead
  rig.platform.clock().advance_ms(140);
  b->get_current_position(&play, &write);
  // 150 ms are 6615 frames, and less one turn of 4410 that leaves frame 2205.
  EXPECT_EQ(play, 2205u * 4);  // 150 ms into a looping buffer of 100 ms
  std::uint32_t status = 0;
  b->get_status(status);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  b->stop();
  rig.platform.clock().advance_ms(50);
  b->get_current_position(&play, &write);
  EXPECT_EQ(play, 2205u * 4);
  // Once stopped, the play cursor stays where it was and the write cursor no longer runs ahead of
  // it.
  EXPECT_EQ(write, play);
  b->get_status(status);
  EXPECT_EQ(status, 0u);
  // Byte 403 lies inside frame 100, so the position is rounded down to that frame's start at 400.
  // A cursor the caller does not want may be passed as null.
  EXPECT_EQ(b->set_current_position(4 * 100 + 3), DS_OK);
  b->get_current_position(&play, nullptr);
  EXPECT_EQ(play, 400u);
}

TEST(SoundDevice, BufferPlayedOnceStopsAtItsEndWithTheCursorAtTheStart) {
  Rig rig;
  auto b = rig.buffer(pcm(2, 44100, 16), 441 * 4);  // 10 ms
  fill(*b, le16(std::vector<std::int16_t>(882, 500)));
  b->play(0, 0);
  rig.platform.clock().advance_ms(20);
  std::uint32_t status = 1, play = 1;
  b->get_status(status);
  b->get_current_position(&play, nullptr);
  // Nobody called stop: reaching the end of a play without looping clears the status and rewinds
  // the cursor.
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(rig.mixed()[881], 500);
  EXPECT_EQ(rig.mixed()[882], 0);
}

TEST(SoundDevice, EightBitAndMonoBecomeSixteenBitStereo) {
  Rig rig;
  auto b = rig.buffer(pcm(1, 44100, 8), 4);
  fill(*b, {0x80, 0x81, 0x7F, 0xFF});
  b->play(0, 0);
  rig.platform.clock().advance_ms(1);
  // 8-bit samples are unsigned around 0x80 and become (v - 128) * 256: 0x81 gives 256, 0x7F gives
  // -256 and 0xFF gives 32512. Each mono sample appears twice, once for each side.
  const std::vector<std::int16_t> expected = {0, 0, 256, 256, -256, -256, 32512, 32512};
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), rig.mixed().begin()));
}

// A new buffer, and one restored after it was lost, holds silence in its own format: 0x80
// for 8-bit samples (0 would be the loudest negative value), 0 for 16-bit ones.
TEST(SoundDevice, NewAndRestoredBuffersHoldTheSilenceOfTheirFormat) {
  struct Case {
    std::uint16_t channels, bits;
    std::uint8_t silence;
  };
  for (const Case c : {Case{1, 8, 0x80}, Case{2, 8, 0x80}, Case{1, 16, 0x00}, Case{2, 16, 0x00}}) {
    // Names the case in a failure message: 8-bit mono shows as 81, 16-bit stereo as 162.
    SCOPED_TRACE(c.bits * 10 + c.channels);
    Rig rig;
    auto b = rig.buffer(pcm(c.channels, 44100, c.bits), 4400);
    auto holds_silence = [&] {
      LockedRegion r;
      // An ASSERT returns without a value, which a lambda that returns bool cannot do, so this is
      // an EXPECT.
      EXPECT_EQ(b->lock(0, 0, r, DSBLOCK_ENTIREBUFFER), DS_OK);
      const bool silent = std::all_of(r.part1, r.part1 + r.bytes1, [&](std::uint8_t v) { return v == c.silence; });
      b->unlock(r);
      return silent;
    };
    EXPECT_TRUE(holds_silence());
    b->play(0, DSBPLAY_LOOPING);
    rig.platform.clock().advance_ms(100);
    ASSERT_EQ(rig.mixed().size(), 2u * 4410);
    EXPECT_TRUE(std::all_of(rig.mixed().begin(), rig.mixed().end(), [](std::int16_t v) { return v == 0; }));
    // Fills the buffer with something other than silence, so that the silence found after
    // restore() cannot be the old contents.
    fill(*b, std::vector<std::uint8_t>(4400, 0x11));
    // Taking the output loses the buffer, and giving it back does not undo that; it only makes
    // restore() possible.
    rig.platform.sound().set_output_taken(true);
    rig.platform.sound().set_output_taken(false);
    ASSERT_EQ(b->restore(), DS_OK);
    EXPECT_TRUE(holds_silence());
  }
}

TEST(SoundDevice, OtherRatesAreConvertedToTheOutputRate) {
  Rig rig;
  // One second of 22050 Hz mono at 1000 becomes one second at 44100 Hz.
  auto b = rig.buffer(pcm(1, 22050, 16), 22050 * 2);
  fill(*b, le16(std::vector<std::int16_t>(22050, 1000)));
  b->play(0, 0);
  rig.platform.clock().advance_ms(1200);
  const auto& m = rig.mixed();
  // 2205 frames, 50 ms, are left out at both ends, so the exact value is required only well inside
  // the sound and silence only well after it. The edges of the rate conversion are not pinned
  // down.
  for (std::size_t f = 2205; f < 44100 - 2205; ++f) {
    ASSERT_EQ(m[2 * f], 1000) << f;
    ASSERT_EQ(m[2 * f + 1], 1000) << f;
  }
  for (std::size_t f = 44100 + 2205; f < m.size() / 2; ++f) ASSERT_EQ(m[2 * f], 0) << f;
  std::uint32_t status = 1;
  b->get_status(status);
  EXPECT_EQ(status, 0u);
}

TEST(SoundDevice, FormatsOutsidePcmAreRefused) {
  struct Case {
    WaveFormat format;
    std::uint32_t bytes;
    SoundResult result;
  };
  // Refusals for the format: 24 bits, three channels, a rate of 99 Hz, a tag other than PCM, and a
  // block of 3 bytes where 2 channels of 16 bits need 4. The last case has a good format but only
  // 2 bytes, and so fails as a parameter; 4 bytes are enough.
  const Case kCases[] = {
      {pcm(2, 44100, 16), 524288, DS_OK},
      {pcm(1, 8000, 8), 4, DS_OK},
      {pcm(1, 200000, 16), 100, DS_OK},
      {pcm(2, 44100, 24), 600, DSERR_BADFORMAT},
      {pcm(3, 44100, 16), 600, DSERR_BADFORMAT},
      {pcm(1, 99, 16), 600, DSERR_BADFORMAT},
      {WaveFormat{2, 1, 22050, 11025, 512, 4, 32}, 2048, DSERR_BADFORMAT},
      {WaveFormat{WAVE_FORMAT_PCM, 2, 44100, 176400, 3, 16, 0}, 600, DSERR_BADFORMAT},
      {pcm(1, 22050, 16), 2, DSERR_INVALIDPARAM},
  };
  Rig rig;
  for (const Case& c : kCases) {
    std::unique_ptr<SoundBuffer> b;
    EXPECT_EQ(rig.device->create_buffer(BufferDescription{0, c.bytes, &c.format}, b), c.result);
    // A refused call must leave the pointer null as well as return the error.
    EXPECT_EQ(b != nullptr, c.result == DS_OK);
  }
}

TEST(SoundDevice, PrimaryBufferTakesAFormatAtThePriorityLevel) {
  HeadlessPlatform platform;
  std::unique_ptr<SoundDevice> device;
  ASSERT_EQ(platform.sound().create_device(device), DS_OK);
  std::unique_ptr<SoundBuffer> primary;
  const BufferDescription d{DSBCAPS_PRIMARYBUFFER, 0, nullptr};
  EXPECT_EQ(device->create_buffer(d, primary), DSERR_INVALIDCALL);  // no level yet
  EXPECT_EQ(device->set_cooperative_level(kNoWindow, DSSCL_PRIORITY), DSERR_INVALIDPARAM);
  EXPECT_EQ(device->set_cooperative_level(kWindow, 9), DSERR_INVALIDPARAM);
  ASSERT_EQ(device->set_cooperative_level(kWindow, DSSCL_NORMAL), DS_OK);
  ASSERT_EQ(device->create_buffer(d, primary), DS_OK);
  const WaveFormat wanted = pcm(2, 44100, 16);
  // The normal level is enough to create the primary buffer but not to change its format. Raising
  // the device's level afterwards counts for the buffer that already exists.
  EXPECT_EQ(primary->set_format(wanted), DSERR_PRIOLEVELNEEDED);
  ASSERT_EQ(device->set_cooperative_level(kWindow, DSSCL_PRIORITY), DS_OK);
  // The level is now sufficient, so it is the format itself that is refused.
  EXPECT_EQ(primary->set_format(pcm(2, 44100, 24)), DSERR_BADFORMAT);
  EXPECT_EQ(primary->set_format(wanted), DS_OK);
  WaveFormat got;
  primary->get_format(got);
  EXPECT_EQ(got.samples_per_sec, 44100u);
  EXPECT_EQ(got.block_align, 4u);
  std::unique_ptr<SoundBuffer> with_format;
  // A primary buffer's description must not carry a format, not even one that set_format has just
  // accepted.
  EXPECT_EQ(device->create_buffer(BufferDescription{DSBCAPS_PRIMARYBUFFER, 0, &wanted}, with_format),
            DSERR_INVALIDPARAM);
}

TEST(SoundDevice, NoOutputMeansNoDriver) {
  HeadlessPlatform platform;
  platform.sound().set_device_present(false);
  std::unique_ptr<SoundDevice> device;
  EXPECT_EQ(platform.sound().create_device(device), DSERR_NODRIVER);
  EXPECT_EQ(device, nullptr);
}

TEST(SoundDevice, LostBuffersAreSilentUntilRestored) {
  Rig rig;
  auto b = rig.buffer(pcm(2, 44100, 16), 400);
  fill(*b, le16(std::vector<std::int16_t>(200, 700)));
  b->play(0, DSBPLAY_LOOPING);
  // The output is taken before any time passes, so the value 700 never reaches the mix and the
  // whole recording can be checked for zeros at the end.
  rig.platform.sound().set_output_taken(true);
  rig.platform.clock().advance_ms(1);
  std::uint32_t play = 0, status = 0;
  LockedRegion r;
  EXPECT_EQ(b->get_current_position(&play, nullptr), DSERR_BUFFERLOST);
  EXPECT_EQ(b->lock(0, 4, r, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(b->play(0, DSBPLAY_LOOPING), DSERR_BUFFERLOST);
  b->get_status(status);
  // Losing the buffer also clears the playing and looping bits, so the status is exactly this one
  // flag.
  EXPECT_EQ(status, DSBSTATUS_BUFFERLOST);
  // restore() cannot succeed while the output is still taken.
  EXPECT_EQ(b->restore(), DSERR_BUFFERLOST);
  rig.platform.sound().set_output_taken(false);
  EXPECT_EQ(b->restore(), DS_OK);
  b->get_status(status);
  // Restoring does not resume the loop that was running; the buffer is stopped until play is
  // called again.
  EXPECT_EQ(status, 0u);
  // Restored memory holds nothing of what was there.
  ASSERT_EQ(b->lock(0, 400, r, 0), DS_OK);
  EXPECT_TRUE(std::all_of(r.part1, r.part1 + 400, [](std::uint8_t v) { return v == 0; }));
  b->unlock(r);
  EXPECT_TRUE(std::all_of(rig.mixed().begin(), rig.mixed().end(), [](std::int16_t v) { return v == 0; }));
}

TEST(SoundDevice, ResultNames) {
  struct Case {
    SoundResult result;
    std::string_view name;
  };
  // DS_OK and codes outside the list share the name UNKNOWN, so only errors have names of their
  // own.
  const Case kCases[] = {{DSERR_GENERIC, "DSERR_GENERIC"},           {DSERR_UNSUPPORTED, "DSERR_UNSUPPORTED"},
                         {DSERR_NOAGGREGATION, "DSERR_NOAGGREGATION"}, {DSERR_INVALIDPARAM, "DSERR_INVALIDPARAM"},
                         {DSERR_OUTOFMEMORY, "DSERR_OUTOFMEMORY"},   {DSERR_ALLOCATED, "DSERR_ALLOCATED"},
                         {DSERR_CONTROLUNAVAIL, "DSERR_CONTROLUNAVAIL"}, {DSERR_INVALIDCALL, "DSERR_INVALIDCALL"},
                         {DSERR_PRIOLEVELNEEDED, "DSERR_PRIOLEVELNEEDED"}, {DSERR_BADFORMAT, "DSERR_BADFORMAT"},
                         {DSERR_NODRIVER, "DSERR_NODRIVER"},         {DSERR_ALREADYINITIALIZED, "DSERR_ALREADYINITIALIZED"},
                         {DSERR_BUFFERLOST, "DSERR_BUFFERLOST"},     {DSERR_OTHERAPPHASPRIO, "DSERR_OTHERAPPHASPRIO"},
                         {DSERR_UNINITIALIZED, "DSERR_UNINITIALIZED"}, {DS_OK, "UNKNOWN"}, {-99, "UNKNOWN"}};
  for (const Case& c : kCases) EXPECT_EQ(sound_result_name(c.result), c.name);
}

// A source of a constant: what music synthesis or a movie's sound will be to the mixer.
class Constant final : public MixSource {
 public:
  explicit Constant(std::int32_t value) : value_(value) {}
  // Adds to the sum instead of assigning, because the buffers and other sources write into the
  // same one; there are two values, left and right, for each frame.
  void mix_into(std::int32_t* sum, std::size_t frames) override {
    for (std::size_t i = 0; i < 2 * frames; ++i) sum[i] += value_;
  }

 private:
  std::int32_t value_;
};

TEST(SoundDevice, OtherSourcesJoinTheSameOutput) {
  Rig rig;
  Constant source(-1234);
  auto b = rig.buffer(pcm(2, 44100, 16), 400);
  fill(*b, le16(std::vector<std::int16_t>(200, 1000)));
  b->play(0, DSBPLAY_LOOPING);
  rig.platform.sound().add_source(source);
  rig.platform.clock().advance_ms(1);
  // The source is a local declared after the rig and dies before it, so it is taken out while it
  // still exists. From index 88 on, only the buffer's 1000 is left of the sum 1000 - 1234 = -234.
  rig.platform.sound().remove_source(source);
  rig.platform.clock().advance_ms(1);
  EXPECT_EQ(rig.mixed()[0], -234);
  EXPECT_EQ(rig.mixed()[87], -234);
  EXPECT_EQ(rig.mixed()[88], 1000);
}

// A streaming thread's polls: each wakes at its own virtual time however far the main
// thread moves the clock at once, and writes what it saw into the buffer.
std::vector<std::int16_t> polled_run(std::vector<std::uint64_t>& wakes) {
  Rig rig;
  auto b = rig.buffer(pcm(2, 44100, 16), 44100 * 4);
  b->play(0, DSBPLAY_LOOPING);
  std::unique_ptr<PollTimer> timer = rig.platform.sound().create_poll_timer();
  std::atomic<bool> running{true};
  std::thread poller([&] {
    // The round number is also the sample value written, so the mix tells which poll produced a
    // given frame.
    for (std::int16_t round = 1; running; ++round) {
      wakes.push_back(rig.platform.clock().elapsed_ns() / 1'000'000);
      std::uint32_t play = 0;
      b->get_current_position(&play, nullptr);
      LockedRegion r;
      // Locks 100 ms of the one-second buffer, starting 100 ms past the play cursor and wrapping
      // at the end. The poll at time 0 thus writes what plays from 100 to 200 ms. A region that
      // crosses the end comes in two parts, hence the two loops.
      if (b->lock((play + 4 * 4410) % (44100 * 4), 4 * 4410, r, 0) == DS_OK) {
        for (std::uint32_t i = 0; i + 1 < r.bytes1; i += 2) std::memcpy(r.part1 + i, &round, 2);
        for (std::uint32_t i = 0; i + 1 < r.bytes2; i += 2) std::memcpy(r.part2 + i, &round, 2);
        b->unlock(r);
      }
      timer->sleep(100);
    }
  });
  // One big step has to produce the polls at 0, 100 and so on up to 1000 ms. The further 35 ms end
  // before the next poll, due at 1100 ms.
  rig.platform.clock().advance_ms(1000);
  rig.platform.clock().advance_ms(35);
  // Cleared before the sleep is cancelled, so the woken thread sees it and leaves; in the other
  // order it could go round once more and add a wake.
  running = false;
  timer->cancel();
  // The thread uses the buffer, the timer and the list of wakes by reference, so it must be
  // finished before they are read or destroyed. The mix is returned as a copy because the rig ends
  // here.
  poller.join();
  return rig.mixed();
}

TEST(SoundDevice, StreamingThreadsPollAtTheirVirtualTimesAndMixTheSameEveryRun) {
  std::vector<std::uint64_t> first_wakes, second_wakes;
  const std::vector<std::int16_t> first = polled_run(first_wakes);
  const std::vector<std::int16_t> second = polled_run(second_wakes);
  const std::vector<std::uint64_t> expected = {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000};
  EXPECT_EQ(first_wakes, expected);
  EXPECT_EQ(second_wakes, expected);
  // 1035 ms at 44.1 frames each are 45643.5, and only whole frames are mixed.
  ASSERT_EQ(first.size(), 45643u * 2);
  EXPECT_EQ(first, second);
  // Each poll wrote 100 ms ahead of the cursor it read: at 150 ms the first poll's value plays.
  EXPECT_EQ(first[2 * 6615], 1);
  // Frame 11025 is at 250 ms, inside the 200 to 300 ms that the poll at 100 ms wrote.
  EXPECT_EQ(first[2 * 11025], 2);
}

TEST(SoundDevice, RecordingIsWrittenAsWave) {
  testing::TempDir dir;
  Rig rig;
  auto b = rig.buffer(pcm(2, 44100, 16), 8);
  fill(*b, le16({1, -2, 3, -4}));
  b->play(0, 0);
  rig.platform.clock().advance_ms(1);
  ASSERT_TRUE(rig.platform.write_audio_output(dir / "out.wav"));
  const std::string file = testing::read_file(dir / "out.wav");
  // A 44-byte header and 44 frames of 4 bytes make 220. The ASSERT also protects the substr calls
  // below, which throw when they start past the end.
  ASSERT_EQ(file.size(), 44u + 44 * 4);
  EXPECT_EQ(file.substr(0, 4), "RIFF");
  EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(file.substr(36, 4), "data");
  // The length is given because the bytes include zeros, at which a plain C string would end. They
  // hold the output format low byte first: 44 AC is 44100, and 10 B1 02 00 is 176400 bytes a
  // second.
  const std::string expected_format("\x01\x00\x02\x00\x44\xAC\x00\x00\x10\xB1\x02\x00\x04\x00\x10\x00", 16);
  EXPECT_EQ(file.substr(20, 16), expected_format);
  EXPECT_EQ(file.substr(44, 8), std::string("\x01\x00\xFE\xFF\x03\x00\xFC\xFF", 8));
}

}  // namespace
}  // namespace kobu::platform
