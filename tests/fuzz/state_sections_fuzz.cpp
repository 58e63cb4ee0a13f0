// A save state's sections as the subsystems read them, whatever the bytes:
//   byte 0   which part: 0 the machine, 1 the frames, 2 the scene, 3 the sound channels,
//            4 MIDI, CD and the mixer, 5 the open files
//   rest     the part's bytes
// Reading stays inside the bytes; a part of the first three that reads is saved again to
// bytes that read back and save to the same bytes (the others are read into snapshots).
#include "audio/media_playback.h"
#include "audio/sound_system.h"
#include "base/state_bytes.h"
#include "data/script_files.h"
#include "gfx/frame_table.h"
#include "platform/headless/headless_platform.h"
#include "screen/scene.h"
#include "tests/fuzz/fuzz_entry.h"
#include "vm/machine.h"

namespace kobu::fuzz {
namespace {

template <typename Save, typename Load>
void check_fixed_point(std::span<const std::uint8_t> bytes, Save save, Load load) {
  base::StateReader in(bytes);
  if (!load(in) || !in.at_end()) return;
  base::StateWriter first;
  save(first);
  base::StateReader again(first.bytes());
  KOBU_FUZZ_EXPECT(load(again) && again.at_end());
  base::StateWriter second;
  save(second);
  KOBU_FUZZ_EXPECT(second.bytes() == first.bytes());
}

}  // namespace

int fuzz_state_sections(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  // One platform for every input: the parts reach it only for the clock and boxes.
  static platform::HeadlessPlatform platform;
  base::Settings settings;
  base::HostState state;
  base::Diagnostics diagnostics(platform, settings, state);
  switch (data[0] % 6) {
    case 0: {
      vm::Machine m(diagnostics, state, platform.dialogs(), 16, {});
      check_fixed_point(bytes, [&](base::StateWriter& out) { m.save_state(out); },
                        [&](base::StateReader& in) { return m.load_state(in); });
      break;
    }
    case 1: {
      gfx::FrameTable frames(settings, {});
      check_fixed_point(bytes, [&](base::StateWriter& out) { frames.save_state(out); },
                        [&](base::StateReader& in) { return frames.load_state(in); });
      break;
    }
    case 3: {
      audio::SoundSnapshot sound;
      base::StateReader in(bytes);
      audio::SoundSystem::read_state(in, sound);
      break;
    }
    case 4: {
      audio::MediaSnapshot media;
      base::StateReader in(bytes);
      audio::MediaPlayback::read_state(in, media);
      break;
    }
    case 5: {
      data::OpenFiles files;
      base::StateReader in(bytes);
      data::ScriptFiles::read_state(in, files);
      break;
    }
    default: {
      gfx::FrameTable frames(settings, {});
      screen::Scene scene;
      check_fixed_point(bytes, [&](base::StateWriter& out) { scene.save_state(out, frames); },
                        [&](base::StateReader& in) { return scene.load_state(in, frames); });
      break;
    }
  }
  return 0;
}

}  // namespace kobu::fuzz
