#pragma once
// The media control devices: a MIDI sequencer and a CD-audio player that play into the
// sound output's mixer, and report the end of playback to a window as MM_MCINOTIFY
// (wparam the status, lparam the device id) through the ordinary message queue.
#include <cstdint>
#include <string>

#include "platform/window_system.h"

namespace kobu::platform {

using MciDeviceId = std::uint32_t;
inline constexpr MciDeviceId kNoMciDevice = 0;

// Notification statuses.
inline constexpr std::uint32_t MCI_NOTIFY_SUCCESSFUL = 0x1;
inline constexpr std::uint32_t MCI_NOTIFY_SUPERSEDED = 0x2;
inline constexpr std::uint32_t MCI_NOTIFY_ABORTED = 0x4;
inline constexpr std::uint32_t MCI_NOTIFY_FAILURE = 0x8;

// Time formats. A sequencer opens in milliseconds, as the system's sequencer does; the
// CD player opens in milliseconds too and is usually switched to TMSF.
enum class MciTimeFormat { Milliseconds, Tmsf };

// Track, minute, second and frame (75 frames a second), the track in the low byte.
constexpr std::uint32_t mci_make_tmsf(std::uint32_t track, std::uint32_t minute = 0, std::uint32_t second = 0,
                                      std::uint32_t frame = 0) {
  return (track & 0xFF) | (minute & 0xFF) << 8 | (second & 0xFF) << 16 | (frame & 0xFF) << 24;
}

struct MciPlayRequest {
  bool has_from = false;
  std::uint32_t from = 0;  // in the device's time format
  bool has_to = false;
  std::uint32_t to = 0;
  // The window told when playback ends; none for no notification.
  WindowHandle notify = kNoWindow;
};

// Where a device's playback stands: the request it last played and the frames of the
// output played since. Playing the same request again and moving on as many frames brings
// a device back to the very sample it was at (a save state).
struct MciPlayback {
  bool playing = false;
  MciPlayRequest request;  // its notify: the window still to be told, or none
  std::uint64_t frames = 0;
};

// Calls from the main thread only. A failing call returns false and changes nothing.
class Mci {
 public:
  virtual ~Mci() = default;
  // A Standard MIDI File (format 0 or 1) at an engine path; false when the file is
  // missing or does not parse, or no soundfont can be loaded.
  virtual bool open_sequencer(const std::string& engine_path, MciDeviceId& id) = 0;
  // The disc whose root folder (engine path) holds the track files; false when it holds
  // none.
  virtual bool open_cd_audio(const std::string& disc_root, MciDeviceId& id) = 0;
  virtual bool set_time_format(MciDeviceId id, MciTimeFormat format) = 0;
  // CD audio: the highest track number present.
  virtual bool number_of_tracks(MciDeviceId id, std::uint32_t& tracks) = 0;
  // Starts playback; a notification still pending for the device is superseded.
  virtual bool play(MciDeviceId id, const MciPlayRequest& request) = 0;
  // Stopping or closing a device with a notification pending reports it aborted.
  virtual bool stop(MciDeviceId id) = 0;
  virtual bool close(MciDeviceId id) = 0;
  // Where playback stands, and playback brought back there; false where it cannot be told.
  virtual bool playback(MciDeviceId /*id*/, MciPlayback& /*out*/) { return false; }
  virtual bool resume(MciDeviceId /*id*/, const MciPlayback& /*playback*/) { return false; }
};

}  // namespace kobu::platform
