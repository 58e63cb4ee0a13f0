#include "engine/sound_bank.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound_system.h"
#include "engine/runtime.h"
#include "platform/dialogs.h"
#include "platform/text/text_encoding.h"
#include "vm/command_banks.h"
#include "vm/numbers.h"
#include "vm/pop_routines.h"
#include "vm/script_context.h"
#include "vm/variables.h"

namespace kobu::engine {
namespace {

using vm::pop_ints;
using vm::ScriptContext;

// Every command first shows what a streaming thread had to report.
audio::SoundSystem& sound_of(ScriptContext& ctx) {
  audio::SoundSystem& sound = ctx.runtime().sound;
  // Threads only post their reports; they are shown here, on the thread that runs the script,
  // before the command pops its arguments.
  sound.output().show_posted_reports();
  return sound;
}

// A popped value: its type and, for a string, its text.
struct PoppedValue {
  // The type stays Void when nothing was found, so present is what separates a real Void from a
  // missing value. background_music depends on that difference.
  vm::ValueType type = vm::ValueType::Void;
  bool present = false;
  std::string text;
};

PoppedValue pop_value(ScriptContext& ctx) {
  vm::Machine& m = ctx.machine();
  const vm::ValueHandle handle = vm::ngetvar(ctx, true);
  PoppedValue p;
  if (const vm::Value* v = m.pool().find(handle)) {
    p.present = true;
    p.type = v->type;
    p.text = std::string(m.pool().text(handle));
  }
  // The text has to be copied before this release, because the handle must not be used for the
  // value afterwards.
  vm::value_release(m, handle);
  return p;
}

bool is_string(const PoppedValue& p) { return p.present && p.type == vm::ValueType::String; }

void push_void(ScriptContext& ctx) { vm::push_new(ctx, vm::Value{vm::ValueType::Void, 0}); }

// --- MIDI, disc tracks and the mixer ------------------------------------------------------

// 1280: name (without its extension), loop.
void midi_play(ScriptContext& ctx, std::int32_t) {
  sound_of(ctx);
  // Single pops come last argument first: the loop flag lies on top of the name, so swapping these
  // two lines would take the wrong values.
  const std::int32_t loop = vm::ngetint(ctx);
  const PoppedValue name = pop_value(ctx);
  ctx.runtime().media.play_midi_command(name.text, loop);
}

void midi_stop(ScriptContext& ctx, std::int32_t) {
  sound_of(ctx);
  ctx.runtime().media.stop_midi_command();
}

// 1287: the MIDI switch.
void midi_switch(ScriptContext& ctx, std::int32_t) {
  sound_of(ctx);
  const std::int32_t n = vm::ngetint(ctx);
  vm::push_integer(ctx, ctx.runtime().media.midi_switch_command(n));
}

// 1289: track, loop.
void cd_play(ScriptContext& ctx, std::int32_t) {
  sound_of(ctx);
  // pop_ints hands the values back in the order the script wrote them, unlike a row of single
  // pops.
  const auto [track, loop] = pop_ints<2>(ctx);
  ctx.runtime().media.cd_play(track, loop);
}

void cd_stop(ScriptContext& ctx, std::int32_t) {
  sound_of(ctx);
  ctx.runtime().media.cd_stop();
}

// 1293: line, value → the volume, −1 when muted, −2 for a line that is not there.
void mixer_volume(ScriptContext& ctx, std::int32_t) {
  sound_of(ctx);
  const auto [line, value] = pop_ints<2>(ctx);
  vm::push_integer(ctx, ctx.runtime().media.mixer_volume(line, value));
}

// 1288: a number the bank has no function for; its argument is taken so that scripts stay in
// step.
void no_function(ScriptContext& ctx, std::int32_t) {
  vm::ngetint(ctx);
  vm::push_integer(ctx, -1);
}

// 1291: file, x, y, width, height, volume. Movies are played from the disk, never from
// archives: the install folder first, then the media folder.
void movie_play(ScriptContext& ctx, std::int32_t) {
  Runtime& r = ctx.runtime();
  sound_of(ctx);
  const auto [x, y, width, height, volume] = pop_ints<5>(ctx);
  const PoppedValue file = pop_value(ctx);
  // The arguments are all off the stack by now, so returning early leaves the script in step; the
  // command has no result to push.
  if (!is_string(file)) return;
  platform::FileSystem& files = r.platform.files();
  std::string path = file.text;
  if (files.file_attributes(path) == platform::INVALID_FILE_ATTRIBUTES) {
    // The two parts are simply joined, so a separator between folder and name has to come from one
    // of them.
    path = r.resources.media_root() + file.text;
    if (files.file_attributes(path) == platform::INVALID_FILE_ATTRIBUTES) return;
  }
  r.movie.movie_play(path, x, y, width, height, volume);
}

void movie_mode(ScriptContext& ctx, std::int32_t) { vm::push_integer(ctx, ctx.runtime().settings.movie_mode); }

void movie_state(ScriptContext& ctx, std::int32_t) { vm::push_integer(ctx, ctx.runtime().movie.movie_state()); }

void movie_stop(ScriptContext& ctx, std::int32_t) { ctx.runtime().movie.movie_stop(); }

void movie_seek(ScriptContext& ctx, std::int32_t) {
  const auto [start, stop] = pop_ints<2>(ctx);
  ctx.runtime().movie.movie_seek(start, stop);
}

void movie_volume(ScriptContext& ctx, std::int32_t) { ctx.runtime().movie.movie_volume(vm::ngetint(ctx)); }

// --- Channels ----------------------------------------------------------------------------

// 1282: file (String or Void), priority, volume, pan, mode.
void background_music(ScriptContext& ctx, std::int32_t) {
  audio::SoundSystem& sound = sound_of(ctx);
  const auto [priority, volume, pan, mode] = pop_ints<4>(ctx);
  const PoppedValue file = pop_value(ctx);
  // A Void is a valid request and goes on as an empty optional. A missing value, an integer or a
  // real fits neither test and ends at the warning.
  if (file.present && file.type == vm::ValueType::Void) return sound.bgm_set(std::nullopt, priority, volume, pan, mode);
  if (is_string(file)) return sound.bgm_set(file.text, priority, volume, pan, mode);
  ctx.runtime().diagnostics.show_warning(platform::sjis("ファイル名が異常です"), platform::sjis("ＷＡＶＥ再生"));
}

// 1283: file, gain → the handle, or Void with every slot taken.
void create_channel(ScriptContext& ctx, std::int32_t) {
  Runtime& r = ctx.runtime();
  audio::SoundSystem& sound = sound_of(ctx);
  const std::int32_t gain = vm::ngetint(ctx);
  const PoppedValue file = pop_value(ctx);
  if (!is_string(file))
    r.platform.dialogs().message_box(r.state.main_window, platform::sjis("文字列変数でないのに文字列評価されました"),
                                     platform::sjis("システムの警告"), platform::MB_OK);
  // No slot left, or no memory left in the budget for the file: the system's one answer
  // to a channel that cannot be created.
  const auto cannot_create = [&] {
    r.platform.dialogs().message_box(r.state.main_window, platform::sjis("これ以上作成できません"),
                                     platform::sjis("サウンドバッファの作成"), platform::MB_OK);
    push_void(ctx);
  };
  const std::optional<std::int32_t> slot = sound.lowest_free_slot();
  if (!slot) return cannot_create();
  std::unique_ptr<audio::SoundChannel> channel =
      is_string(file) ? sound.channel_load(file.text, gain) : audio::SoundSystem::inert_channel(gain);
  if (!channel) return cannot_create();
  sound.put(*slot, std::move(channel));
  vm::push_integer(ctx, *slot);
}

void play_channel(ScriptContext& ctx, std::int32_t) {
  audio::SoundSystem& sound = sound_of(ctx);
  const auto [handle, priority, volume, pan, mode] = pop_ints<5>(ctx);
  // A handle for which channel_at gives no channel is ignored without a report, as in
  // stop_channel.
  if (audio::SoundChannel* c = sound.channel_at(handle)) sound.channel_play(*c, priority, volume, pan, mode);
}

void stop_channel(ScriptContext& ctx, std::int32_t) {
  audio::SoundSystem& sound = sound_of(ctx);
  if (audio::SoundChannel* c = sound.channel_at(vm::ngetint(ctx))) sound.channel_stop(*c);
}

void delete_channel(ScriptContext& ctx, std::int32_t) {
  audio::SoundSystem& sound = sound_of(ctx);
  sound.delete_channel(vm::ngetint(ctx));
}

void bgm_time_left(ScriptContext& ctx, std::int32_t) {
  audio::SoundSystem& sound = sound_of(ctx);
  // Without background music there is no channel to ask, and the answer is 0.
  vm::push_integer(ctx, sound.bgm() ? sound.channel_remaining_ms(*sound.bgm()) : 0);
}

void channel_time_left(ScriptContext& ctx, std::int32_t) {
  audio::SoundSystem& sound = sound_of(ctx);
  const audio::SoundChannel* c = sound.channel_at(vm::ngetint(ctx));
  vm::push_integer(ctx, c ? sound.channel_remaining_ms(*c) : 0);
}

// The integer an array element stands for; an empty element is 0.
std::int32_t element_integer(const vm::ValuePool& pool, vm::ValueHandle handle) {
  const vm::Value* v = pool.find(handle);
  if (!v) return 0;
  // Reals are converted and strings parsed, so an array of mixed types still gives one number per
  // element; types not listed count as 0.
  switch (v->type) {
    case vm::ValueType::Integer: return v->integer();
    case vm::ValueType::Real: return vm::real_to_integer(v->real());
    case vm::ValueType::String: return vm::parse_integer(pool.text(handle));
    default: return 0;
  }
}

// 1294: priority, volume, pan, loop, samples (a one-dimensional array). The background
// music's record is left alone: an end time in its length would make command 1292 report
// nonsense.
void play_raw_samples(ScriptContext& ctx, std::int32_t) {
  audio::SoundSystem& sound = sound_of(ctx);
  vm::Machine& m = ctx.machine();
  // The array is the last argument and so is popped first. A negative result means no variable and
  // is never looked up.
  const std::int32_t variable = vm::ngetbody(ctx);
  const auto [priority, volume, pan, loop] = pop_ints<4>(ctx);
  const vm::Variable* var = variable >= 0 ? m.variables().find(variable) : nullptr;
  // Only a variable with a positive first dimension is played; otherwise the command ends silently
  // with its arguments taken.
  if (!var || var->dim1 <= 0) return;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(var->slots.size() * 2);
  for (const vm::ValueHandle slot : var->slots) {
    // Only the low 16 bits are kept, so values wrap instead of being clamped: 70000 becomes 4464
    // (0x1170), stored as 70 11, and -2 becomes FE FF. The low byte goes first. An empty element
    // gives two zero bytes, which keeps later samples in their place.
    const auto sample = static_cast<std::uint16_t>(element_integer(m.pool(), slot));
    bytes.push_back(static_cast<std::uint8_t>(sample));
    bytes.push_back(static_cast<std::uint8_t>(sample >> 8));
  }
  sound.raw_play(bytes, priority, volume, pan, loop != 0);
}

constexpr vm::CommandEntry kSoundCommands[] = {
    {1280, "midiplay", midi_play},
    {1281, "midistop", midi_stop},
    {1282, "bgm", background_music},
    {1283, "sndload", create_channel},
    {1284, "sndplay", play_channel},
    {1285, "sndstop", stop_channel},
    {1286, "snddel", delete_channel},
    {1287, "midiswitch", midi_switch},
    {1288, "sndnop", no_function},
    {1289, "cdplay", cd_play},
    {1290, "cdstop", cd_stop},
    {1291, "movieplay", movie_play},
    {1292, "bgmleft", bgm_time_left},
    {1293, "mixvol", mixer_volume},
    {1294, "rawplay", play_raw_samples},
    {1295, "sndleft", channel_time_left},
    {1296, "moviemode", movie_mode},
    {1297, "moviestate", movie_state},
    {1298, "moviestop", movie_stop},
    {1299, "movieseek", movie_seek},
    {1300, "movievol", movie_volume},
};

}  // namespace

// Handlers find their runtime through the context, so several runtimes can each enter this same
// table.
bool register_sound_bank(Runtime& runtime) {
  return runtime.machine.register_bank(vm::CommandBank::Sound, kSoundCommands);
}

}  // namespace kobu::engine
