#pragma once
// One sound file played as a script plays it: loaded by name through Resources from files
// held in memory, played looping on the headless platform for a little game time while
// the streaming thread fills the buffer and the mixer reads it, then stopped and freed.
// Each input gets a platform of its own, so that no time, buffer or mixer state is left
// from the one before.
#include <cstdint>
#include <string_view>
#include <vector>

#include "audio/sound_system.h"
#include "base/diagnostics.h"
#include "data/resources.h"
#include "platform/headless/headless_platform.h"
#include "tests/fuzz/fuzz_entry.h"
#include "tests/fuzz/support/data_folder.h"
#include "tests/fuzz/support/memory_file_system.h"

namespace kobu::fuzz {

// Long enough for the buffer to be filled all round more than once (and a short file to
// loop), short enough that decoding stays far below the hang threshold.
inline constexpr std::uint32_t kPlayMs = 400;
inline constexpr std::uint32_t kPlayStepMs = 50;

inline void play_sound_file(std::string_view name, const std::uint8_t* data, std::size_t size) {
  platform::HeadlessPlatform platform;
  platform.dialogs().set_transcript(nullptr);
  MemoryFileSystem files;
  files.add(name, std::vector<std::uint8_t>(data, data + size));
  base::Settings settings;
  settings.data_folder = empty_data_folder();
  base::HostState state;
  base::Diagnostics diagnostics(platform, settings, state);
  data::Resources resources(files, diagnostics);
  // The device is opened for a window, as the game's main window owns it.
  platform.windows().register_class({"KobuStageShell", [&platform](const platform::Message& m) {
                                       return platform.windows().default_window_procedure(m);
                                     }, 0});
  platform::WindowParams window;
  window.class_name = "KobuStageShell";
  state.main_window = platform.windows().create_window(window);
  audio::SoundSystem sound(platform.sound(), platform.dialogs(), state, diagnostics, resources);
  sound.sound_open_device();
  KOBU_FUZZ_EXPECT(state.sound_state == 1);
  // Both ways of turning decoded samples into 16 bits get their share of the inputs.
  std::unique_ptr<audio::SoundChannel> channel = sound.channel_load(name, size % 2 == 0 ? 1 : 2);
  sound.channel_play(*channel, 0, -600, 300, 1);
  for (std::uint32_t t = 0; t < kPlayMs; t += kPlayStepMs) {
    platform.clock().advance_ms(kPlayStepMs);
    KOBU_FUZZ_EXPECT(sound.channel_remaining_ms(*channel) >= -1);
  }
  sound.channel_stop(*channel);
  sound.channel_free(std::move(channel));
}

}  // namespace kobu::fuzz
