#include "services/states/save_states.h"

#include <algorithm>
#include <cstdio>

#include "base/state_bytes.h"
#include "data/file_saving.h"
#include "engine/runtime.h"
#include "services/states/state_file.h"
#include "services/states/state_slots.h"
#include "services/text/text_stream.h"

namespace kobu::services::states {
namespace {

constexpr std::uint32_t kHost = section_tag("HOST");
constexpr std::uint32_t kMachine = section_tag("MACH");
constexpr std::uint32_t kFrames = section_tag("FRAM");
constexpr std::uint32_t kScene = section_tag("SCEN");
constexpr std::uint32_t kSound = section_tag("SOUN");
constexpr std::uint32_t kMedia = section_tag("MDIA");
constexpr std::uint32_t kFiles = section_tag("FILE");
constexpr std::uint32_t kPlatform = section_tag("PLAT");
constexpr std::uint32_t kMovie = section_tag("MOVI");
constexpr std::uint32_t kText = section_tag("TEXT");

}  // namespace

std::string program_version() { return KOBU_VERSION; }

bool read_whole(platform::FileSystem& files, const std::string& engine_path, std::vector<std::uint8_t>& bytes) {
  std::FILE* f = files.open_file(engine_path, "rb");
  if (!f) return false;
  std::uint8_t buffer[65536];
  bytes.clear();
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

namespace {

std::uint64_t hash_named(std::uint64_t hash, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  hash = identity_hash(hash, {reinterpret_cast<const std::uint8_t*>(name.data()), name.size() + 1});
  base::StateWriter size;
  size.u64(bytes.size());
  hash = identity_hash(hash, size.bytes());
  return identity_hash(hash, bytes);
}

// The clock, the game time's start and what the host keeps for the scripts.
void save_host(engine::Runtime& runtime, base::StateWriter& out) {
  out.i32(runtime.diagnostics.clock_ms());
  out.i32(runtime.diagnostics.game_start_ms());
  out.text(runtime.state.window_title);
  out.text(runtime.settings.font_face);
  out.u8(runtime.display.screen_exists() ? 1 : 0);
  out.i32(runtime.display.screen_width());
  out.i32(runtime.display.screen_height());
  out.i32(runtime.display.state().depth_mode);
  out.i32(static_cast<std::int32_t>(runtime.scene.sprites.size()));
  base::save_state(runtime.input, out);
}

struct HostPart {
  std::int32_t clock_ms = 0, game_start_ms = 0;
  std::string window_title, font_face;
  bool screen = false;
  std::int32_t width = 0, height = 0, depth = 0, sprites = 0;
  base::InputState input;
};

bool read_host(base::StateReader& in, HostPart& host) {
  host.clock_ms = in.i32();
  host.game_start_ms = in.i32();
  host.window_title = in.text(4096);
  host.font_face = in.text(255);
  host.screen = in.u8() != 0;
  host.width = in.i32();
  host.height = in.i32();
  host.depth = in.i32();
  host.sprites = in.i32();
  base::load_state(host.input, in);
  return in.ok() && in.at_end();
}

// What the platform keeps that scripts see through it: the cursor in screen points (what
// the mouse records are made from), the clock's readings since time last moved, and the
// keyboard state.
void save_platform(engine::Runtime& runtime, std::uint32_t clock_readings, base::StateWriter& out) {
  const platform::Point p = runtime.platform.input().cursor_position();
  out.i32(p.x);
  out.i32(p.y);
  out.u32(clock_readings);
  out.raw(runtime.platform.input().keyboard_state());
}

struct PlatformPart {
  platform::Point cursor;
  std::uint32_t clock_readings = 0;
  platform::KeyboardState keys{};
};

bool read_platform(base::StateReader& in, PlatformPart& part) {
  part.cursor.x = in.i32();
  part.cursor.y = in.i32();
  part.clock_readings = in.u32();
  const std::span<const std::uint8_t> keys = in.raw(part.keys.size());
  if (!in.ok() || !in.at_end()) return false;
  std::copy(keys.begin(), keys.end(), part.keys.begin());
  return true;
}

// The game's clock goes on from `saved`: a clock that moves only as the main thread
// sleeps (headless) is moved there, so that timed input and sound keep their timeline;
// what remains, and every desktop clock, is made up by the offset.
void continue_clock(engine::Runtime& runtime, std::int32_t saved) {
  base::Diagnostics& d = runtime.diagnostics;
  platform::Clock& clock = runtime.platform.clock();
  const std::int32_t now = d.clock_ms();
  if (clock.moves_with_main_thread() && saved > now) clock.sleep(static_cast<std::uint32_t>(saved - now));
  const std::int32_t ahead = saved - d.clock_ms();
  d.set_clock_offset_ms(d.clock_offset_ms() + ahead);
}

}  // namespace

std::uint64_t game_identity(engine::Runtime& runtime) {
  platform::FileSystem& files = runtime.platform.files();
  std::vector<std::string> names = files.list_directory("obj");
  std::sort(names.begin(), names.end());
  std::uint64_t hash = kIdentitySeed;
  std::vector<std::uint8_t> bytes;
  for (const std::string& name : names) {
    if (name.size() < 2 || name.compare(name.size() - 2, 2, ".o") != 0) continue;
    if (read_whole(files, "obj\\" + name, bytes)) hash = hash_named(hash, name, bytes);
  }
  if (read_whole(files, "gamestr.txt", bytes)) hash = hash_named(hash, "gamestr.txt", bytes);
  return hash;
}

std::string save_state(engine::Runtime& runtime, const std::string& disk_path, const std::string& last_line_utf8,
                       const text::TextStream* stream) {
  // Before the save reads the clock itself: a run that never saved has made no more.
  const std::uint32_t clock_readings = runtime.platform.clock().readings_since_move();
  StateFile state;
  state.program_version = program_version();
  state.game_identity = game_identity(runtime);
  state.taken_at = runtime.platform.clock().local_time();
  // The desktop reads the picture its display keeps.
  runtime.display.keep_window_picture();
  state.thumbnail_png = runtime.platform.window_png();
  auto section = [&](std::uint32_t tag, auto write) {
    base::StateWriter out;
    write(out);
    state.sections.push_back({tag, out.take()});
  };
  // The last line read, which the menu of slots shows.
  section(kLastLineTag, [&](base::StateWriter& out) { out.text(last_line_utf8); });
  section(kHost, [&](base::StateWriter& out) { save_host(runtime, out); });
  // The frames first: saving them waits for the picture loads still running.
  section(kFrames, [&](base::StateWriter& out) { runtime.frames.save_state(out); });
  section(kScene, [&](base::StateWriter& out) { runtime.scene.save_state(out, runtime.frames); });
  section(kMachine, [&](base::StateWriter& out) { runtime.machine.save_state(out); });
  section(kSound, [&](base::StateWriter& out) { runtime.sound.save_state(out); });
  section(kMedia, [&](base::StateWriter& out) { runtime.media.save_state(out); });
  section(kFiles, [&](base::StateWriter& out) { runtime.script_files.save_state(out); });
  section(kMovie, [&](base::StateWriter& out) { runtime.movie.save_state(out); });
  section(kPlatform, [&](base::StateWriter& out) { save_platform(runtime, clock_readings, out); });
  if (stream) section(kText, [&](base::StateWriter& out) { stream->save_state(out); });
  const std::vector<std::uint8_t> bytes = encode_state(state);
  if (bytes.empty()) return "the save state could not be compressed";

  platform::FileSystem& files = runtime.platform.files();
  const std::optional<std::string> path = files.engine_path(disk_path);
  if (!path) return "cannot name the save state file " + disk_path;
  const data::SaveResult r = data::replace_file(files, *path, [&](const data::ByteSink& sink) { return sink(bytes); });
  if (r != data::SaveResult::Saved) return "could not write the save state " + disk_path;
  return {};
}

std::string load_state(engine::Runtime& runtime, const std::string& disk_path, std::string* last_line_utf8,
                       text::TextStream* stream) {
  platform::FileSystem& files = runtime.platform.files();
  const std::optional<std::string> path = files.engine_path(disk_path);
  std::vector<std::uint8_t> bytes;
  if (!path || !read_whole(files, *path, bytes)) return "cannot read the save state " + disk_path;
  StateFile state;
  const StateExpectation expected{program_version(), game_identity(runtime)};
  if (std::string why = decode_state(bytes, expected, state); !why.empty()) return disk_path + ": " + why;
  const StateSection* host_section = state.find(kHost);
  const StateSection* frames = state.find(kFrames);
  const StateSection* scene = state.find(kScene);
  const StateSection* machine = state.find(kMachine);
  const StateSection* sound = state.find(kSound);
  const StateSection* media = state.find(kMedia);
  const StateSection* open_files = state.find(kFiles);
  const StateSection* platform_section = state.find(kPlatform);
  const StateSection* movie = state.find(kMovie);
  const std::string damaged = disk_path + ": the save state is damaged (a part of it is missing or cannot be read)";
  HostPart host;
  if (!host_section || !frames || !scene || !machine || !sound || !media || !open_files || !platform_section || !movie)
    return damaged;
  if (base::StateReader in(host_section->bytes); !read_host(in, host)) return damaged;
  audio::SoundSnapshot sound_part;
  if (base::StateReader in(sound->bytes); !audio::SoundSystem::read_state(in, sound_part) || !in.at_end())
    return damaged;
  audio::MediaSnapshot media_part;
  if (base::StateReader in(media->bytes); !audio::MediaPlayback::read_state(in, media_part) || !in.at_end())
    return damaged;
  data::OpenFiles files_part;
  if (base::StateReader in(open_files->bytes); !data::ScriptFiles::read_state(in, files_part) || !in.at_end())
    return damaged;
  screen::MovieSnapshot movie_part;
  if (base::StateReader in(movie->bytes); !screen::MoviePlayback::read_state(in, movie_part) || !in.at_end())
    return damaged;
  PlatformPart platform_part;
  if (base::StateReader in(platform_section->bytes); !read_platform(in, platform_part)) return damaged;
  const StateSection* text_section = stream ? state.find(kText) : nullptr;
  if (text_section) {
    text::TextStream probe;
    if (base::StateReader in(text_section->bytes); !probe.load_state(in) || !in.at_end()) return damaged;
  }
  if (runtime.machine.running()) return "a save state cannot be restored while a script command runs";

  // Each part reads whole before it changes anything, but the parts depend on each other:
  // the machine and the scene are read on their own first, so that once the frames (the
  // part that may find no memory) have come in, the rest cannot be refused.
  {
    vm::Machine probe(runtime.diagnostics, runtime.state, runtime.platform.dialogs(), 0, {});
    base::StateReader in(machine->bytes);
    if (!probe.load_state(in) || !in.at_end()) return damaged;
  }
  {
    screen::Scene probe;
    base::StateReader in(scene->bytes);
    if (!probe.load_state(in, runtime.frames) || !in.at_end()) return damaged;
  }
  // A run that has no game screen yet (a state restored at the start) gets the state's.
  if (host.screen && !runtime.display.screen_exists() &&
      !runtime.display.create_screen(host.width, host.height, host.depth, host.sprites))
    return disk_path + ": the game screen of the save state could not be made";
  if (base::StateReader in(frames->bytes); !runtime.frames.load_state(in) || !in.at_end()) return damaged;
  if (base::StateReader in(machine->bytes); !runtime.machine.load_state(in)) return damaged;
  if (base::StateReader in(scene->bytes); !runtime.scene.load_state(in, runtime.frames)) return damaged;
  runtime.state.window_title = host.window_title;
  if (runtime.state.main_window != platform::kNoWindow)
    runtime.platform.windows().set_title(runtime.state.main_window, host.window_title);
  runtime.settings.font_face = host.font_face;
  runtime.input = host.input;
  continue_clock(runtime, host.clock_ms);
  runtime.diagnostics.set_game_start_ms(host.game_start_ms);
  runtime.script_files.restore_state(files_part);
  runtime.platform.input().set_cursor_position(platform_part.cursor);
  runtime.platform.input().restore_keyboard_state(platform_part.keys);
  // The sound only once the clock stands at the state's time: moving it there mixes what
  // plays, and the restored sound goes on from that very sample.
  runtime.sound.restore_state(sound_part);
  runtime.media.restore_state(media_part);
  runtime.movie.restore_state(movie_part);
  // --run-for counts from the original game's start: the game time it had run counts as
  // time that passed.
  const std::int64_t passed_ms = runtime.diagnostics.clock_ms() - host.game_start_ms;
  runtime.diagnostics.limit_run_time(runtime.diagnostics.lived_ns() - passed_ms * 1'000'000,
                                     runtime.diagnostics.run_time_ms());
  // Everything on the screen may differ from what it showed.
  if (runtime.display.screen_exists())
    runtime.scene.mark_whole_screen(runtime.display.screen_width(), runtime.display.screen_height());
  if (const StateSection* line = state.find(kLastLineTag); line && last_line_utf8) {
    base::StateReader in(line->bytes);
    *last_line_utf8 = in.text(4096);
  }
  if (text_section) {
    base::StateReader in(text_section->bytes);
    stream->load_state(in);
  }
  // Last, once nothing here reads the clock any more.
  runtime.platform.clock().set_readings_since_move(platform_part.clock_readings);
  return {};
}

}  // namespace kobu::services::states
