/*
 * Keeps media devices behind numeric ids: MIDI files played by one synthesizer, which synth_owner_
 * lends to one device at a time, and disc tracks played by a DiscPlayer per device. play() stores
 * the window to notify; the end of the sound, a newer play() or stop() turns it into a message in
 * pending_, which take_notifications() hands out. An open device holds the output, and a disc
 * closed while fading keeps that hold until it is silent or this object is destroyed. The notify
 * windows and pending_ are guarded by the mixer's lock.
 */
#include "platform/sound/software_mci.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/sound/disc_player.h"
#include "platform/sound/disc_tracks.h"
#include "platform/messages.h"
#include "platform/sound/midi_file.h"
#include "platform/sound/midi_synth.h"

namespace kobu::platform {
namespace {

std::optional<std::vector<std::uint8_t>> read_whole(FileSystem& files, const std::string& engine_path) {
  std::FILE* f = files.open_file(engine_path, "rb");
  if (!f) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t block[65536];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + n);
  // A read of nothing can mean the end or an error; on an error the bytes so far are dropped, so
  // the caller does not get part of a file.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return std::nullopt;
  return bytes;
}

// A TMSF position's time into its track.
std::uint64_t tmsf_offset_ms(std::uint32_t tmsf) {
  // The low byte is the track, then come minute, second and frame, at 75 frames a second.
  // 0x25020103 is track 3 at 1:02 and 37 frames, which gives 62493 ms.
  const std::uint32_t minute = tmsf >> 8 & 0xFF, second = tmsf >> 16 & 0xFF, frame = tmsf >> 24 & 0xFF;
  return (minute * 60ull + second) * 1000 + frame * 1000ull / 75;
}

}  // namespace

std::vector<std::string> soundfont_candidates(const std::string& chosen) {
  std::vector<std::string> fonts;
  if (!chosen.empty()) fonts.push_back(chosen);
  fonts.push_back("/usr/share/sounds/sf2/FluidR3_GM.sf2");
  fonts.push_back("/usr/share/sounds/sf2/TimGM6mb.sf2");
  return fonts;
}

struct SoftwareMci::Device {
  bool sequencer = false;
  MciTimeFormat format = MciTimeFormat::Milliseconds;
  WindowHandle notify = kNoWindow;  // under the mixer's lock
  // Sequencer.
  std::vector<std::uint8_t> file;
  MidiFileInfo info;
  // CD audio.
  std::map<std::uint32_t, std::string> tracks;
  std::unique_ptr<DiscPlayer> player;
  // The request last played.
  MciPlayRequest last;
};

SoftwareMci::SoftwareMci(SoftwareSound& sound, FileSystem& files, std::vector<std::string> soundfonts)
    : sound_(&sound), mixer_(sound.mixer()), files_(files), soundfonts_(std::move(soundfonts)) {}

SoftwareMci::SoftwareMci(SoundMixer& mixer, FileSystem& files, std::vector<std::string> soundfonts)
    : mixer_(mixer), files_(files), soundfonts_(std::move(soundfonts)) {}

void SoftwareMci::hold_output() {
  if (sound_) sound_->hold_output();
}

void SoftwareMci::release_output() {
  if (sound_) sound_->release_output();
}

SoftwareMci::~SoftwareMci() {
  while (!devices_.empty()) close(devices_.begin()->first);
  // close() leaves fading players in the mixer with their hold on the output, so both are undone
  // here before the players are destroyed.
  for (const std::unique_ptr<DiscPlayer>& player : fading_discs_) {
    mixer_.remove(*player);
    release_output();
  }
  if (synth_in_mixer_) mixer_.remove(*synth_);
}

SoftwareMci::Device* SoftwareMci::find(MciDeviceId id) {
  auto it = devices_.find(id);
  return it == devices_.end() ? nullptr : it->second.get();
}

