/*
 * Connects the sound mixer to an SDL audio device, which pulls samples through mix_callback on
 * SDL's audio thread from open_output until close_output. The poll timer is independent of the
 * device: a real-time sleep that another thread can cut short.
 */
#include "platform/sdl/sdl_sound.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace kobu::platform::sdl {
namespace {

void mix_callback(void* user, Uint8* stream, int bytes) {
  auto* mixer = static_cast<SoundMixer*>(user);
  // A frame is two 16-bit samples, 4 bytes, so a 4096-byte buffer asks for 1024 frames.
  mixer->mix(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / 4);
}

class RealTimeTimer final : public PollTimer {
 public:
  void sleep(std::uint32_t ms) override {
    std::unique_lock lock(mutex_);
    // The flag is never reset, so a cancel that comes before the sleep still counts and later
    // sleeps return at once.
    woken_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return cancelled_; });
  }
  void cancel() override {
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    woken_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool cancelled_ = false;
};

}  // namespace

SdlSound::~SdlSound() {
  if (device_ != 0) close_output();
}

std::unique_ptr<PollTimer> SdlSound::create_poll_timer() { return std::make_unique<RealTimeTimer>(); }

SoundResult SdlSound::open_output() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return DSERR_NODRIVER;
  const char* driver = SDL_GetCurrentAudioDriver();
  // The dummy driver plays nothing anywhere: the game runs silently instead.
  if (driver == nullptr || std::strcmp(driver, "dummy") == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return DSERR_NODRIVER;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(kMixRate);
  wanted.format = AUDIO_S16LSB;
  wanted.channels = static_cast<Uint8>(kMixChannels);
  wanted.samples = 1024;
  wanted.callback = mix_callback;
  wanted.userdata = &mixer();
  SDL_AudioSpec obtained{};
  // SDL converts to whatever the device takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) {
    // Undoes the SDL_InitSubSystem above, since SDL counts those calls and close_output does
    // nothing while device_ is 0.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return DSERR_NODRIVER;
  }
  // SDL opens devices paused; the callback starts here.
  SDL_PauseAudioDevice(device_, 0);
  return DS_OK;
}

void SdlSound::close_output() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace kobu::platform::sdl
