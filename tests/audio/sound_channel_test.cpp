// Channels and their streaming: WAVE and Ogg Vorbis played through the headless output and
// compared sample for sample with what they should give.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/ogg_vorbis.h"
#include "audio/sound_streaming.h"
#include "platform/text/text_encoding.h"
#include "tests/audio/sound_expectations.h"
#include "tests/audio/sound_rig.h"

namespace kobu::testing {
namespace {

using audio::SoundChannel;

// Gives both sides of each frame the same value, so `frames` counts frames and not samples: 44100
// of them at the default rate are one second, or 176400 bytes of data.
std::string constant_wave(std::size_t frames, std::int16_t value, std::uint32_t rate = 44100) {
  return make_wave(1, 2, rate, 16, pcm16(std::vector<std::int16_t>(frames * 2, value)));
}

// Creates a channel for the file and plays it: its handle.
std::int32_t play(SoundRig& rig, const std::string& name, std::int32_t mode, std::int32_t gain = 1,
                  std::int32_t volume = 0) {
  // Command 1283 answers with the handle that 1284, 1285, 1286 and 1295 take afterwards. In 1284
  // the third argument is the volume in hundredths of a decibel, the fourth the pan and the last
  // the mode: 0 plays once, 1 loops, 2 changes volume and pan alone.
  const std::int32_t handle = rig.integer(1283, {name, gain});
  rig.call(1284, {handle, 0, volume, 0, mode});
  return handle;
}

// Both bounds are sample indexes, so frame f begins at 2 * f, and `to` is exclusive. Nothing
// checks them against the size: a caller must have mixed enough sound first.
bool all_zero(const std::vector<std::int16_t>& v, std::size_t from, std::size_t to) {
  return std::all_of(v.begin() + static_cast<std::ptrdiff_t>(from), v.begin() + static_cast<std::ptrdiff_t>(to),
                     [](std::int16_t s) { return s == 0; });
}

TEST(SoundChannels, OggLengthComesFromTheLastPagesGranule) {
  SoundRig rig;
  rig.file("ten.ogg", encode_ogg(sine_frames(10.0, 44100, 2, 440, 0.3), 2, 44100));
  rig.file("half.ogg", encode_ogg(sine_frames(10.0, 22050, 1, 440, 0.3), 1, 22050));
  rig.file("ten.wav", constant_wave(44100, 5));
  // Length is asked for without playing: 441000 frames * 1000 / 44100 = 10000 ms.
  EXPECT_EQ(rig.integer(1295, {rig.integer(1283, {std::string("ten.ogg"), 1})}), 10000);
  // The stream's own rate: 220500 frames at 22050 Hz are ten seconds too.
  EXPECT_EQ(rig.integer(1295, {rig.integer(1283, {std::string("half.ogg"), 1})}), 10000);
  // A WAVE's length is known from its first play.
  EXPECT_EQ(rig.integer(1295, {rig.integer(1283, {std::string("ten.wav"), 1})}), -1);
  // A file that is not there answers -1, the same as a length not yet known.
  EXPECT_EQ(rig.integer(1295, {rig.integer(1283, {std::string("missing.ogg"), 1})}), -1);
}

TEST(SoundChannels, OggLengthOfPagesFoundByTheirPattern) {
  // Takes the bytes by value, so calls can be nested to lay down several pages. In an Ogg page
  // header the granule position is 8 little-endian bytes at offset 6; those that would fall past
  // the end are dropped, which leaves a page cut short.
  auto page_at = [](std::string bytes, std::size_t at, std::uint64_t granule) {
    bytes.replace(at, 4, "OggS");
    for (std::size_t i = 0; i < 8 && at + 6 + i < bytes.size(); ++i)
      bytes[at + 6 + i] = static_cast<char>((granule >> (8 * i)) & 0xFF);
    return bytes;
  };
  struct Case {
    std::string name, bytes;
    std::uint32_t rate;
    std::int32_t ms;
  };
  const std::string blank(64, '\0');
  // A length is granule * 1000 / rate: 441000 gives 10000 ms at 44100 Hz and 20000 at 22050, and a
  // rate of 0 counts as 44100. A page at byte 0 is not considered. The page at 56 would need its
  // granule in bytes 62 to 69 of 64, so the one at 10 counts instead: 4410 frames, 100 ms. A
  // result too large for the return type stops at its maximum.
  const Case kCases[] = {
      {"last page", page_at(page_at(blank, 0, 1), 30, 441000), 44100, 10000},
      {"rate of the stream", page_at(blank, 30, 441000), 22050, 20000},
      {"unknown rate", page_at(blank, 30, 441000), 0, 10000},
      {"only at the first byte", page_at(blank, 0, 441000), 44100, 0},
      {"too near the end for a granule", page_at(page_at(blank, 10, 4410), 56, 441000), 44100, 100},
      {"granule beyond the clock", page_at(blank, 10, ~0ull), 44100, 0x7FFFFFFF},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(audio::ogg_length_ms(reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                                   static_cast<std::int32_t>(c.bytes.size()), c.rate),
              c.ms)
        << c.name;
}

TEST(SoundChannels, WavePlaysItsDataSampleForSampleAndEndsInSilence) {
  SoundRig rig;
  // A section and a half of sound: the rest of that section and every later one is silent.
  std::vector<std::int16_t> samples(12288 * 2);
  // Neighbouring samples differ by 37 until the value wraps, so sound that is shifted by a sample
  // or has its sides swapped cannot pass the comparison.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 37 % 20000 - 10000);
  // The file is 44 + 24576 * 2 = 49196 bytes long, which at 176400 bytes a second makes the length
  // checked at the end 278 ms, rounded down.
  rig.file("once.wav", make_wave(1, 2, 44100, 16, pcm16(samples)));
  const std::int32_t handle = play(rig, "once.wav", 0);
  rig.advance(4000);
  const auto& m = rig.mixed();
  // Four seconds are 176400 frames. The assertion stops the test here if the mix is shorter, since
  // the comparison below reads it without checking bounds.
  ASSERT_EQ(m.size(), 176400u * 2);
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), m.begin()));
  EXPECT_TRUE(all_zero(m, samples.size(), m.size()));
  // The buffer keeps cycling over silence until the channel is stopped.
  SoundChannel* c = rig.sound().channel_at(handle);
  ASSERT_NE(c->buffer, nullptr);
  std::uint32_t status = 0;
  c->buffer->get_status(status);
  EXPECT_EQ(status, platform::DSBSTATUS_PLAYING | platform::DSBSTATUS_LOOPING);
  // Length: the file's bytes over its byte rate.
  EXPECT_EQ(c->length_ms, static_cast<std::int32_t>((44 + samples.size() * 2) * 1000 / 176400));
}

