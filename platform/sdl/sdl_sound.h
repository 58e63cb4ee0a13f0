#pragma once
#include <cstdint>
#include <memory>

#include "platform/sound/software_sound.h"

namespace kobu::platform::sdl {

// The sound output through SDL: the mixer runs in SDL's audio callback, so a buffer's play
// cursor is what the callback has consumed. No audio device, or only SDL's dummy driver,
// gives DSERR_NODRIVER. Streaming threads wait in real time.
class SdlSound final : public SoftwareSound {
 public:
  SdlSound() = default;
  ~SdlSound() override;

  std::unique_ptr<PollTimer> create_poll_timer() override;

 protected:
  SoundResult open_output() override;
  void close_output() override;

 private:
  std::uint32_t device_ = 0;
};

}  // namespace kobu::platform::sdl
