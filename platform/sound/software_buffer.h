#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/mix_source.h"
#include "platform/sound/rate_converter.h"
#include "platform/sound.h"

namespace kobu::platform {

class SoftwareSound;

// What a device's buffers need of it after it is made.
struct SoftwareDeviceState {
  std::uint32_t cooperative_level = 0;  // under the mixer's lock
};

// Q16 amplitude of an attenuation in hundredths of a decibel: 65536 at 0, 0 at −10000
// (silence) and below.
std::int32_t attenuation_gain(std::int32_t hundredths_db);
// The left and right Q16 gains of a volume and a pan: the side away from the pan is
// attenuated by |pan| hundredths of a decibel more.
void volume_pan_gains(std::int32_t volume, std::int32_t pan, std::int32_t& left, std::int32_t& right);
// False for anything but 8- or 16-bit PCM, mono or stereo, 100 to 200000 Hz, with a
// consistent block size.
bool playable_format(const WaveFormat& format);

// A primary or secondary buffer. Every field is under the mixer's lock; lock() hands out a
// copy of the region and unlock() writes it back, so the mixer never reads bytes another
// thread is writing.
class SoftwareBuffer final : public SoundBuffer, public MixSource {
 public:
  SoftwareBuffer(SoftwareSound& sound, std::shared_ptr<SoftwareDeviceState> device,
                 const BufferDescription& description);
  ~SoftwareBuffer() override;

  SoundResult set_format(const WaveFormat& format) override;
  SoundResult get_format(WaveFormat& format) override;
  SoundResult lock(std::uint32_t offset, std::uint32_t bytes, LockedRegion& region, std::uint32_t flags) override;
  SoundResult unlock(const LockedRegion& region) override;
  SoundResult get_current_position(std::uint32_t* play_cursor, std::uint32_t* write_cursor) override;
  SoundResult set_current_position(std::uint32_t play_cursor) override;
  SoundResult play(std::uint32_t priority, std::uint32_t flags) override;
  SoundResult stop() override;
  SoundResult get_status(std::uint32_t& status) override;
  SoundResult set_volume(std::int32_t volume) override;
  SoundResult get_volume(std::int32_t& volume) override;
  SoundResult set_pan(std::int32_t pan) override;
  SoundResult get_pan(std::int32_t& pan) override;
  SoundResult restore() override;
  void conversion_state(ConversionState& out) override;
  void restore_conversion(const ConversionState& state) override;

  void mix_into(std::int32_t* sum, std::size_t frames) override;

  // Under the mixer's lock: another program took the output.
  void lose();

 private:
  struct Staging {
    std::uint32_t offset = 0, bytes1 = 0, bytes2 = 0;
    std::unique_ptr<std::uint8_t[]> bytes;
  };

  std::uint32_t write_lead() const;
  // Reads up to `max_frames` frames at the play cursor as 16-bit-scale samples in the
  // buffer's own channel layout, moving the cursor; a non-looping buffer stops at its end.
  std::size_t read_frames(float* out, std::size_t max_frames);
  void add_frames(std::int32_t* sum, const float* frames, std::size_t count) const;
  void mix_direct(std::int32_t* sum, std::size_t frames);
  // Counts what the converter took and gave since `converted_` held `before` samples,
  // keeps the input's history, and drops output a restored converter gives again.
  void note_converted(const float* in, std::size_t frames, std::size_t before);

  SoftwareSound& sound_;
  std::shared_ptr<SoftwareDeviceState> device_;
  const bool primary_;
  const std::uint32_t flags_;
  WaveFormat format_;
  std::vector<std::uint8_t> memory_;
  std::uint32_t usable_bytes_ = 0;  // whole blocks
  std::vector<Staging> locks_;
  bool playing_ = false, looping_ = false, lost_ = false;
  std::uint32_t position_ = 0, priority_ = 0;
  std::int32_t volume_ = 0, pan_ = 0, gain_left_ = 65536, gain_right_ = 65536;
  // Other rates than the output's go through a converter; after a non-looping buffer ends,
  // its last output (the filter's tail) still plays.
  std::unique_ptr<RateConverter> converter_;
  bool draining_ = false;
  std::vector<float> input_, converted_;
  std::size_t converted_pos_ = 0;
  // For save states: the last input frames converted (interleaved), the frames in and out
  // since the converter began, and output frames still to drop.
  std::vector<float> history_;
  std::uint64_t frames_in_ = 0, frames_out_ = 0, discard_ = 0;
};

}  // namespace kobu::platform
