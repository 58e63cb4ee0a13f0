// Every fixed table of one runtime full at the same time, in a headless run with a real
// display: a screen with the longest sprite table, every frame slot taken, every sprite
// shown, every task slot running, every sound channel streaming and every value of the pool in
// use. The program must go on
// working (scheduling, composing and presenting) and then tear down without fault. What
// each table costs is printed, for docs/reliability.md.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics_bank.h"
#include "engine/runtime.h"
#include "engine/sprite_bank.h"
#include "engine/system_bank.h"
#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "tests/support/sound_files.h"
#include "tests/support/temp_dir.h"
#include "tests/vm/bytecode_builder.h"
#include "vm/command_banks.h"
#include "vm/pop_routines.h"
#include "vm/tasks.h"

namespace kobu::engine {
namespace {

using vm::testing::Bytecode;

constexpr std::int32_t kSprites = screen::Scene::kMaxSprites;
constexpr std::int32_t kFrames = gfx::FrameTable::kSlotCount;
constexpr std::int32_t kFrameSide = 16;
constexpr std::int32_t kSpriteSide = 4;

// What the process holds: resident pages, and the bytes malloc has handed out (0 where a
// sanitizer's allocator stands in for malloc's).
struct MemoryUse {
  std::int64_t resident = 0;
  std::int64_t allocated = 0;

  static MemoryUse now() {
    MemoryUse m;
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, pages = 0;
    if (statm >> size >> pages) m.resident = pages * 4096;
#ifdef __EMSCRIPTEN__
    // The web's malloc (dlmalloc) has the older form only.
    const struct mallinfo info = mallinfo();
#else
    const struct mallinfo2 info = mallinfo2();
#endif
    m.allocated = static_cast<std::int64_t>(info.uordblks + info.hblkhd);
    return m;
  }
};

struct FullRun {
  kobu::testing::TempDir dir;
  platform::HeadlessPlatform platform;
  Runtime runtime{platform};
  std::unique_ptr<vm::ScriptContext> ctx;

  FullRun() {
    platform.dialogs().set_transcript(nullptr);
    // A second of music every channel loops.
    dir.write("game/loop.ogg", kobu::testing::encode_ogg(kobu::testing::sine_frames(1.0, 44100, 2, 440, 0.2), 2, 44100));
    runtime.settings.data_folder = platform.files().engine_path(dir / "game").value();
    platform.files().set_current_directory(runtime.settings.data_folder);
    runtime.settings.use_directx = 0;
    runtime.settings.directx_version = 0x40009;
    runtime.settings.directx_revision = 904;
    // The main window; its destruction is the quit a script error asks for.
    platform.windows().register_class({"KobuStageShell", [this](const platform::Message& m) -> std::intptr_t {
                                         if (m.message == platform::WM_DESTROY) {
                                           runtime.state.quit_flag = 2;
                                           runtime.state.main_window = platform::kNoWindow;
                                         }
                                         return platform.windows().default_window_procedure(m);
                                       }});
    platform::WindowParams params;
    params.class_name = "KobuStageShell";
    const platform::PixelRect client = runtime.display.initial_client_rect();
    params.width = client.width;
    params.height = client.height;
    runtime.state.main_window = platform.windows().create_window(params);
    platform.windows().show_window(runtime.state.main_window, platform::SW_SHOWNORMAL);
    runtime.display.init_display();
    runtime.display.set_display_mode(0);
    register_system_bank(runtime);
    register_graphics_bank(runtime);
    register_sprite_bank(runtime);
    // Every task runs this: wait a second, again and again.
    Bytecode idle;
    const auto top = idle.label();
    idle.bind(top).push_int(1000).call_command(256).push_label(top).call_command(1);
    const std::vector<std::uint8_t> image = idle.image();
    runtime.machine.set_resource_loader([image](std::string_view, std::vector<std::uint8_t>& bytes) {
      bytes = image;
      return static_cast<std::int32_t>(bytes.size());
    });
    ctx = vm::create_context(runtime.machine);
  }
  ~FullRun() { vm::destroy_context(std::move(ctx)); }