bool SoftwareMci::open_sequencer(const std::string& engine_path, MciDeviceId& id) {
  if (synth_owner_ != kNoMciDevice) return false;
  auto bytes = read_whole(files_, engine_path);
  if (!bytes) return false;
  auto info = parse_midi_file(*bytes);
  if (!info) return false;
  if (!synth_) {
    // The first path that is a regular file is the only one tried in this call, even when no
    // synthesizer comes of it. Once made, the synthesizer is kept for later opens.
    for (const std::string& font : soundfonts_) {
      std::error_code ec;
      if (!std::filesystem::is_regular_file(font, ec)) continue;
      std::string why_not;
      synth_ = MidiSynth::create(font, why_not);
      // A program installed without its synthesizer module says so once.
      if (!why_not.empty() && !told_synth_missing_) std::fprintf(stderr, "kobu: %s\n", why_not.c_str());
      if (!why_not.empty()) told_synth_missing_ = true;
      break;
    }
    if (!synth_) return false;
  }
  if (!synth_in_mixer_) {
    mixer_.add(*synth_);
    synth_in_mixer_ = true;
  }
  auto device = std::make_unique<Device>();
  device->sequencer = true;
  device->file = std::move(*bytes);
  device->info = *info;
  id = next_id_++;
  Device* d = device.get();
  {
    // The handler holds a plain pointer to the device, so close() clears it before erasing the
    // device. The lock is needed because the synthesizer is already in the mixer.
    std::lock_guard guard(mixer_.lock());
    synth_->set_end_handler([this, id, d] { notify_locked(id, *d, MCI_NOTIFY_SUCCESSFUL); });
  }
  devices_.emplace(id, std::move(device));
  synth_owner_ = id;
  hold_output();
  return true;
}

bool SoftwareMci::open_cd_audio(const std::string& disc_root, MciDeviceId& id) {
  auto tracks = find_disc_tracks(files_.native_path(disc_root));
  if (tracks.empty()) return false;
  auto device = std::make_unique<Device>();
  device->tracks = std::move(tracks);
  device->player = std::make_unique<DiscPlayer>();
  id = next_id_++;
  Device* d = device.get();
  // Set without the lock, as the player is not in the mixer until the next line.
  device->player->set_end_handler([this, id, d] { notify_locked(id, *d, MCI_NOTIFY_SUCCESSFUL); });
  mixer_.add(*device->player);
  devices_.emplace(id, std::move(device));
  hold_output();
  return true;
}

bool SoftwareMci::set_time_format(MciDeviceId id, MciTimeFormat format) {
  Device* d = find(id);
  // The sequencer counts in milliseconds only here; tracks belong to discs.
  if (!d || (d->sequencer && format == MciTimeFormat::Tmsf)) return false;
  d->format = format;
  return true;
}

bool SoftwareMci::number_of_tracks(MciDeviceId id, std::uint32_t& tracks) {
  Device* d = find(id);
  if (!d) return false;
  // This is the highest track number, not a count: tracks 2, 3 and 5 give 5. The map is not empty,
  // as open_cd_audio() refuses such a disc.
  tracks = d->sequencer ? 1 : d->tracks.rbegin()->first;
  return true;
}

void SoftwareMci::notify_locked(MciDeviceId id, Device& device, std::uint32_t status) {
  // Clearing the window means one message at most per play(): a stop() after the natural end
  // reports nothing more. The caller holds the mixer's lock.
  if (device.notify == kNoWindow) return;
  pending_.push_back(Message{device.notify, MM_MCINOTIFY, status, static_cast<std::intptr_t>(id)});
  device.notify = kNoWindow;
}

void SoftwareMci::halt_locked(Device& device) {
  if (device.sequencer)
    synth_->halt();
  else
    device.player->fade_out();
}

void SoftwareMci::let_go_of_faded_discs() {
  std::vector<std::unique_ptr<DiscPlayer>> done;
  {
    std::lock_guard guard(mixer_.lock());
    for (auto it = fading_discs_.begin(); it != fading_discs_.end();) {
      if ((*it)->fading()) {
        ++it;
        continue;
      }
      done.push_back(std::move(*it));
      it = fading_discs_.erase(it);
    }
  }
  for (const std::unique_ptr<DiscPlayer>& player : done) {
    // Removal waits until the lock is dropped, as at this class's other calls to remove(), and
    // comes before `done` destroys the players.
    mixer_.remove(*player);
    release_output();
  }
}

bool SoftwareMci::play(MciDeviceId id, const MciPlayRequest& request) {
  Device* d = find(id);
  if (!d) return false;
  if (!(d->sequencer ? play_sequencer(id, *d, request) : play_disc(id, *d, request))) return false;
  d->last = request;
  return true;
}

bool SoftwareMci::playback(MciDeviceId id, MciPlayback& out) {
  Device* d = find(id);
  if (!d) return false;
  std::lock_guard guard(mixer_.lock());
  out = {};
  const EndingSource& source = d->sequencer ? static_cast<const EndingSource&>(*synth_) : *d->player;
  // A disc fading out after stop() is still in the mixer but counts as stopped here.
  out.playing = d->sequencer ? synth_->playing() : d->player->playing() && !d->player->fading();
  if (!out.playing) return true;
  out.request = d->last;
  out.request.notify = d->notify;
  out.frames = source.frames_played();
  return true;
}