TEST(SoundChannels, LoopingWaveStartsAgainAtItsDataChunk) {
  SoundRig rig;
  std::vector<std::int16_t> ramp(1000 * 2);
  // Even values go left and odd ones right, and each appears once per pass. Replaying the 44-byte
  // header at the restart would put 11 foreign frames in front of sample 2000, where 0 must come
  // again.
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(i);
  rig.file("loop.wav", make_wave(1, 2, 44100, 16, pcm16(ramp)));
  play(rig, "loop.wav", 1);
  rig.advance(1000);
  const auto& m = rig.mixed();
  for (std::size_t i = 0; i < m.size(); ++i) ASSERT_EQ(m[i], ramp[i % ramp.size()]) << i;
}

TEST(SoundChannels, OtherWaveFormatsPlaySilence) {
  SoundRig rig;
  // Format tag 2 is ADPCM, which is not decoded. Were its bytes copied as if they were PCM, the
  // run of 'z' would be heard as a constant level instead of silence.
  std::string adpcm = make_wave(2, 1, 22050, 16, std::string(4000, 'z'));
  rig.file("adpcm.wav", adpcm);
  const std::int32_t handle = play(rig, "adpcm.wav", 0);
  rig.advance(500);
  const SoundChannel* c = rig.sound().channel_at(handle);
  EXPECT_EQ(c->kind, audio::kWaveOther);
  // The channel still gets a buffer and counts as playing; the player sees no message about the
  // format.
  EXPECT_NE(c->buffer, nullptr);
  EXPECT_TRUE(all_zero(rig.mixed(), 0, rig.mixed().size()));
  EXPECT_TRUE(rig.box_texts().empty());
}