  // A command with integer arguments in script order; the integer it pushed.
  std::int32_t call(std::int32_t number, std::initializer_list<std::int32_t> args) {
    for (const std::int32_t a : args) vm::push_integer(*ctx, a);
    vm::dispatch_command(*ctx, number);
    return vm::ngetint(*ctx);
  }
  void spmove(std::int32_t handle, std::int32_t x, std::int32_t y, std::int32_t priority) {
    for (const std::int32_t a : {handle, 0, x, y, 0, 0, priority}) vm::push_integer(*ctx, a);
    vm::push_new(*ctx, vm::Value::of_real(0.0f));
    vm::dispatch_command(*ctx, 770);
  }
  void pass() {
    platform.clock().advance_ms(1001);
    vm::run_due_tasks(runtime.machine, runtime.diagnostics.clock_ms());
  }
  void present() {
    runtime.scene.mark_whole_screen(640, 480);
    runtime.display.present_screen();
  }
  std::int32_t shown_sprites() const {
    std::int32_t n = 0;
    for (const screen::Sprite* s = runtime.scene.display_list_head; s && n <= kSprites; s = s->next) ++n;
    return n;
  }
};

struct Step {
  const char* table;
  std::function<void(FullRun&)> fill;
};

TEST(FullTables, EveryTableFullAtOnceKeepsRunningAndTearsDownCleanly) {
  const MemoryUse start = MemoryUse::now();
  auto run = std::make_unique<FullRun>();
  const Step steps[] = {
      {"screen 640 x 480 with 65536 sprite records",
       [](FullRun& r) {
         EXPECT_EQ(r.call(768, {640, 480, 0, kSprites}), 0);
         EXPECT_EQ(r.runtime.scene.sprites.size(), static_cast<std::size_t>(kSprites));
       }},
      {"8192 frames of 16 x 16 pixels, 32 bits",
       [](FullRun& r) {
         for (std::int32_t n = 0; n < kFrames; ++n) ASSERT_EQ(r.call(512, {kFrameSide, kFrameSide, 32, 0}), n);
         EXPECT_EQ(r.runtime.frames.live_frames(), kFrames);
       }},
      {"65536 sprites shown, each a 4 x 4 part of a frame",
       [](FullRun& r) {
         // spget looks for the lowest free handle from 0, so taking all 65536 through it
         // checks two billion slots; the first ones are taken that way, the others as
         // spget takes them.
         for (std::int32_t h = 0; h < kSprites; ++h) {
           if (h < 256) {
             ASSERT_EQ(r.call(771, {}), h);
           } else {
             screen::Sprite& s = r.runtime.scene.sprites[static_cast<std::size_t>(h)];
             s.in_use = 1;
             s.mask_gain = 1;
           }
           for (const std::int32_t a : {h, h % kFrames, 0, 0, kSpriteSide, kSpriteSide}) vm::push_integer(*r.ctx, a);
           vm::dispatch_command(*r.ctx, 769);
           // Each new sprite in front of the ones before: a display list is walked from the
           // back to where a sprite's priority belongs.
           r.spmove(h, (h * 7) % 640, (h / 91) % 480, kSprites - h);
         }
         EXPECT_EQ(r.shown_sprites(), kSprites);
         r.present();
       }},
      {"256 tasks",
       [](FullRun& r) {
         ASSERT_TRUE(r.runtime.machine.start_main_task("tarnwick"));
         vm::ScriptContext& main = *r.runtime.machine.tasks().at(0);
         for (std::int32_t s = 1; s < vm::kMaxTasks; ++s) {
           // What `n = spawn("idle")` leaves on the stack: the variable, then the name.
           vm::push_integer(main, 0);
           vm::push_value(main, vm::make_string(r.runtime.machine, "idle"));
           ASSERT_EQ(vm::spawn_task(main), s);
           ASSERT_EQ(vm::ngetint(main), s);
           vm::ngetint(main);
         }
         EXPECT_EQ(r.runtime.machine.tasks().occupied(), vm::kMaxTasks);
         r.pass();
         r.pass();
         EXPECT_EQ(r.runtime.machine.tasks().occupied(), vm::kMaxTasks);
       }},
      {"32 sound channels, each streaming Ogg Vorbis",
       [](FullRun& r) {
         audio::SoundSystem& sound = r.runtime.sound;
         sound.sound_open_device();
         for (std::int32_t c = 0; c < 32; ++c) {
           ASSERT_EQ(sound.lowest_free_slot(), std::optional<std::int32_t>(c));
           sound.put(c, sound.channel_load("loop.ogg", 1));
           sound.channel_play(*sound.channel_at(c), 0, 0, 0, 1);
         }
         EXPECT_EQ(sound.lowest_free_slot(), std::nullopt);
         r.pass();
       }},
      {"value pool full (32768 values, strings of 16 bytes)",
       [](FullRun& r) {
         vm::Machine& m = r.runtime.machine;
         std::int32_t in_use = 0;
         for (vm::ValueHandle h = 0; h < m.pool().size(); ++h) in_use += m.pool().in_use(h) ? 1 : 0;
         std::int32_t made = 0;
         while (vm::make_string(m, "sixteen bytes..!") != vm::kNoValue) ++made;
         EXPECT_EQ(m.pool().size(), vm::kDefaultPoolSize);
         EXPECT_EQ(made, vm::kDefaultPoolSize - in_use);
         EXPECT_EQ(m.pool().allocate(), vm::kNoValue);
       }},
  };
  std::vector<std::string> lines;
  for (const Step& step : steps) {
    const MemoryUse before = MemoryUse::now();
    step.fill(*run);
    if (HasFatalFailure()) return;
    const MemoryUse after = MemoryUse::now();
    char line[200];
    std::snprintf(line, sizeof line, "%-52s resident %+8.1f MB   allocated %+8.1f MB", step.table,
                  static_cast<double>(after.resident - before.resident) / 1e6,
                  static_cast<double>(after.allocated - before.allocated) / 1e6);
    lines.emplace_back(line);
  }

  // Everything full at once: the screen is composed again and the tasks are scheduled.
  run->present();
  run->pass();
  EXPECT_EQ(run->shown_sprites(), kSprites);
  EXPECT_EQ(run->runtime.frames.live_frames(), kFrames);
  // The pool ran out while it was filled and again for the main task's first push; the
  // wait found no number and the jump no label, and that report ended the run.
  std::vector<std::string> reports;
  for (const auto& box : run->platform.dialogs().boxes()) reports.push_back(box.caption + " / " + box.text);
  const std::string full_pool = platform::sjis("システムの警告 / 変数使用数が最大値を超えました");
  EXPECT_EQ(reports, (std::vector<std::string>{full_pool, full_pool,
                                               "goto in -1(13:tarnwick) / " + platform::sjis("パラメータが変です")}));
  EXPECT_EQ(run->runtime.state.quit_flag, 2);
  EXPECT_EQ(run->runtime.machine.tasks().occupied(), vm::kMaxTasks);

  const MemoryUse full = MemoryUse::now();
  run.reset();
  const MemoryUse end = MemoryUse::now();
  std::printf("full tables, memory of each (this build):\n");
  for (const std::string& l : lines) std::printf("  %s\n", l.c_str());
  std::printf("  %-52s resident %+8.1f MB   allocated %+8.1f MB\n", "all of it, from before the runtime",
              static_cast<double>(full.resident - start.resident) / 1e6,
              static_cast<double>(full.allocated - start.allocated) / 1e6);
  std::printf("  %-52s allocated %+8.1f MB\n", "left after the runtime went",
              static_cast<double>(end.allocated - start.allocated) / 1e6);
}

}  // namespace
}  // namespace kobu::engine
