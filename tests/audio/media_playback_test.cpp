// MIDI files, disc tracks and mixer lines as scripts reach them through the sound bank,
// played on the headless platform's virtual clock into its recorded mix.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/message_pump.h"
#include "platform/sound/disc_tracks.h"
#include "platform/messages.h"
#include "platform/sound/midi_file.h"
#include "tests/audio/sound_rig.h"
#include "tests/support/sound_files.h"

namespace kobu::testing {
namespace {

namespace fs = std::filesystem;

const char* const kDinkSounds = "/usr/share/games/dink/dink/Sound/";
const char* const kAlsaSounds = "/usr/share/sounds/alsa/";
const char* const kBlupiMusic = "/usr/share/planetblupi/music/";
const char* const kSoundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

bool have(const std::string& path) { return fs::exists(path); }

// Binary mode keeps the bytes as they are. A file that does not open gives an empty string, not an
// error.
std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A sound rig whose main window hands MCI notifications to the runtime, as the program's
// window procedure does.
struct MediaRig : SoundRig {
  MediaRig() {
    platform.windows().register_class({"MediaShell", [this](const platform::Message& m) -> std::intptr_t {
                                         if (m.message == platform::MM_MCINOTIFY) {
                                           runtime.media.mci_notify(static_cast<std::uint32_t>(m.wparam),
                                                                    static_cast<platform::MciDeviceId>(m.lparam));
                                           return 0;
                                         }
                                         return platform.windows().default_window_procedure(m);
                                       }, 0});
    platform::WindowParams params;
    params.class_name = "MediaShell";
    runtime.state.main_window = platform.windows().create_window(params);
    platform.mci()->set_soundfonts({kSoundfont});
  }
  // Game time passes as the main loop would let it: 10 ms at a time, messages read between.
  void run(std::uint32_t ms) {
    for (std::uint32_t t = 0; t < ms; t += 10) {
      advance(10);
      base::pump_messages(platform.windows());
    }
  }
  void disc(const std::string& relative, const std::string& bytes) { dir.write("disc/" + relative, bytes); }
  void use_disc() { runtime.resources.set_media_root(platform.files().engine_path(dir / "disc").value() + "\\"); }
  // Frames of the mix from `from` to `to` (in frames) that are not silent.
  std::size_t sounding(std::size_t from, std::size_t to) {
    std::size_t n = 0;
    for (std::size_t f = from; f < std::min(to, mixed_frames()); ++f) n += (mixed()[2 * f] != 0 || mixed()[2 * f + 1] != 0);
    return n;
  }
  std::size_t last_sounding() {
    for (std::size_t f = mixed_frames(); f > 0; --f)
      if (mixed()[2 * f - 2] != 0 || mixed()[2 * f - 1] != 0) return f;
    return 0;
  }
};

// The mix runs at 44100 frames a second, so 0.5 s is 22050 frames. The argument must not be
// negative, since the result is unsigned.
std::size_t frames_of(double seconds) { return static_cast<std::size_t>(seconds * 44100); }

// Seconds of a sound file, as libsndfile reads it.
double seconds_of(const std::string& path) {
  // libsndfile expects the format field to be zero when it opens a file for reading, hence the
  // cleared structure.
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return 0;
  sf_close(f);
  return static_cast<double>(info.frames) / info.samplerate;
}

// A real file in another of libsndfile's formats.
void transcode(const std::string& from, const std::string& to, int format) {
  SF_INFO in_info{};
  SNDFILE* in = sf_open(from.c_str(), SFM_READ, &in_info);
  // A failed ASSERT leaves only this helper; the calling test is marked as failed but carries on.
  ASSERT_NE(in, nullptr) << from;
  SF_INFO out_info{};
  out_info.samplerate = in_info.samplerate;
  out_info.channels = in_info.channels;
  out_info.format = format;
  SNDFILE* out = sf_open(to.c_str(), SFM_WRITE, &out_info);
  ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
  // Room for 4096 frames, not samples: a stereo file needs 8192 floats. The sf_readf and sf_writef
  // calls count in frames too.
  std::vector<float> block(4096 * static_cast<std::size_t>(in_info.channels));
  sf_count_t n;
  while ((n = sf_readf_float(in, block.data(), 4096)) > 0) sf_writef_float(out, block.data(), n);
  // Closing completes the encoded file, so it has to happen before a test plays it.
  sf_close(out);
  sf_close(in);
}

// Five tracks from the alsa-utils voices: WAVE, FLAC and Ogg Vorbis, some in "cd".
const char* const kVoices[] = {"Front_Left", "Front_Right", "Front_Center", "Rear_Left", "Rear_Right"};

// Track n carries the voice kVoices[n - 1]. The names differ in letter case, zero padding and
// folder, so finding all five also tests the lookup of track files.
void make_disc(MediaRig& rig) {
  rig.dir.write("disc/cd/.keep", "");
  rig.disc("track01.wav", bytes_of(std::string(kAlsaSounds) + kVoices[0] + ".wav"));
  transcode(std::string(kAlsaSounds) + kVoices[1] + ".wav", rig.dir / "disc/Track02.FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
  rig.disc("cd/track3.wav", bytes_of(std::string(kAlsaSounds) + kVoices[2] + ".wav"));
  transcode(std::string(kAlsaSounds) + kVoices[3] + ".wav", rig.dir / "disc/cd/track04.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS);
  rig.disc("track05.wav", bytes_of(std::string(kAlsaSounds) + kVoices[4] + ".wav"));
  rig.use_disc();
}

// GTEST_SKIP returns from the function it stands in, so this belongs in the test body itself and
// not in a helper.
#define REQUIRE_FILE(path) \
  if (!have(path)) GTEST_SKIP() << (path) << " is missing: ./dev setup installs it"

// The soundfont and a real MIDI file, given to the game as `name`.mid; the test skips when
// either is missing.
#define GIVE_MIDI(rig, folder, name)                        \
  REQUIRE_FILE(kSoundfont);                                 \
  const std::string path = std::string(folder) + name + ".mid"; \
  REQUIRE_FILE(path);                                       \
  (rig).file(std::string(name) + ".mid", bytes_of(path))

TEST(MixerVolume, LinesAndCodes) {
  MediaRig rig;
  struct Case {
    std::int32_t line, value, result;
  };
  const Case cases[] = {
      {2, -1, -1}, {2, -2, -1}, {2, 300, 300}, {2, -5, 300}, {0, 65535, 65535}, {1, 70000, 65535},
      {3, 0, 0},   {3, -1, -1}, {4, 0, -2},    {-1, 0, -2},  {3, 12, 12},
  };
  for (const Case& c : cases) EXPECT_EQ(rig.integer(1293, {c.line, c.value}), c.result) << c.line << " " << c.value;
}

TEST(CdAudio, TheLastTrackPlaysToTheEndAndAgain) {
  REQUIRE_FILE(std::string(kAlsaSounds) + "Rear_Right.wav");
  MediaRig rig;
  make_disc(rig);
  rig.call(1289, {5, 1});
  auto& media = rig.runtime.media;
  EXPECT_NE(media.cd_device(), 0u);
  EXPECT_EQ(media.cd_track_count(), 5);
  EXPECT_EQ(media.cd_track(), 5);
  EXPECT_EQ(media.cd_loop_track(), 5);
  const double length = seconds_of(std::string(kAlsaSounds) + "Rear_Right.wav");
  rig.run(static_cast<std::uint32_t>(length * 1000 * 2) + 500);
  EXPECT_NE(media.cd_device(), 0u);
  const std::size_t one = frames_of(length);
  // The voice sounds in the first play and again in the second, which starts within 10 ms
  // of the end (the notification waits for the next message read).
  EXPECT_GT(rig.sounding(0, one), one / 4);
  EXPECT_GT(rig.sounding(one + frames_of(0.02), 2 * one), one / 4);
  rig.call(1290);
  EXPECT_EQ(media.cd_device(), 0u);
  // Silent once the stop's fade of 441 frames is over.
  const std::size_t stopped = rig.mixed_frames();
  rig.run(200);
  EXPECT_EQ(rig.sounding(stopped + 441, rig.mixed_frames()), 0u);
}

// A stop fades the track out over 441 frames (10 ms) instead of cutting it off with a
// click: frame i after the stop is the sound times (441 - i) / 441, then silence. A track of
// 16384 throughout plays as 16384 up to the stop.
TEST(CdAudio, AStopFadesOutOverTenMilliseconds) {
  MediaRig rig;
  rig.disc("track01.wav", make_wave(1, 1, 44100, 16, pcm16(std::vector<std::int16_t>(44100 * 2, 16384))));
  rig.use_disc();
  rig.call(1289, {1, 0});
  rig.run(500);
  const std::size_t stop = rig.mixed_frames();
  ASSERT_EQ(stop, 22050u);
  rig.call(1290);
  EXPECT_EQ(rig.runtime.media.cd_device(), 0u);
  rig.run(100);
  const auto& m = rig.mixed();
  ASSERT_EQ(rig.mixed_frames(), stop + 4410);
  for (std::size_t f = 0; f < stop; ++f) ASSERT_EQ(m[2 * f], 16384) << f;
  constexpr std::int32_t kFade = 441;
  for (std::int32_t i = 0; i < kFade; ++i) {
    const auto expected = static_cast<std::int16_t>(16384 * (kFade - i) / kFade);
    ASSERT_EQ(m[2 * (stop + i)], expected) << i;
    ASSERT_EQ(m[2 * (stop + i) + 1], expected) << i;
  }
  EXPECT_EQ(rig.sounding(stop + kFade, rig.mixed_frames()), 0u);
  // The faded player is gone afterwards: the output rests.
  EXPECT_TRUE(rig.platform.sound().mixer().idle());
}

TEST(CdAudio, ATrackInTheMiddleStopsAtTheNextOne) {
  REQUIRE_FILE(std::string(kAlsaSounds) + "Front_Center.wav");
  MediaRig rig;
  make_disc(rig);
  rig.call(1289, {3, 0});
  EXPECT_EQ(rig.runtime.media.cd_loop_track(), -1);
  const double length = seconds_of(std::string(kAlsaSounds) + "Front_Center.wav");
  rig.run(static_cast<std::uint32_t>(length * 1000) + 1500);
  // The end of a track that does not repeat closes the device.
  EXPECT_EQ(rig.runtime.media.cd_device(), 0u);
  const std::size_t last = rig.last_sounding();
  // Running on into track 4 would break the upper bound, since the run goes 1.5 s past the end.
  // The lower bound fails if more than the last half second is missing.
  EXPECT_LE(last, frames_of(length));
  EXPECT_GT(last, frames_of(length) - frames_of(0.5));
}

TEST(CdAudio, EveryFormatOfTheDiscPlays) {
  REQUIRE_FILE(std::string(kAlsaSounds) + "Front_Left.wav");
  MediaRig rig;
  make_disc(rig);
  for (std::int32_t track = 1; track <= 5; ++track) {
    // All five plays go into one mix, so each count starts where the mix stood before its own
    // play; otherwise an earlier track could hide a silent one.
    const std::size_t start = rig.mixed_frames();
    rig.call(1289, {track, 0});
    const double length = seconds_of(std::string(kAlsaSounds) + kVoices[track - 1] + ".wav");
    rig.run(static_cast<std::uint32_t>(length * 1000) + 300);
    EXPECT_EQ(rig.runtime.media.cd_device(), 0u) << track;
    EXPECT_GT(rig.sounding(start, rig.mixed_frames()), frames_of(length) / 4) << track;
  }
}

TEST(CdAudio, AnMp3TrackPlays) {
  REQUIRE_FILE(std::string(kAlsaSounds) + "Side_Left.wav");
  MediaRig rig;
  // This disc holds a single track, with an upper-case name in a folder called Music, unlike the
  // layout of make_disc.
  rig.dir.write("disc/Music/.keep", "");
  transcode(std::string(kAlsaSounds) + "Side_Left.wav", rig.dir / "disc/Music/TRACK01.MP3",
            SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
  rig.use_disc();
  rig.call(1289, {1, 0});
  EXPECT_NE(rig.runtime.media.cd_device(), 0u);
  const double length = seconds_of(std::string(kAlsaSounds) + "Side_Left.wav");
  rig.run(static_cast<std::uint32_t>(length * 1000) + 500);
  EXPECT_EQ(rig.runtime.media.cd_device(), 0u);
  EXPECT_GT(rig.sounding(0, rig.mixed_frames()), frames_of(length) / 4);
}

TEST(CdAudio, APlayWhileATrackPlaysStopsItFirst) {
  REQUIRE_FILE(std::string(kAlsaSounds) + "Front_Left.wav");
  MediaRig rig;
  make_disc(rig);
  rig.call(1289, {1, 1});
  const platform::MciDeviceId first = rig.runtime.media.cd_device();
  rig.run(100);
  rig.call(1289, {2, 1});
  EXPECT_NE(rig.runtime.media.cd_device(), first);
  // A changed id alone would also fit an old device left open; the refused stop shows that it is
  // gone.
  EXPECT_FALSE(rig.platform.mci()->stop(first));  // closed, not lost
  EXPECT_EQ(rig.runtime.media.cd_track(), 2);
}

TEST(CdAudio, NoDiscOrNoTracksIsSilent) {
  MediaRig rig;
  rig.call(1289, {1, 0});
  // Here no media root has been set by the test. The second half sets one whose folder has a file
  // but no track, and the result must be the same.
  EXPECT_EQ(rig.runtime.media.cd_device(), 0u);
  rig.dir.write("disc/readme.txt", "no tracks");
  rig.use_disc();
  rig.call(1289, {1, 0});
  EXPECT_EQ(rig.runtime.media.cd_device(), 0u);
}

TEST(CdAudio, TheCdLineScalesTheTracks) {
  REQUIRE_FILE(std::string(kAlsaSounds) + "Front_Left.wav");
  MediaRig rig;
  make_disc(rig);
  // The line is muted before the play, so even the first frames have to be silent.
  EXPECT_EQ(rig.integer(1293, {3, -1}), -1);
  rig.call(1289, {1, 0});
  rig.run(500);
  EXPECT_EQ(rig.sounding(0, rig.mixed_frames()), 0u);
  // The track runs on while muted, so raising the line lets its later part be heard without a
  // second play command.
  EXPECT_EQ(rig.integer(1293, {3, 65535}), 65535);
  const std::size_t from = rig.mixed_frames();
  rig.run(500);
  EXPECT_GT(rig.sounding(from, rig.mixed_frames()), 0u);
}

// The length a MIDI file plays for, from its own events and tempi.
double midi_seconds(const std::string& path) {
  const std::string bytes = bytes_of(path);
  const auto info = platform::parse_midi_file({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  EXPECT_TRUE(info) << path;
  // Ticks are turned into microseconds through the file's tempo changes, then into seconds. A file
  // that does not parse fails the test and counts as 0 seconds.
  return info ? static_cast<double>(platform::midi_us_at_tick(*info, info->last_tick)) / 1e6 : 0;
}

TEST(Midi, RealFilesPlayForTheirLengthAndThenTheDeviceCloses) {
  REQUIRE_FILE(kSoundfont);
  // Format 0 and format 1 files of freedink-data.
  for (const char* name : {"dance", "12"}) {
    const std::string path = std::string(kDinkSounds) + name + ".mid";
    if (!have(path)) GTEST_SKIP() << path << " is missing: ./dev setup installs it";
    // A new rig for each file starts an empty mix, so the positions measured below count from the
    // start of that tune.
    MediaRig rig;
    rig.file(std::string(name) + ".mid", bytes_of(path));
    rig.call(1280, {std::string(name), 0});
    EXPECT_NE(rig.runtime.media.midi_device(), 0u) << name;
    EXPECT_EQ(rig.runtime.media.midi_request(), 1);
    const double length = midi_seconds(path);
    rig.run(static_cast<std::uint32_t>(length * 1000) + 1000);
    EXPECT_EQ(rig.runtime.media.midi_device(), 0u) << name;
    // The request is kept: the switch turned off and on again plays it anew.
    EXPECT_EQ(rig.runtime.media.midi_request(), 1);
    const std::size_t last = rig.last_sounding();
    // Sound must reach into the last second of the tune and may outlast its computed length by 0.1
    // s at most.
    EXPECT_GT(last, frames_of(length - 1.0)) << name;
    EXPECT_LE(last, frames_of(length + 0.1)) << name;
    EXPECT_GT(rig.sounding(0, last), last / 2) << name;
  }
}

TEST(Midi, LoopOneStartsAgainAtTheEnd) {
  MediaRig rig;
  // The macro also declares path in the test's scope, which the length calculation below uses.
  GIVE_MIDI(rig, kDinkSounds, "dance");
  rig.call(1280, {std::string("dance"), 1});
  const platform::MciDeviceId device = rig.runtime.media.midi_device();
  const double length = midi_seconds(path);
  rig.run(static_cast<std::uint32_t>(length * 1000) + 3000);
  // The repeat reuses the open device; a close and reopen would be expected to show as another id.
  EXPECT_EQ(rig.runtime.media.midi_device(), device);
  const std::size_t end = frames_of(length + 0.05);
  // The run lasts 3 s past the end, and the count begins 0.55 s after it. About 2.45 s remain, of
  // which more than 1 s must sound.
  EXPECT_GT(rig.sounding(end + frames_of(0.5), rig.mixed_frames()), frames_of(1.0));
  rig.call(1281);
  EXPECT_EQ(rig.runtime.media.midi_device(), 0u);
  // An explicit stop clears the request, whereas a tune that ends by itself leaves it at 1.
  EXPECT_EQ(rig.runtime.media.midi_request(), 0);
}

// The demo's hill.mid (19.2 s; its first bar, a chord under a melody note, holds from tick
// 0 to 2.4 s) with loop 1: each repeat begins when the file ends and starts again 16 ms in.
// The first bar's notes, begun before that, sound in every repeat as they do at the start:
// from 2.0 s into the bar (past the reverberation of the repeat before) to just before the
// second bar (2.384 s after the restart), no frame is silent. The repeats come at 19200 ms
// and then every 19190 ms (19200 - 16, and the notification waits for the next read of
// messages, 10 ms at a time).
TEST(Midi, ALoopingFileRepeatsWithItsFirstNotes) {
  REQUIRE_FILE(kSoundfont);
  const std::string hill = std::string(KOBU_DEMO_GAME) + "/hill.mid";
  REQUIRE_FILE(hill);
  MediaRig rig;
  rig.file("hill.mid", bytes_of(hill));
  std::vector<std::size_t> repeats;  // the frames at which each repeat starts
  rig.platform.windows().register_class({"LoopShell", [&](const platform::Message& m) -> std::intptr_t {
                                           if (m.message == platform::MM_MCINOTIFY) {
                                             repeats.push_back(rig.mixed_frames());
                                             rig.runtime.media.mci_notify(static_cast<std::uint32_t>(m.wparam),
                                                                          static_cast<platform::MciDeviceId>(m.lparam));
                                             return 0;
                                           }
                                           return rig.platform.windows().default_window_procedure(m);
                                         }, 0});
  platform::WindowParams params;
  params.class_name = "LoopShell";
  rig.runtime.state.main_window = rig.platform.windows().create_window(params);
  rig.call(1280, {std::string("hill"), 1});
  rig.run(60000);
  ASSERT_EQ(repeats.size(), 3u);
  std::vector<std::int64_t> at_ms;
  std::vector<std::size_t> silent;  // frames of the first bar's end that are silent
  auto silent_frames = [&](std::size_t from, std::size_t to) { return (to - from) - rig.sounding(from, to); };
  silent.push_back(silent_frames(frames_of(2.0), frames_of(2.384)));
  for (std::size_t r : repeats) {
    at_ms.push_back(static_cast<std::int64_t>(r * 1000 / 44100));
    silent.push_back(silent_frames(r + frames_of(2.0), r + frames_of(2.384)));
  }
  EXPECT_EQ(at_ms, (std::vector<std::int64_t>{19200, 38390, 57580}));
  EXPECT_EQ(silent, (std::vector<std::size_t>{0, 0, 0, 0}));
}

TEST(Midi, ARequestWhileTheSwitchIsOffStartsWhenItIsTurnedOn) {
  MediaRig rig;
  GIVE_MIDI(rig, kDinkSounds, "dance");
  EXPECT_EQ(rig.integer(1287, {0}), 0);
  rig.call(1280, {std::string("dance"), 0});
  EXPECT_EQ(rig.runtime.media.midi_device(), 0u);
  // The request is remembered although no device opens, which is what lets the switch start the
  // tune later without another play command.
  EXPECT_EQ(rig.runtime.media.midi_request(), 1);
  rig.run(500);
  EXPECT_EQ(rig.sounding(0, rig.mixed_frames()), 0u);
  EXPECT_EQ(rig.integer(1287, {1}), 1);
  EXPECT_NE(rig.runtime.media.midi_device(), 0u);
  const std::size_t from = rig.mixed_frames();
  rig.run(2000);
  EXPECT_GT(rig.sounding(from, rig.mixed_frames()), 0u);
  EXPECT_EQ(rig.integer(1287, {0}), 0);
  EXPECT_EQ(rig.runtime.media.midi_device(), 0u);
  // 7 does not turn the switch on; the answer stays 0.
  EXPECT_EQ(rig.integer(1287, {7}), 0);
}

TEST(Midi, AFileThatDoesNotOpenTurnsTheSwitchOff) {
  REQUIRE_FILE(kSoundfont);
  MediaRig rig;
  // The file is found and begins like a MIDI file, so the failure comes from opening it, not from
  // looking it up.
  rig.file("broken.mid", "MThd but not really a MIDI file");
  rig.call(1280, {std::string("broken"), 0});
  EXPECT_EQ(rig.runtime.settings.midi_switch, 0);
  EXPECT_EQ(rig.runtime.media.midi_device(), 0u);
  EXPECT_EQ(rig.runtime.media.midi_request(), 1);
  // A name that finds no file at all changes nothing.
  MediaRig other;
  other.call(1280, {std::string("absent"), 0});
  EXPECT_EQ(other.runtime.settings.midi_switch, 1);
  EXPECT_EQ(other.runtime.media.midi_request(), 0);
}

TEST(Midi, NoSoundfontTurnsTheSwitchOff) {
  const std::string path = std::string(kDinkSounds) + "dance.mid";
  REQUIRE_FILE(path);
  MediaRig rig;
  // Replaces the soundfont set by the rig with a path that does not exist. The real soundfont is
  // therefore not required for this test, only the MIDI file.
  rig.platform.mci()->set_soundfonts({rig.dir / "none.sf2"});
  rig.file("dance.mid", bytes_of(path));
  rig.call(1280, {std::string("dance"), 0});
  EXPECT_EQ(rig.runtime.settings.midi_switch, 0);
}

TEST(Midi, TheFileIsFoundUnderTheDisc) {
  REQUIRE_FILE(kSoundfont);
  const std::string path = std::string(kDinkSounds) + "dance.mid";
  REQUIRE_FILE(path);
  MediaRig rig;
  // The tune is written only under the disc folder, so the name can be resolved only through the
  // media root, as the path checked at the end confirms.
  rig.disc("bgm/dance.mid", bytes_of(path));
  rig.use_disc();
  rig.call(1280, {std::string("bgm\\dance"), 0});
  EXPECT_NE(rig.runtime.media.midi_device(), 0u);
  EXPECT_EQ(rig.runtime.media.midi_path(), rig.runtime.resources.media_root() + "bgm\\dance.mid");
}

TEST(Midi, TheSynthesizerLineMutesAndSoundsAgain) {
  MediaRig rig;
  GIVE_MIDI(rig, kBlupiMusic, "music001");
  // The tune repeats, so silence in the muted stretch cannot come from its having ended.
  rig.call(1280, {std::string("music001"), 1});
  rig.run(3000);
  EXPECT_GT(rig.sounding(0, rig.mixed_frames()), frames_of(1.0));
  EXPECT_EQ(rig.integer(1293, {2, -1}), -1);
  std::size_t from = rig.mixed_frames();
  rig.run(1000);
  EXPECT_EQ(rig.sounding(from, rig.mixed_frames()), 0u);
  // -2 reads the line without changing it, so the mute set before is still reported as -1.
  EXPECT_EQ(rig.integer(1293, {2, -2}), -1);
  EXPECT_EQ(rig.integer(1293, {2, 300}), 300);
  from = rig.mixed_frames();
  rig.run(1000);
  EXPECT_GT(rig.sounding(from, rig.mixed_frames()), 0u);
  // 300 of 65535 is quiet: no sample reaches 1/100 of full scale.
  const auto loudest = std::max_element(rig.mixed().begin() + static_cast<std::ptrdiff_t>(2 * from), rig.mixed().end(),
                                        [](std::int16_t a, std::int16_t b) { return std::abs(a) < std::abs(b); });
  // A hundredth of 32768 is 327.68, hence 328. Scaled linearly, 300 of 65535 would leave a
  // full-scale sample at about 150.
  EXPECT_LT(std::abs(*loudest), 328);
}

}  // namespace
}  // namespace kobu::testing