// Silence in a channel's buffer is the silence of its format: after a one-shot 8-bit WAVE
// ends, and all along a µ-law one (its buffer is 8-bit PCM that nothing is written into),
// the mix is 0, not -32768, and a 16-bit sound playing beside it is heard as it is.
TEST(SoundChannels, EightBitBuffersAreSilentAt0x80) {
  struct Case {
    const char* name;
    std::string file;
    std::size_t sounding;  // frames of the file's own sound at the start
  };
  // Unsigned 8-bit samples are centred on 0x80, so 0xC0 becomes (192 - 128) * 256 = 16384 and 0x40
  // becomes -16384. The stereo file needs 2000 bytes for the same 1000 frames.
  const Case kCases[] = {
      {"once8.wav", make_wave(1, 1, 44100, 8, std::string(1000, '\xC0')), 1000},
      {"stereo8.wav", make_wave(1, 2, 44100, 8, std::string(2000, '\x40')), 1000},
      {"ulaw.wav", make_wave(7, 1, 44100, 8, std::string(8000, '\x12')), 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SoundRig rig;
    rig.file(c.name, c.file);
    rig.file("beside.wav", constant_wave(44100, 1234));
    play(rig, c.name, 0);
    play(rig, "beside.wav", 0);
    rig.advance(1500);
    const auto& m = rig.mixed();
    ASSERT_EQ(m.size(), 2u * 66150);
    // The file's last byte is one of its samples and so tells which sign to expect.
    const std::int16_t own = c.sounding == 0 ? 0 : (c.file.back() == '\xC0' ? 16384 : -16384);
    // While both sound, the mix is their sum: 1234 + 16384 = 17618 for the first file. From frame
    // 1000 on the 16-bit sound must be alone at 1234, although the 8-bit buffer beside it keeps
    // running.
    for (std::size_t f = 0; f < 44100; ++f) {
      const std::int16_t expected = static_cast<std::int16_t>(1234 + (f < c.sounding ? own : 0));
      ASSERT_EQ(m[2 * f], expected) << f;
      ASSERT_EQ(m[2 * f + 1], expected) << f;
    }
    // Here the second sound has ended too, so nothing but the silence of the two buffers is left
    // to be mixed.
    EXPECT_TRUE(all_zero(m, 2 * 44100, m.size()));
  }
}

TEST(SoundChannels, MonoOggPlaysTheSameOnBothSides) {
  SoundRig rig;
  const std::string file = encode_ogg(sine_frames(1.0, 44100, 1, 330, 0.5), 1, 44100);
  rig.file("mono.ogg", file);
  play(rig, "mono.ogg", 0);
  rig.advance(3500);
  const std::vector<std::int16_t> expected = expected_mix(decode_ogg(file));
  const auto& m = rig.mixed();
  // Guards the comparison that follows, which would otherwise read past the end of a short mix.
  ASSERT_GT(m.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), m.begin()));
  for (std::size_t f = 0; f < m.size() / 2; ++f) ASSERT_EQ(m[2 * f], m[2 * f + 1]) << f;
  EXPECT_TRUE(all_zero(m, expected.size(), m.size()));
  EXPECT_EQ(rig.log(), "");
}

TEST(SoundChannels, LoopingOggRestartsSeamlesslyReadingItsHeadersAgain) {
  SoundRig rig;
  const std::string file = encode_ogg(sine_frames(1.0, 44100, 2, 440, 0.4), 2, 44100);
  rig.file("loop.ogg", file);
  const std::int32_t handle = play(rig, "loop.ogg", 1);
  // Three and a half passes of a one-second file: one header read at loading and one for each
  // restart at 1, 2 and 3 seconds make 4. Decoding ahead can add another, hence the lower bound
  // below.
  rig.advance(3500);
  const std::vector<std::int16_t> once = expected_mix(decode_ogg(file));
  ASSERT_EQ(once.size(), 44100u * 2);
  const auto& m = rig.mixed();
  for (std::size_t i = 0; i < m.size(); ++i) ASSERT_EQ(m[i], once[i % once.size()]) << i;
  // Read at loading, then once at every restart of the decoder, which runs ahead of the mix.
  EXPECT_GE(audio::ogg_header_reads(*rig.sound().channel_at(handle)), 4);
  EXPECT_EQ(rig.log(), "");
}

TEST(SoundChannels, GainTwoDoublesAndLimits) {
  SoundRig rig;
  const std::string file = encode_ogg(sine_frames(0.5, 44100, 2, 440, 0.75), 2, 44100);
  rig.file("loud.ogg", file);
  // With a gain of 2 the peaks of 0.75 reach 1.5 times full scale and must be held at the limits,
  // not wrap round to the other sign.
  play(rig, "loud.ogg", 0, 2);
  rig.advance(1000);
  const std::vector<std::int16_t> expected = expected_mix(decode_ogg(file), 2);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), rig.mixed().begin()));
  // Checks the test's own data: if the expected samples did not touch both limits, the comparison
  // above would say nothing about clipping.
  EXPECT_NE(std::find(expected.begin(), expected.end(), 32767), expected.end());
  EXPECT_NE(std::find(expected.begin(), expected.end(), -32768), expected.end());
}

