#pragma once
// The media control devices both platforms share: the sequencer through MidiSynth and the
// CD player through DiscPlayer, both sources of the one mixer. The end of playback is
// noticed by whichever thread mixes; its notification waits under the mixer's lock until
// the main thread next reads its messages.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/mci.h"
#include "platform/sound/software_sound.h"
#include "platform/sound/sound_mixer.h"

namespace kobu::platform {

class MidiSynth;
class DiscPlayer;

// The soundfonts tried, in order: `chosen` (when given), then the General MIDI soundfonts
// Debian installs, the larger first.
std::vector<std::string> soundfont_candidates(const std::string& chosen);

class SoftwareMci final : public Mci {
 public:
  // `soundfonts`: disk paths, the first that loads is the synthesizer's. An open device
  // holds `sound`'s output open.
  SoftwareMci(SoftwareSound& sound, FileSystem& files, std::vector<std::string> soundfonts);
  // Into a mixer without an output, which its owner mixes by hand.
  SoftwareMci(SoundMixer& mixer, FileSystem& files, std::vector<std::string> soundfonts);
  ~SoftwareMci() override;

  bool open_sequencer(const std::string& engine_path, MciDeviceId& id) override;
  bool open_cd_audio(const std::string& disc_root, MciDeviceId& id) override;
  bool set_time_format(MciDeviceId id, MciTimeFormat format) override;
  bool number_of_tracks(MciDeviceId id, std::uint32_t& tracks) override;
  bool play(MciDeviceId id, const MciPlayRequest& request) override;
  bool stop(MciDeviceId id) override;
  bool close(MciDeviceId id) override;
  bool playback(MciDeviceId id, MciPlayback& out) override;
  bool resume(MciDeviceId id, const MciPlayback& playback) override;

  // Posts the notifications that are due; the platform calls it before messages are read.
  void deliver_notifications(WindowSystem& windows);
  // The notifications that are due. Disc players closed while fading out leave the mixer
  // here once their fade is over.
  std::vector<Message> take_notifications();
  void set_soundfonts(std::vector<std::string> soundfonts) { soundfonts_ = std::move(soundfonts); }

 private:
  struct Device;
  Device* find(MciDeviceId id);
  // Under the mixer's lock: the pending notification of `device` goes out with `status`.
  void notify_locked(MciDeviceId id, Device& device, std::uint32_t status);
  bool play_sequencer(MciDeviceId id, Device& device, const MciPlayRequest& request);
  bool play_disc(MciDeviceId id, Device& device, const MciPlayRequest& request);
  void halt_locked(Device& device);
  void let_go_of_faded_discs();

  void hold_output();
  void release_output();

  SoftwareSound* sound_ = nullptr;  // null without an output
  SoundMixer& mixer_;
  FileSystem& files_;
  std::vector<std::string> soundfonts_;
  // Main thread only; each device's notification window is under the mixer's lock.
  std::map<MciDeviceId, std::unique_ptr<Device>> devices_;
  MciDeviceId next_id_ = 1;
  // Made with the first sequencer, kept for the next ones (soundfonts are slow to load);
  // one sequencer plays at a time, as the system's own is not shareable.
  std::unique_ptr<MidiSynth> synth_;
  bool synth_in_mixer_ = false;
  bool told_synth_missing_ = false;
  // The players of closed disc devices that are still fading out: in the mixer, each
  // holding the output, until their fade is over.
  std::vector<std::unique_ptr<DiscPlayer>> fading_discs_;
  MciDeviceId synth_owner_ = kNoMciDevice;
  // Under the mixer's lock.
  std::vector<Message> pending_;
};

}  // namespace kobu::platform
