#pragma once
// The device and buffers both platforms share: buffers in memory, mixed by the one mixer.
// A platform says how the output is opened and driven (SDL's audio callback, or the
// headless clock) and how streaming threads wait.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound.h"
#include "platform/sound/sound_mixer.h"

namespace kobu::platform {

class SoftwareBuffer;

class SoftwareSound : public Sound {
 public:
  SoftwareSound();
  ~SoftwareSound() override;

  SoundResult create_device(std::unique_ptr<SoundDevice>& device) override;
  // A source (a movie's sound) keeps the output open while it is in the mixer.
  void add_source(MixSource& source) override {
    hold_output();
    mixer_.add(source);
  }
  void remove_source(MixSource& source) override {
    mixer_.remove(source);
    release_output();
  }
  bool mix_line(MixLine line, MixLineSetting& setting) override {
    setting = mixer_.line_setting(line);
    return true;
  }
  bool set_mix_line(MixLine line, const MixLineSetting& setting) override {
    mixer_.set_line_setting(line, setting);
    return true;
  }

  SoundMixer& mixer() { return mixer_; }
  // Another program has taken the output (true) or given it back (false). Taking it loses
  // every buffer; buffers can be restored once it is given back.
  void set_output_taken(bool taken);
  // Devices open now.
  int open_devices();
  // Media that play into the mixer without a device of their own (MIDI, disc tracks, a
  // movie's sound) hold the output open while they are there, as the system's own players
  // sound without DirectSound. Opening may fail (no sound here): they then play unheard.
  void hold_output();
  void release_output();
  bool output_open() const { return output_open_; }

 protected:
  // The platform's output: opened with the first device or held medium, closed with the
  // last one.
  virtual SoundResult open_output() = 0;
  virtual void close_output() = 0;

 private:
  friend class SoftwareDevice;
  friend class SoftwareBuffer;
  void device_gone();

  SoundMixer mixer_;
  // Under the mixer's lock.
  std::vector<SoftwareBuffer*> buffers_;
  bool output_taken_ = false;
  int devices_ = 0;
  int holders_ = 0;  // devices and held media
  bool output_open_ = false;
};

}  // namespace kobu::platform