TEST(SoundChannels, OggAtAnotherRatePlaysAtItsOwnSpeed) {
  SoundRig rig;
  const std::string file = encode_ogg(sine_frames(1.0, 22050, 2, 300, 0.4), 2, 22050);
  rig.file("slow.ogg", file);
  const std::int32_t handle = play(rig, "slow.ogg", 0);
  EXPECT_EQ(rig.sound().channel_at(handle)->length_ms, 1000);
  rig.advance(2000);
  // The expectation passes through the same rate converter class as the platform offers, which
  // turns 22050 frames into 44100.
  const std::vector<std::int16_t> expected = expected_mix(decode_ogg(file));
  // One second at 44100 Hz, not half a second.
  ASSERT_EQ(expected.size(), 44100u * 2);
  const auto& m = rig.mixed();
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), m.begin()));
  EXPECT_TRUE(all_zero(m, expected.size(), m.size()));
}

TEST(SoundChannels, DataThatIsNoOggIsTracedAndLeftWithoutSound) {
  SoundRig rig;
  // WAVE bytes under an .ogg name: the Ogg reader gets them and finds no page. The handle is valid
  // all the same, but its channel holds no data.
  rig.file("fake.ogg", constant_wave(1000, 100));
  const std::int32_t handle = rig.integer(1283, {std::string("fake.ogg"), 1});
  EXPECT_EQ(rig.sound().channel_at(handle)->data, nullptr);
  EXPECT_EQ(rig.integer(1295, {handle}), -1);
  const std::string log = rig.log();
  // Each search starts where the last message was found, so the messages must appear in this
  // order; others may stand between them.
  std::size_t at = 0;
  for (const char* text : {"Sndskip\nerror1\n", "Sndskip\nerror2\n", "Sndskip\nerror3\n", "Sndskip\nerror4\n",
                           "Sndskip\nerror6\n"}) {
    at = log.find(text, at);
    ASSERT_NE(at, std::string::npos) << text << " in\n" << log;
  }
  // Playing a channel without data does nothing and makes no buffer.
  rig.call(1284, {handle, 0, 0, 0, 0});
  EXPECT_EQ(rig.sound().channel_at(handle)->buffer, nullptr);
}

TEST(SoundChannels, AGapBetweenPagesIsTracedAndDecodingGoesOn) {
  SoundRig rig;
  // Three seconds give enough pages for one to begin in the second half of the file. The 300 bytes
  // go in front of that page, so each page stays whole and what is tested is finding the next one.
  std::string file = encode_ogg(sine_frames(3.0, 44100, 2, 440, 0.3), 2, 44100);
  // Garbage before a page in the middle of the file.
  const std::size_t page = file.find("OggS", file.size() / 2);
  ASSERT_NE(page, std::string::npos);
  file.insert(page, std::string(300, 'G'));
  rig.file("gap.ogg", file);
  play(rig, "gap.ogg", 0);
  rig.advance(4000);
  const std::string log = rig.log();
  // The gap is met while streaming and traced under Sndcopy; Sndskip, which traces data that is no
  // Ogg at loading, must stay out of the log.
  EXPECT_NE(log.find("Sndcopy\nerror8\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Sndskip"), std::string::npos) << log;
  // Sound goes on after the gap: the last half second of the file is there.
  const auto& m = rig.mixed();
  // Frames 110250 to 132300 are the time from 2.5 to 3 seconds.
  EXPECT_FALSE(all_zero(m, 2 * 110250, 2 * 132300));
}

TEST(SoundChannels, StopReturnsAtOnceAndFreesTheBuffer) {
  SoundRig rig;
  rig.file("tone.wav", constant_wave(44100, 3000));
  const std::int32_t handle = play(rig, "tone.wav", 1);
  rig.advance(250);
  // Taken right before the stop, so that waiting of any length on the platform's clock would show
  // as a difference.
  const std::uint64_t before = rig.platform.clock().elapsed_ns();
  rig.call(1285, {handle});
  // The streaming thread wakes from its poll at once: no time passes.
  EXPECT_EQ(rig.platform.clock().elapsed_ns(), before);
  // Stopping joins the thread and drops the buffer but keeps the file's data, so the channel can
  // be played again without loading.
  SoundChannel* c = rig.sound().channel_at(handle);
  EXPECT_EQ(c->buffer, nullptr);
  EXPECT_FALSE(c->thread.joinable());
  EXPECT_NE(c->data, nullptr);
  rig.advance(100);
  // 250 ms are 11025 frames: this is the last sample before the stop, and silence must begin with
  // the very next one.
  EXPECT_EQ(rig.mixed()[2 * 11025 - 1], 3000);
  EXPECT_TRUE(all_zero(rig.mixed(), 2 * 11025, rig.mixed().size()));
}

