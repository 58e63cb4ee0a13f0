/*
 * Hands out sound devices and counts who needs the platform's output. create_device and
 * hold_output open it through open_output and raise holders_; a destroyed device and
 * release_output lower the count, and the output closes when it reaches zero. A device lists its
 * buffers in buffers_, so that set_output_taken can reach them, and the non-primary ones also join
 * the mixer. The buffer list, the cooperative level and the taken flag are kept under the mixer's
 * lock.
 */
#include "platform/sound/software_sound.h"

#include <algorithm>
#include <mutex>

#include "platform/sound/software_buffer.h"

namespace kobu::platform {

std::string_view sound_result_name(SoundResult result) {
  switch (result) {
    case DSERR_GENERIC: return "DSERR_GENERIC";
    case DSERR_UNSUPPORTED: return "DSERR_UNSUPPORTED";
    case DSERR_NOAGGREGATION: return "DSERR_NOAGGREGATION";
    case DSERR_INVALIDPARAM: return "DSERR_INVALIDPARAM";
    case DSERR_OUTOFMEMORY: return "DSERR_OUTOFMEMORY";
    case DSERR_ALLOCATED: return "DSERR_ALLOCATED";
    case DSERR_CONTROLUNAVAIL: return "DSERR_CONTROLUNAVAIL";
    case DSERR_INVALIDCALL: return "DSERR_INVALIDCALL";
    case DSERR_PRIOLEVELNEEDED: return "DSERR_PRIOLEVELNEEDED";
    case DSERR_BADFORMAT: return "DSERR_BADFORMAT";
    case DSERR_NODRIVER: return "DSERR_NODRIVER";
    case DSERR_ALREADYINITIALIZED: return "DSERR_ALREADYINITIALIZED";
    case DSERR_BUFFERLOST: return "DSERR_BUFFERLOST";
    case DSERR_OTHERAPPHASPRIO: return "DSERR_OTHERAPPHASPRIO";
    case DSERR_UNINITIALIZED: return "DSERR_UNINITIALIZED";
    default: return "UNKNOWN";
  }
}

class SoftwareDevice final : public SoundDevice {
 public:
  explicit SoftwareDevice(SoftwareSound& sound) : sound_(sound), state_(std::make_shared<SoftwareDeviceState>()) {}
  ~SoftwareDevice() override { sound_.device_gone(); }

  SoundResult set_cooperative_level(WindowHandle window, std::uint32_t level) override {
    if (window == kNoWindow || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    std::lock_guard guard(sound_.mixer().lock());
    state_->cooperative_level = level;
    return DS_OK;
  }

  SoundResult create_buffer(const BufferDescription& d, std::unique_ptr<SoundBuffer>& buffer) override {
    buffer.reset();
    const bool primary = (d.flags & DSBCAPS_PRIMARYBUFFER) != 0;
    {
      std::lock_guard guard(sound_.mixer().lock());
      // set_cooperative_level never stores 0, so 0 marks a device on which it has not yet
      // succeeded.
      if (state_->cooperative_level == 0) return DSERR_INVALIDCALL;
    }
    if (primary) {
      if (d.buffer_bytes != 0 || d.format != nullptr) return DSERR_INVALIDPARAM;
    } else {
      if (d.format == nullptr || d.buffer_bytes < DSBSIZE_MIN || d.buffer_bytes > DSBSIZE_MAX)
        return DSERR_INVALIDPARAM;
      if (!playable_format(*d.format)) return DSERR_BADFORMAT;
    }
    auto made = std::make_unique<SoftwareBuffer>(sound_, state_, d);
    {
      // This lock must end before add, which takes the same non-recursive mutex itself. A primary
      // buffer is listed here but not mixed.
      std::lock_guard guard(sound_.mixer().lock());
      sound_.buffers_.push_back(made.get());
    }
    if (!primary) sound_.mixer().add(*made);
    buffer = std::move(made);
    return DS_OK;
  }

 private:
  SoftwareSound& sound_;
  std::shared_ptr<SoftwareDeviceState> state_;
};

SoftwareSound::SoftwareSound() = default;
SoftwareSound::~SoftwareSound() = default;

SoundResult SoftwareSound::create_device(std::unique_ptr<SoundDevice>& device) {
  device.reset();
  if (!output_open_) {
    // Opening comes before counting, so a failure leaves both counts as they were.
    const SoundResult opened = open_output();
    if (opened != DS_OK) return opened;
    output_open_ = true;
  }
  ++devices_;
  ++holders_;
  device = std::make_unique<SoftwareDevice>(*this);
  return DS_OK;
}

void SoftwareSound::device_gone() {
  --devices_;
  release_output();
}

void SoftwareSound::hold_output() {
  // A failed opening still counts as a hold, so that every hold pairs with one release; the next
  // hold tries to open again.
  if (!output_open_) output_open_ = open_output() == DS_OK;
  ++holders_;
}

void SoftwareSound::release_output() {
  // The count drops even when the output never opened. With a device and a movie holding it,
  // holders_ goes from 2 to 1 to 0, and only the last step closes.
  if (--holders_ > 0 || !output_open_) return;
  close_output();
  output_open_ = false;
}

int SoftwareSound::open_devices() { return devices_; }

void SoftwareSound::set_output_taken(bool taken) {
  std::lock_guard guard(mixer_.lock());
  output_taken_ = taken;
  // Giving the output back only clears the flag. lose runs with the mixer's lock held, so it must
  // not take it.
  if (taken)
    for (SoftwareBuffer* b : buffers_) b->lose();
}

}  // namespace kobu::platform
