#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/headless/virtual_clock.h"
#include "platform/sound/software_sound.h"

namespace kobu::platform {

// The headless sound output. The mixer advances with the virtual clock: whenever the main
// thread moves time, the move goes in steps to each wake-up of a streaming thread's poll
// timer, the output is mixed up to that moment, the threads due are woken, and time moves
// on only once every such thread waits again. So the same script mixes the same samples on
// every run, whatever the machine's load.
class HeadlessSound final : public SoftwareSound, public VirtualClock::Follower {
 public:
  explicit HeadlessSound(VirtualClock& clock);
  ~HeadlessSound() override;

  std::unique_ptr<PollTimer> create_poll_timer() override;
  void follow(VirtualClock& clock, std::uint64_t ns) override;

  // Whether there is an output device to open (a machine without sound).
  void set_device_present(bool present) { device_present_ = present; }
  // Keeps everything mixed from now on (44100 Hz 16-bit stereo, interleaved).
  void set_recording(bool on) { recording_ = on; }
  const std::vector<std::int16_t>& recorded() const { return recorded_; }
  bool write_recording(const std::string& disk_path) const;

  class Timer;

 protected:
  SoundResult open_output() override { return device_present_ ? DS_OK : DSERR_NODRIVER; }
  void close_output() override {}

 private:
  friend class Timer;
  void wait_until_all_wait(std::unique_lock<std::mutex>& lock);
  void mix_until(std::uint64_t ns);

  VirtualClock& clock_;
  bool device_present_ = true;
  bool recording_ = false;
  std::vector<std::int16_t> recorded_;
  std::vector<std::int16_t> scratch_;
  std::uint64_t mixed_frames_ = 0;

  std::mutex timers_mutex_;
  std::condition_variable timers_changed_;
  std::vector<Timer*> timers_;
};

}  // namespace kobu::platform
