// Opening the device and its messages, with failures put where the machine has none.
#include <gtest/gtest.h>

#include <thread>

#include "audio/sound_system.h"
#include "base/diagnostics.h"
#include "data/resources.h"
#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "tests/audio/sound_rig.h"
#include "tests/support/sound_files.h"

namespace kobu::testing {
namespace {

using namespace platform;

// The answer for each step of opening the device and making buffers; DS_OK lets the step through
// to the real object. The test cases fill the fields by position, so their order must stay as it
// is.
struct Failures {
  SoundResult device = DS_OK, level = DS_OK, primary = DS_OK, format = DS_OK, secondary = DS_OK;
};

// The primary buffer of the real device, with a format that can be refused.
class ScriptedPrimary final : public SoundBuffer {
 public:
  // Keeps a reference to the failures, not a copy: they must outlive the buffer, and a change to
  // them takes effect on buffers already made.
  ScriptedPrimary(std::unique_ptr<SoundBuffer> real, const Failures& f) : real_(std::move(real)), f_(f) {}
  // A scripted refusal answers before the real buffer is touched, so its format stays as it was.
  SoundResult set_format(const WaveFormat& w) override { return f_.format != DS_OK ? f_.format : real_->set_format(w); }
  SoundResult get_format(WaveFormat& w) override { return real_->get_format(w); }
  SoundResult lock(std::uint32_t o, std::uint32_t b, LockedRegion& r, std::uint32_t fl) override { return real_->lock(o, b, r, fl); }
  SoundResult unlock(const LockedRegion& r) override { return real_->unlock(r); }
  SoundResult get_current_position(std::uint32_t* p, std::uint32_t* w) override { return real_->get_current_position(p, w); }
  SoundResult set_current_position(std::uint32_t p) override { return real_->set_current_position(p); }
  SoundResult play(std::uint32_t p, std::uint32_t fl) override { return real_->play(p, fl); }
  SoundResult stop() override { return real_->stop(); }
  SoundResult get_status(std::uint32_t& s) override { return real_->get_status(s); }
  SoundResult set_volume(std::int32_t v) override { return real_->set_volume(v); }
  SoundResult get_volume(std::int32_t& v) override { return real_->get_volume(v); }
  SoundResult set_pan(std::int32_t p) override { return real_->set_pan(p); }
  SoundResult get_pan(std::int32_t& p) override { return real_->get_pan(p); }
  SoundResult restore() override { return real_->restore(); }

 private:
  std::unique_ptr<SoundBuffer> real_;
  const Failures& f_;
};

// Stands between the sound system and the headless device to refuse the cooperative level or a
// buffer on demand.
class ScriptedDevice final : public SoundDevice {
 public:
  ScriptedDevice(std::unique_ptr<SoundDevice> real, const Failures& f) : real_(std::move(real)), f_(f) {}
  SoundResult set_cooperative_level(WindowHandle w, std::uint32_t level) override {
    return f_.level != DS_OK ? f_.level : real_->set_cooperative_level(w, level);
  }
  SoundResult create_buffer(const BufferDescription& d, std::unique_ptr<SoundBuffer>& b) override {
    // The description's flag decides which of the two failures applies, so the primary buffer can
    // succeed while streaming buffers fail.
    const bool primary = (d.flags & DSBCAPS_PRIMARYBUFFER) != 0;
    const SoundResult fail = primary ? f_.primary : f_.secondary;
    if (fail != DS_OK) return fail;
    const SoundResult r = real_->create_buffer(d, b);
    // Only a primary buffer is wrapped, since set_format is the one call scripted on a buffer; a
    // secondary one is handed out as the real device made it.
    if (r == DS_OK && primary) b = std::make_unique<ScriptedPrimary>(std::move(b), f_);
    return r;
  }