TEST(SoundChannels, PlayingAPlayingChannelStopsItFirst) {
  SoundRig rig;
  rig.file("tone.wav", constant_wave(44100, 3000));
  const std::int32_t handle = play(rig, "tone.wav", 1);
  rig.advance(300);
  rig.call(1284, {handle, 0, 0, 0, 1});
  rig.advance(100);
  SoundChannel* c = rig.sound().channel_at(handle);
  // The start time belongs to the second play, 100 ms ago, not to the first one 400 ms ago.
  EXPECT_EQ(c->start_ms, rig.runtime.diagnostics.clock_ms() - 100);
  // Sounds are added in the mix, so a first buffer left running would make this 6000.
  EXPECT_EQ(rig.mixed().back(), 3000);
  // Deleting works on a channel that is still playing; no stop is needed before it.
  rig.call(1286, {handle});
  EXPECT_EQ(rig.sound().channel_at(handle), nullptr);
}

TEST(SoundChannels, ModeTwoOnlySetsVolumeAndPan) {
  SoundRig rig;
  rig.file("tone.wav", constant_wave(4410, 10000));
  const std::int32_t handle = play(rig, "tone.wav", 1);
  rig.advance(100);
  // A volume of -2000 is -20 dB, a factor of 10 in amplitude, and 10000 is the far right.
  rig.call(1284, {handle, 0, -2000, 10000, 2});
  rig.advance(100);
  const auto& m = rig.mixed();
  // Frame 4409 is the last of the first 100 ms; the new volume and pan hold from the next frame
  // on.
  EXPECT_EQ(m[2 * 4409], 10000);
  EXPECT_EQ(m[2 * 4410], 0);         // panned right: the left side is silent
  EXPECT_EQ(m[2 * 4410 + 1], 1000);  // −20 dB
}

TEST(SoundChannels, LostBufferIsWaitedForRestoredAndMadeAgain) {
  SoundRig rig;
  rig.file("tone.wav", constant_wave(4410, 10000));
  play(rig, "tone.wav", 1, 1, -2000);
  rig.advance(500);
  // The output is away from 0.5 to 3 seconds, frames 22050 to 132300, and the channel must be
  // silent for exactly that long at least.
  rig.platform.sound().set_output_taken(true);
  rig.advance(2500);
  rig.platform.sound().set_output_taken(false);
  // The second after the return is left unchecked, because the channel notices it at a moment of
  // its own; from second 4 to 6 the sound must be there without a break.
  rig.advance(3000);
  const auto& m = rig.mixed();
  EXPECT_EQ(m[2 * 22049], 1000);
  EXPECT_TRUE(all_zero(m, 2 * 22050, 2 * 132300));
  // Made again within a second of the output's return, at the volume it had.
  for (std::size_t f = 4 * 44100; f < 6 * 44100; ++f) ASSERT_EQ(m[2 * f], 1000) << f;
}

TEST(SoundChannels, ShutdownJoinsEveryThreadAndClosesTheDevice) {
  SoundRig rig;
  rig.file("tone.wav", constant_wave(4410, 10));
  // Each play makes a channel of its own, and the lowest free handle is taken, so these are 0 to
  // 3.
  for (int i = 0; i < 4; ++i) play(rig, "tone.wav", 1);
  rig.call(1282, {std::string("tone.wav"), 0, 0, 0, 1});
  rig.advance(300);
  EXPECT_EQ(rig.runtime.state.sound_state, 1);
  // Channels go first, while the device their buffers came from is still open; the shutdown then
  // closes it and returns the state to 0.
  rig.sound().release_channels();
  rig.sound().sound_shutdown();
  EXPECT_EQ(rig.runtime.state.sound_state, 0);
  EXPECT_EQ(rig.sound().bgm(), nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.sound().channel_at(i), nullptr);
  EXPECT_EQ(rig.platform.sound().open_devices(), 0);
}

}  // namespace
}  // namespace kobu::testing
