/*
 * Opens the sound device with its primary buffer, creates further buffers on it, and turns sound
 * failures into message boxes. sound_state gates opening: 0 lets an attempt start, -1 marks one
 * that has not succeeded, 1 an open device. Failures are either shown at once or queued under
 * posted_mutex_ until show_posted_reports displays them.
 */
#include "audio/sound_output.h"

#include "platform/text/text_encoding.h"

namespace kobu::audio {

std::string sound_message(std::string_view context, platform::SoundResult result) {
  std::string text(context);
  text += platform::sound_result_name(result);
  text += '\n';
  return text;
}

SoundOutput::SoundOutput(platform::Sound& sound, platform::Dialogs& dialogs, base::HostState& state)
    : sound_(sound), dialogs_(dialogs), state_(state) {}

SoundOutput::~SoundOutput() {
  primary_.reset();
  device_.reset();
}

void SoundOutput::report(std::string_view context, platform::SoundResult result) {
  dialogs_.message_box(state_.main_window, sound_message(context, result), "", platform::MB_OK);
}

void SoundOutput::post_report(std::string_view context, platform::SoundResult result) {
  std::lock_guard lock(posted_mutex_);
  posted_.push_back(sound_message(context, result));
}

void SoundOutput::show_posted_reports() {
  std::vector<std::string> texts;
  {
    // The lock covers the swap alone, so post_report need not wait while a message box is open.
    std::lock_guard lock(posted_mutex_);
    texts.swap(posted_);
  }
  for (const std::string& text : texts) dialogs_.message_box(state_.main_window, text, "", platform::MB_OK);
}

void SoundOutput::sound_open_device() {
  if (state_.sound_state != 0) return;
  // An early return below leaves -1, so later calls do nothing until the state is 0 again, as
  // release_device makes it.
  state_.sound_state = -1;
  platform::SoundResult r = sound_.create_device(device_);
  if (r != platform::DS_OK) {
    device_.reset();
    return report(platform::sjis("DirectSound初期化エラー(1)\nサウンドカードが見つかりません"), r);
  }
  r = device_->set_cooperative_level(state_.main_window, platform::DSSCL_PRIORITY);
  if (r != platform::DS_OK) {
    report(platform::sjis("DirectSound初期化エラー(2)"), r);
    device_.reset();
    return;
  }
  platform::BufferDescription primary;
  primary.flags = platform::DSBCAPS_PRIMARYBUFFER;
  r = device_->create_buffer(primary, primary_);
  if (r != platform::DS_OK) {
    report(platform::sjis("DirectSound初期化エラー(3)"), r);
    primary_.reset();
    device_.reset();
    return;
  }
  // 4 bytes a frame is 2 channels × 16 bits / 8, and 44100 × 4 gives 176400 bytes a second.
  const platform::WaveFormat format{platform::WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  r = primary_->set_format(format);
  // A refused format is only reported: the device stays and the state still becomes 1.
  if (r != platform::DS_OK)
    report(platform::sjis("DirectSound初期化エラー(4)\nゲームで使用するデータフォーマットが再生できません"), r);
  state_.sound_state = 1;
}

void SoundOutput::release_device() {
  // The primary buffer was created by the device, so it goes first.
  primary_.reset();
  device_.reset();
  state_.sound_state = 0;
}

platform::SoundResult SoundOutput::create_buffer(const platform::BufferDescription& description,
                                                 std::unique_ptr<platform::SoundBuffer>& buffer) {
  if (!device_) return platform::DSERR_UNINITIALIZED;
  return device_->create_buffer(description, buffer);
}

}  // namespace kobu::audio
