#pragma once
// The one object that owns every process-wide table of the running program. Subsystems
// get references to what they need when they are built; tests build as many runtimes as
// they like, each on its own platform.
#include "audio/media_playback.h"
#include "audio/sound_system.h"
#include "base/diagnostics.h"
#include "base/host_state.h"
#include "base/input_devices.h"
#include "base/input_state.h"
#include "base/memory_budget.h"
#include "base/message_pump.h"
#include "base/processor.h"
#include "base/settings.h"
#include "data/resources.h"
#include "data/script_files.h"
#include "engine/kept_keys.h"
#include "engine/text_events.h"
#include "engine/vm_host_services.h"
#include "gfx/frame_table.h"
#include "platform/platform.h"
#include "platform/text/text_encoding.h"
#include "screen/display.h"
#include "screen/display_control.h"
#include "screen/glyph_block_cache.h"
#include "screen/image_loader.h"
#include "screen/movie_playback.h"
#include "screen/scene.h"
#include "vm/machine.h"

namespace kobu::engine {

class Runtime {
 public:
  explicit Runtime(platform::Platform& platform)
      : platform(platform),
        devices(platform, settings, state, input),
        diagnostics(platform, settings, state),
        memory(base::default_memory_limit(platform.system().physical_memory_bytes()), &diagnostics),
        resources(platform.files(), diagnostics),
        script_files(platform.files(), platform.dialogs(), settings, state, diagnostics, resources),
        // Waits on background picture loads keep the window responsive.
        frames(settings, [this] { base::pump_messages(this->platform.windows()); }, &memory, &diagnostics),
        display(platform, platform.gpu(), settings, state, diagnostics, scene, frames),
        images(resources, frames, settings, &memory, &diagnostics),
        sound(platform.sound(), platform.dialogs(), state, diagnostics, resources, &memory),
        media(platform, settings, state, resources),
        movie(platform, state, devices, display, scene),
        vm_services(*this),
        // The one place where the machine learns how to read data files: by name, loose
        // or from an archive.
        machine(diagnostics, state, platform.dialogs(), settings.value_pool_size,
                [this](std::string_view name, std::vector<std::uint8_t>& bytes) { return load_for_machine(name, bytes); },
                this) {
    // The machine's commands reach the characters, the input method, the window title
    // and the fonts through these.
    machine.set_host_services(&vm_services);
    // Drawing into a frame refreshes the screen wherever a sprite shows it; a display
    // list that links a sprite to itself is reported in the window title.
    frames.set_change_listener(&scene);
    display_control = &display;
    scene.set_loop_report([this] {
      if (state.main_window != platform::kNoWindow)
        this->platform.windows().set_title(state.main_window, platform::sjis("スプライトリンクがループしています"));
    });
  }
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  platform::Platform& platform;
  base::Settings settings;
  base::HostState state;
  // Mouse, clicks, wheel and typed characters as the window procedure records them.
  base::InputState input;
  // The keyboard, joystick and cursor queries; the program gives it its cursor pictures.
  base::InputDevices devices;
  base::ProcessorState processor;
  base::Diagnostics diagnostics;
  // What frames, pictures being decoded and sound buffers may hold together (--memory-limit).
  // Made before everything that is charged to it and gone after it.
  base::MemoryBudget memory;
  data::Resources resources;
  // The files scripts have open, by handle.
  data::ScriptFiles script_files;
  // The sprites, layers and pending update region. Frames and loader threads tell it about
  // drawing, so it is made before them and gone after them.
  screen::Scene scene;
  // The display back end as the sprite commands see it; set by the display when it is made.
  screen::DisplayControl* display_control = nullptr;
  // The frames scripts draw into, and the loader that fills them with pictures. The loader
  // comes second so that it is gone first: its threads are joined before any frame goes.
  gfx::FrameTable frames;
  // The display back end and the screen record. Made after the frames, so that the frames'
  // textures go with it before the frames do.
  screen::Display display;
  screen::ImageLoader images;
  // The sound channels, the background music and the device; their streaming threads are
  // joined when it goes.
  audio::SoundSystem sound;
  // MIDI, disc tracks and the mixer's line volumes.
  audio::MediaPlayback media;
  // The movie and its video window over the game screen; gone before the display.
  screen::MoviePlayback movie;
  // The coverage blocks of the glyphs text was drawn with.
  screen::GlyphBlockCache glyph_blocks;
  // Built before the machine and gone after it, so the machine never holds a dangling
  // pointer to them.
  VmHostServices vm_services;
  vm::Machine machine;
  // Told of every text drawn into a frame; null when no one listens.
  TextEventListener* text_events = nullptr;
  // Told of the keys the runtime keeps for itself; null when no one listens.
  KeptKeyListener* kept_keys = nullptr;

 private:
  std::int32_t load_for_machine(std::string_view name, std::vector<std::uint8_t>& bytes) {
    std::unique_ptr<std::uint8_t[]> data;
    const std::int64_t size = resources.load_resource(name, data);
    if (size < 0) return -1;
    // Object files are images of at most 2^31 bytes: their offsets are 32-bit.
    if (size > 0x7FFFFFFF) return -1;
    bytes.assign(data.get(), data.get() + size);
    return static_cast<std::int32_t>(size);
  }
};

}  // namespace kobu::engine
