#include "platform/sound/fluid_midi_synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <type_traits>
#include <cmath>

namespace kobu::platform {

struct FluidMidiSynth::Library {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  ~Library() {
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
};

namespace {

fluid_player_t* as_player(void* p) { return static_cast<fluid_player_t*>(p); }

}  // namespace

std::unique_ptr<FluidMidiSynth> FluidMidiSynth::create(const std::string& soundfont_disk_path) {
  auto library = std::make_unique<Library>();
  library->settings = new_fluid_settings();
  if (!library->settings) return nullptr;
  fluid_settings_setnum(library->settings, "synth.sample-rate", 44100.0);
  // Events advance with the samples rendered, not with a timer thread of the library's.
  fluid_settings_setstr(library->settings, "player.timing-source", "sample");
  // One thread renders: the mixer's, under its lock.
  fluid_settings_setint(library->settings, "synth.threadsafe-api", 0);
  library->synth = new_fluid_synth(library->settings);
  if (!library->synth) return nullptr;
  if (fluid_synth_sfload(library->synth, soundfont_disk_path.c_str(), 1) == FLUID_FAILED) return nullptr;
  return std::unique_ptr<FluidMidiSynth>(new FluidMidiSynth(std::move(library)));
}

FluidMidiSynth::FluidMidiSynth(std::unique_ptr<Library> library) : library_(std::move(library)) {}

FluidMidiSynth::~FluidMidiSynth() { halt(); }

bool FluidMidiSynth::start(const std::vector<std::uint8_t>& file, std::uint64_t tick, std::uint64_t frames) {
  halt();
  fluid_player_t* player = new_fluid_player(library_->synth);
  if (!player) return false;
  // Seeking before the start holds the position until the file is loaded and playing.
  if (fluid_player_add_mem(player, file.data(), file.size()) != FLUID_OK || tick > 0x7FFFFFFF ||
      (tick > 0 && fluid_player_seek(player, static_cast<int>(tick)) != FLUID_OK) || fluid_player_play(player) != FLUID_OK) {
    delete_fluid_player(player);
    return false;
  }
  // The library's seek leaves out every note that began before the position: a file that
  // loops from just after its start would lose its first notes at every repeat.
  chased_ = tick > 0 ? midi_notes_sounding_at(file, tick) : std::vector<MidiNote>{};
  fluid_player_set_tick_callback(player, &FluidMidiSynth::on_tick, this);
  player_ = player;
  frames_left_ = frames;
  restart_count();
  return true;
}

int FluidMidiSynth::on_tick(void* self, int) {
  auto& synth = *static_cast<FluidMidiSynth*>(self);
  for (const MidiNote& n : synth.chased_) fluid_synth_noteon(synth.library_->synth, n.channel, n.key, n.velocity);
  synth.chased_.clear();
  return FLUID_OK;
}

void FluidMidiSynth::halt() {
  if (!player_) return;
  fluid_player_stop(as_player(player_));
  delete_fluid_player(as_player(player_));
  player_ = nullptr;
  chased_.clear();
  fluid_synth_system_reset(library_->synth);
}

void FluidMidiSynth::mix_into(std::int32_t* sum, std::size_t frames) {
  if (!player_) return;
  frames = static_cast<std::size_t>(std::min<std::uint64_t>(frames, frames_left_));
  frames_left_ -= frames;
  count_played(frames);
  left_.resize(frames);
  right_.resize(frames);
  fluid_synth_write_float(library_->synth, static_cast<int>(frames), left_.data(), 0, 1, right_.data(), 0, 1);
  for (std::size_t i = 0; i < frames; ++i) {
    sum[2 * i] += static_cast<std::int32_t>(std::lrint(std::clamp(left_[i], -1.0f, 1.0f) * 32767.0f));
    sum[2 * i + 1] += static_cast<std::int32_t>(std::lrint(std::clamp(right_[i], -1.0f, 1.0f) * 32767.0f));
  }
  if (frames_left_ == 0 || fluid_player_get_status(as_player(player_)) == FLUID_PLAYER_DONE) {
    halt();
    ended();
  }
}

}  // namespace kobu::platform

// The module's entry point: the only symbol the program looks up.
extern "C" __attribute__((visibility("default"))) kobu::platform::MidiSynth* kobu_midi_synth_create_v1(
    const std::string& soundfont_disk_path) {
  return kobu::platform::FluidMidiSynth::create(soundfont_disk_path).release();
}

static_assert(std::is_same_v<decltype(&kobu_midi_synth_create_v1), kobu::platform::MidiSynth::Create>);