bool SoftwareMci::resume(MciDeviceId id, const MciPlayback& playback) {
  Device* d = find(id);
  if (!d) return false;
  if (!playback.playing) return true;
  if (!play(id, playback.request)) return false;
  std::lock_guard guard(mixer_.lock());
  // play() has started at the request's own position, so the frames already heard are skipped from
  // there. It takes the lock itself, hence the guard only after it.
  if (d->sequencer) synth_->skip(playback.frames);
  else d->player->skip(playback.frames);
  return true;
}

bool SoftwareMci::play_sequencer(MciDeviceId id, Device& d, const MciPlayRequest& request) {
  // Playback starts from the beginning unless told otherwise; an end position is not
  // kept (the file plays to its end).
  const std::uint64_t tick = request.has_from ? midi_tick_at_ms(d.info, request.from) : 0;
  if (tick > d.info.last_tick) return false;
  std::lock_guard guard(mixer_.lock());
  // The earlier request is reported as superseded even if start() then fails; the new window is
  // stored only after a successful start.
  notify_locked(id, d, MCI_NOTIFY_SUPERSEDED);
  const std::uint64_t us = midi_us_at_tick(d.info, d.info.last_tick) - midi_us_at_tick(d.info, tick);
  if (!synth_->start(d.file, tick, us * kMixRate / 1'000'000)) return false;
  d.notify = request.notify;
  return true;
}

bool SoftwareMci::play_disc(MciDeviceId id, Device& d, const MciPlayRequest& request) {
  if (d.format != MciTimeFormat::Tmsf) return false;
  const std::uint32_t first = request.has_from ? (request.from & 0xFF) : d.tracks.begin()->first;
  const std::uint64_t skip_ms = request.has_from ? tmsf_offset_ms(request.from) : 0;
  // Up to the start of the end track; without one, to the end of the disc.
  const std::uint32_t end = request.has_to ? (request.to & 0xFF) : 0x100;
  if (!d.tracks.contains(first) || end <= first) return false;
  std::vector<std::string> paths;
  for (auto it = d.tracks.find(first); it != d.tracks.end() && it->first < end; ++it) paths.push_back(it->second);
  std::lock_guard guard(mixer_.lock());
  notify_locked(id, d, MCI_NOTIFY_SUPERSEDED);
  if (!d.player->start(std::move(paths), skip_ms)) return false;
  d.notify = request.notify;
  return true;
}

bool SoftwareMci::stop(MciDeviceId id) {
  Device* d = find(id);
  if (!d) return false;
  std::lock_guard guard(mixer_.lock());
  notify_locked(id, *d, MCI_NOTIFY_ABORTED);
  halt_locked(*d);
  return true;
}

bool SoftwareMci::close(MciDeviceId id) {
  // Stopping first sends MCI_NOTIFY_ABORTED if a window still waits, and starts a disc's fade,
  // which decides below what becomes of the player.
  if (!stop(id)) return false;
  Device* d = find(id);
  if (d->sequencer) {
    {
      std::lock_guard guard(mixer_.lock());
      synth_->set_end_handler(nullptr);
      synth_owner_ = kNoMciDevice;
    }
    release_output();
  } else {
    // A player still fading out stays in the mixer, holding the output, until it is silent.
    std::unique_ptr<DiscPlayer> player = std::move(d->player);
    bool fading = false;
    {
      std::lock_guard guard(mixer_.lock());
      player->set_end_handler(nullptr);
      fading = player->fading();
    }
    if (fading) {
      fading_discs_.push_back(std::move(player));
    } else {
      mixer_.remove(*player);
      release_output();
    }
  }
  devices_.erase(id);
  return true;
}

std::vector<Message> SoftwareMci::take_notifications() {
  // Takes the lock itself, so it runs before the guard below. Players that finished fading give
  // back the output here, so these calls must keep coming for it to be freed.
  let_go_of_faded_discs();
  std::vector<Message> due;
  std::lock_guard guard(mixer_.lock());
  due.swap(pending_);
  return due;
}

void SoftwareMci::deliver_notifications(WindowSystem& windows) {
  for (const Message& m : take_notifications()) windows.post_message(m);
}

}  // namespace kobu::platform
