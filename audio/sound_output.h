#pragma once
// The sound device as the channels use it: opened on first use, its failures reported in
// the system's messages, and released at shutdown.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/host_state.h"
#include "platform/dialogs.h"
#include "platform/sound.h"

namespace kobu::audio {

class SoundOutput {
 public:
  SoundOutput(platform::Sound& sound, platform::Dialogs& dialogs, base::HostState& state);
  ~SoundOutput();

  platform::Sound& sound() { return sound_; }
  // sound_state 1.
  bool ready() const { return state_.sound_state == 1; }

  // Only while sound_state is 0: the device with the priority level on the main window and
  // the primary buffer at 44100 Hz 16-bit stereo. sound_state ends at 1, or at −1 after
  // the first three failures.
  void sound_open_device();
  // Releases the primary buffer and the device; sound_state 0.
  void release_device();
  platform::SoundResult create_buffer(const platform::BufferDescription& description,
                                      std::unique_ptr<platform::SoundBuffer>& buffer);

  // The context text, the code's name and a line feed, in a box owned by the main window
  // with an empty caption. Main thread only.
  void report(std::string_view context, platform::SoundResult result);
  // The same from a streaming thread, which may not show boxes: the report waits for the
  // main thread's next sound command.
  void post_report(std::string_view context, platform::SoundResult result);
  void show_posted_reports();

 private:
  platform::Sound& sound_;
  platform::Dialogs& dialogs_;
  base::HostState& state_;
  std::unique_ptr<platform::SoundDevice> device_;
  std::unique_ptr<platform::SoundBuffer> primary_;
  std::mutex posted_mutex_;
  std::vector<std::string> posted_;
};

// "DSERR_…" and a line feed after the context.
std::string sound_message(std::string_view context, platform::SoundResult result);

}  // namespace kobu::audio