 private:
  std::unique_ptr<SoundDevice> real_;
  const Failures& f_;
};

// Entry point of the chain: the device it makes is a ScriptedDevice, which in turn makes the
// ScriptedPrimary, all reading the same Failures. Timers and mix sources go straight to the real
// sound.
class ScriptedSound final : public Sound {
 public:
  ScriptedSound(Sound& real, const Failures& f) : real_(real), f_(f) {}
  SoundResult create_device(std::unique_ptr<SoundDevice>& device) override {
    if (f_.device != DS_OK) return f_.device;
    // The real device is received separately, so the caller's pointer stays untouched if creation
    // fails.
    std::unique_ptr<SoundDevice> made;
    const SoundResult r = real_.create_device(made);
    if (r == DS_OK) device = std::make_unique<ScriptedDevice>(std::move(made), f_);
    return r;
  }
  std::unique_ptr<PollTimer> create_poll_timer() override { return real_.create_poll_timer(); }
  void add_source(MixSource& s) override { real_.add_source(s); }
  void remove_source(MixSource& s) override { real_.remove_source(s); }

 private:
  Sound& real_;
  const Failures& f_;
};

// Members are built in the order they are declared, and later ones take references to earlier
// ones: `failures` must precede `sound`, and `system` comes last so that it is destroyed before
// what it uses.
struct ScriptedRig {
  TempDir dir;
  HeadlessPlatform platform;
  Failures failures;
  ScriptedSound sound{platform.sound(), failures};
  base::Settings settings;
  base::HostState state;
  base::Diagnostics diagnostics{platform, settings, state};
  data::Resources resources{platform.files(), diagnostics};
  audio::SoundSystem system{sound, platform.dialogs(), state, diagnostics, resources};
  ScriptedRig() {
    platform.dialogs().set_transcript(nullptr);
    // Setting the cooperative level needs a window, so any value but kNoWindow serves; it comes
    // back as the owner of the message boxes.
    state.main_window = 7;
    // Lets the tests name the files they write into the temporary directory without a path.
    platform.files().set_current_directory(platform.files().engine_path(dir.path()).value());
  }
};

TEST(SoundOutput, OpeningTheDeviceReportsEachStepThatFails) {
  struct Case {
    Failures failures;
    std::string text;
    std::int32_t state;
  };
  // A failure in the first three steps leaves the state at -1, without sound. A refused format is
  // reported, yet the device stays in use and the state is 1. The code -77 has no name and is
  // shown as UNKNOWN.
  const Case kCases[] = {
      {{DSERR_NODRIVER}, sjis("DirectSound初期化エラー(1)\nサウンドカードが見つかりません") + "DSERR_NODRIVER\n", -1},
      {{DS_OK, DSERR_ALLOCATED}, sjis("DirectSound初期化エラー(2)") + "DSERR_ALLOCATED\n", -1},
      {{DS_OK, DS_OK, DSERR_OUTOFMEMORY}, sjis("DirectSound初期化エラー(3)") + "DSERR_OUTOFMEMORY\n", -1},
      {{DS_OK, DS_OK, DS_OK, DSERR_BADFORMAT},
       sjis("DirectSound初期化エラー(4)\nゲームで使用するデータフォーマットが再生できません") + "DSERR_BADFORMAT\n", 1},
      {{DS_OK, -77}, sjis("DirectSound初期化エラー(2)") + "UNKNOWN\n", -1},
      {{}, "", 1},
  };
  for (const Case& c : kCases) {
    ScriptedRig rig;
    // Set after the rig is built, which works because the scripted objects read the failures
    // through a reference at each call.
    rig.failures = c.failures;
    rig.system.sound_open_device();
    EXPECT_EQ(rig.state.sound_state, c.state) << c.text;
    const auto& boxes = rig.platform.dialogs().boxes();
    ASSERT_EQ(boxes.size(), c.text.empty() ? 0u : 1u) << c.text;
    if (boxes.empty()) continue;
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_EQ(boxes[0].owner, 7u);
    EXPECT_EQ(boxes[0].type, MB_OK);
    // Opened once: a later call changes nothing and shows nothing.
    rig.system.sound_open_device();
    EXPECT_EQ(boxes.size(), 1u);
  }
  // Without a main window the priority level cannot be set.
  ScriptedRig rig;
  // No failure is scripted here: the refusal comes from the headless device itself.
  rig.state.main_window = kNoWindow;
  rig.system.sound_open_device();
  EXPECT_EQ(rig.platform.dialogs().boxes().at(0).text, sjis("DirectSound初期化エラー(2)") + "DSERR_INVALIDPARAM\n");
}

TEST(SoundOutput, WithoutADeviceTheGameGoesOnSilently) {
  ScriptedRig rig;
  rig.platform.sound().set_device_present(false);
  rig.dir.write("tone.wav", make_wave(1, 2, 44100, 16, pcm16(std::vector<std::int16_t>(100, 5))));
  std::unique_ptr<audio::SoundChannel> c = rig.system.channel_load("tone.wav", 1);
  // The first play opens the device, fails and shows the one message of this test. The plays after
  // it find the state at -1 and neither try again nor report.
  rig.system.channel_play(*c, 0, 0, 0, 1);
  EXPECT_EQ(rig.state.sound_state, -1);
  EXPECT_EQ(c->buffer, nullptr);
  rig.system.channel_play(*c, 0, 0, 0, 1);
  rig.system.raw_play({1, 2, 3, 4}, 0, 0, 0, false);
  EXPECT_EQ(rig.platform.dialogs().boxes().size(), 1u);
  // Shutting the sound down lets the next play try again.
  rig.system.sound_shutdown();
  // Back at 0, the state of a device not yet opened, and no longer at -1, which would block the
  // next attempt.
  EXPECT_EQ(rig.state.sound_state, 0);
}

TEST(SoundOutput, StreamingBuffersThatCannotBeMadeAreReported) {
  ScriptedRig rig;
  rig.dir.write("deep.wav", make_wave(1, 2, 44100, 24, std::string(600, '\0')));
  rig.dir.write("tune.ogg", encode_ogg(sine_frames(0.2, 44100, 2, 440, 0.3), 2, 44100));
  std::unique_ptr<audio::SoundChannel> wave = rig.system.channel_load("deep.wav", 1);
  // This play opens the device with nothing scripted to fail, so the 24-bit format is refused by
  // the headless device itself.
  rig.system.channel_play(*wave, 0, 0, 0, 0);
  // Set only now, so that it meets the Ogg channel alone. The number in the message tells the two
  // apart: 1 for Ogg, 2 for WAVE.
  rig.failures.secondary = DSERR_OUTOFMEMORY;
  std::unique_ptr<audio::SoundChannel> ogg = rig.system.channel_load("tune.ogg", 1);
  rig.system.channel_play(*ogg, 0, 0, 0, 0);
  const auto& boxes = rig.platform.dialogs().boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "buffer(2) DSERR_BADFORMAT\n");
  EXPECT_EQ(boxes[1].text, "buffer(1) DSERR_OUTOFMEMORY\n");
  EXPECT_EQ(wave->buffer, nullptr);
  EXPECT_EQ(ogg->buffer, nullptr);
}

TEST(SoundOutput, ReportsOfStreamingThreadsWaitForTheNextCommand) {
  SoundRig rig;
  // Joining at once makes sure the report has been posted before the boxes are looked at, so their
  // being empty means it is held back and not merely late.
  std::thread([&] { rig.sound().output().post_report("unlock", DSERR_INVALIDPARAM); }).join();
  EXPECT_TRUE(rig.platform.dialogs().boxes().empty());
  // Any command would be expected to do; this one takes no arguments. The report's text and the
  // error's name are joined without a space between them.
  rig.call(1292);
  ASSERT_EQ(rig.platform.dialogs().boxes().size(), 1u);
  EXPECT_EQ(rig.platform.dialogs().boxes()[0].text, "unlockDSERR_INVALIDPARAM\n");
}

}  // namespace
}  // namespace kobu::testing
