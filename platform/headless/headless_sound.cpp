#include "platform/headless/headless_sound.h"

#include <algorithm>

#include "platform/sound/wave_file.h"

namespace kobu::platform {
namespace {

// Frames of the output from the clock's start to `ns`.
std::uint64_t frames_at(std::uint64_t ns) {
  return static_cast<std::uint64_t>(static_cast<unsigned __int128>(ns) * kMixRate / 1'000'000'000u);
}

constexpr std::size_t kMixChunk = 4410;
// The recording is kept in memory until the end: its first hour (635 MB) is kept, and a longer
// run (a script may wait for days of game time) is recorded up to there.
constexpr std::uint64_t kMaxRecordedSamples = std::uint64_t{kMixRate} * kMixChannels * 3600;

}  // namespace

// A thread is running while its timer is neither waiting nor cancelled; every field is
// under the output's timer lock.
class HeadlessSound::Timer final : public PollTimer {
 public:
  explicit Timer(HeadlessSound& sound) : sound_(sound) {
    std::lock_guard lock(sound_.timers_mutex_);
    sound_.timers_.push_back(this);
  }
  ~Timer() override {
    std::lock_guard lock(sound_.timers_mutex_);
    auto& list = sound_.timers_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    sound_.timers_changed_.notify_all();
  }

  void sleep(std::uint32_t ms) override {
    // Time cannot move while this thread runs, so the clock is read outside the lock.
    const std::uint64_t wake = sound_.clock_.elapsed_ns() + static_cast<std::uint64_t>(std::max(ms, 1u)) * 1'000'000;
    std::unique_lock lock(sound_.timers_mutex_);
    if (cancelled_) return;
    waiting_ = true;
    wake_ns_ = wake;
    sound_.timers_changed_.notify_all();
    sound_.timers_changed_.wait(lock, [&] { return !waiting_; });
  }

  void cancel() override {
    std::lock_guard lock(sound_.timers_mutex_);
    cancelled_ = true;
    waiting_ = false;
    sound_.timers_changed_.notify_all();
  }

 private:
  friend class HeadlessSound;
  HeadlessSound& sound_;
  bool waiting_ = false, cancelled_ = false;
  std::uint64_t wake_ns_ = 0;
};

HeadlessSound::HeadlessSound(VirtualClock& clock) : clock_(clock), mixed_frames_(frames_at(clock.elapsed_ns())) {}

HeadlessSound::~HeadlessSound() = default;

std::unique_ptr<PollTimer> HeadlessSound::create_poll_timer() { return std::make_unique<Timer>(*this); }

void HeadlessSound::wait_until_all_wait(std::unique_lock<std::mutex>& lock) {
  timers_changed_.wait(lock, [&] {
    return std::all_of(timers_.begin(), timers_.end(), [](const Timer* t) { return t->waiting_ || t->cancelled_; });
  });
}

void HeadlessSound::mix_until(std::uint64_t ns) {
  const std::uint64_t end = frames_at(ns);
  while (mixed_frames_ < end) {
    const std::uint64_t room = recording_ && recorded_.size() < kMaxRecordedSamples
                                   ? (kMaxRecordedSamples - recorded_.size()) / kMixChannels
                                   : 0;
    if (mixer().idle()) {
      // Nothing to mix: silence, however long the clock jumps (a script may wait for days).
      const std::uint64_t n = end - mixed_frames_;
      recorded_.resize(recorded_.size() + static_cast<std::size_t>(std::min(n, room) * kMixChannels), 0);
      mixed_frames_ = end;
      return;
    }
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(end - mixed_frames_, kMixChunk));
    scratch_.resize(n * kMixChannels);
    mixer().mix(scratch_.data(), n);
    const std::size_t keep = static_cast<std::size_t>(std::min<std::uint64_t>(n, room)) * kMixChannels;
    recorded_.insert(recorded_.end(), scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(keep));
    mixed_frames_ += n;
  }
}

void HeadlessSound::follow(VirtualClock& clock, std::uint64_t ns) {
  std::uint64_t now = clock.elapsed_ns();
  const std::uint64_t target = now + ns;
  for (;;) {
    std::uint64_t next = target;
    {
      std::unique_lock lock(timers_mutex_);
      wait_until_all_wait(lock);
      if (now >= target) return;
      for (const Timer* t : timers_)
        if (t->waiting_ && t->wake_ns_ > now) next = std::min(next, t->wake_ns_);
    }
    mix_until(next);
    clock.step_ns(next - now);
    now = next;
    {
      std::lock_guard lock(timers_mutex_);
      for (Timer* t : timers_)
        if (t->waiting_ && t->wake_ns_ <= now) t->waiting_ = false;
    }
    // Outside the lock, so that the threads woken do not wait for it at once.
    timers_changed_.notify_all();
  }
}

bool HeadlessSound::write_recording(const std::string& disk_path) const {
  return write_wave_file(disk_path, recorded_.data(), recorded_.size() / kMixChannels, kMixChannels, kMixRate);
}

}  // namespace kobu::platform
