#include "engine/sprite_bank.h"

#include <cstdint>
#include <mutex>
#include <string_view>

#include "engine/runtime.h"
#include "gfx/frame_table.h"
#include "platform/text/text_encoding.h"
#include "screen/display_control.h"
#include "screen/scene.h"
#include "screen/sprite_hit.h"
#include "screen/sprite_list.h"
#include "screen/sprite_marks.h"
#include "vm/command_banks.h"
#include "vm/pop_routines.h"
#include "vm/script_context.h"
#include "vm/script_reports.h"

namespace kobu::engine {
namespace {

// The handlers work on the scene's sprites by their own names.
using namespace screen;

using vm::pop_ints;
using vm::ScriptContext;
using Lock = std::lock_guard<std::mutex>;

Scene& scene_of(ScriptContext& ctx) { return ctx.runtime().scene; }

// The handle checks of spset, spmove, spmove2 and spatr: each failure is a warning under
// the command's name and the command does nothing further. The checks read only what the
// main thread writes, so they run before the scene is locked (a report box pumps
// messages, and a repaint composes the scene).
Sprite* checked_sprite(ScriptContext& ctx, std::int32_t handle, std::string_view name) {
  Scene& scene = scene_of(ctx);
  const char* problem = nullptr;
  if (handle < 0) problem = "ハンドルが負数です";
  else if (static_cast<std::size_t>(handle) >= scene.sprites.size()) problem = "ハンドルが範囲を超えています";
  else if (!scene.sprites[static_cast<std::size_t>(handle)].in_use) problem = "使用していないスプライト番号です";
  if (problem) {
    vm::script_warning(ctx, name, platform::sjis(problem));
    return nullptr;
  }
  return &scene.sprites[static_cast<std::size_t>(handle)];
}

// The size of the screen picture; nothing before a display exists.
struct ScreenSize {
  std::int32_t width = 0, height = 0;
};
ScreenSize screen_size(const engine::Runtime& r) {
  if (!r.display_control) return {};
  return {r.display_control->screen_width(), r.display_control->screen_height()};
}

// 1 when the display is full screen, 0 otherwise.
std::int32_t fullscreen_state(const DisplayControl* d) { return d && d->fullscreen() == 1 ? 1 : 0; }

// 768: width, height, depth, sprites → −1 (no screen record), −2 (the resize failed) or
// the kind of display. Without a display there is no screen record to be had.
void screen_command(ScriptContext& ctx, std::int32_t) {
  const auto [width, height, depth, count] = pop_ints<4>(ctx);
  engine::Runtime& r = ctx.runtime();
  DisplayControl* d = r.display_control;
  if (!d) return vm::push_integer(ctx, -1);
  if (d->fullscreen() == 1) d->set_fullscreen(0);
  bool resize_failed = false;
  if (d->screen_exists()) {
    resize_failed = d->resize_screen(width, height, depth) != 0;
  } else {
    if (!d->create_screen(width, height, depth, count)) return vm::push_integer(ctx, -1);
    r.scene.create_sprites(count);
    d->set_fullscreen(d->configured_fullscreen());
  }
  d->refresh_fullscreen_offsets();
  vm::push_integer(ctx, resize_failed ? -2 : static_cast<std::int32_t>(d->kind()));
}

// 769: handle, frame, sx, sy, sw, sh. A frame number beyond the table changes nothing: it
// names no slot the sprite could show.
void spset(ScriptContext& ctx, std::int32_t) {
  const auto [handle, frame, sx, sy, sw, sh] = pop_ints<6>(ctx);
  Sprite* s = checked_sprite(ctx, handle, "spset");
  if (!s || frame >= gfx::FrameTable::kSlotCount) return;
  Scene& scene = scene_of(ctx);
  const gfx::FrameTable::Slot* slot = frame >= 0 ? &ctx.runtime().frames.slot(frame) : nullptr;
  const Lock lock(scene.mutex);
  if (slot && s->frame_slot == slot && s->src_x == sx && s->src_y == sy && s->src_w == sw && s->src_h == sh) return;
  s->src_x = sx;
  s->src_y = sy;
  if (slot) {
    s->frame_slot = slot;
    const gfx::Frame* f = slot->get();
    s->src_w = sw > 0 || !f ? sw : f->width;
    s->src_h = sh > 0 || !f ? sh : f->height;
  }
  sprite_rect_changed(scene, *s);
}

// 770: handle, flags, x, y, w, h, priority, angle (real).
void spmove(ScriptContext& ctx, std::int32_t) {
  const float angle = vm::ngetreal(ctx);
  auto [handle, flags_value, x, y, w, h, priority] = pop_ints<7>(ctx);
  Sprite* s = checked_sprite(ctx, handle, "spmove");
  if (!s) return;
  const auto flags = static_cast<std::uint32_t>(flags_value);
  if (flags == s->flags && x == s->x && y == s->y && w == s->w && h == s->h && priority == s->priority &&
      angle == s->angle)
    return;
  if (w <= 0) w = s->src_w;
  if (h <= 0) h = s->src_h;
  Scene& scene = scene_of(ctx);
  const Lock lock(scene.mutex);
  const std::int32_t old_priority = s->priority;
  const bool changed = flags != s->flags || x != s->x || y != s->y || w != s->w || h != s->h ||
                       angle != s->angle || priority != old_priority;
  if (old_priority >= 0 && changed) mark_sprite(scene, *s);
  s->flags = flags;
  s->x = x;
  s->y = y;
  s->w = w;
  s->h = h;
  s->angle = angle;
  // A sprite being shown is marked by its new rectangle although its stored priority is
  // still the old one.
  if (priority >= 0) mark_sprite(scene, *s);
  if (priority != old_priority) {
    unlink_sprite(scene, *s);
    if (priority >= 0) link_sprite(scene, *s, priority);
    s->priority = priority;
  }
}

// 771: → the lowest free handle. The fields not listed keep the slot's previous values.
void spget(ScriptContext& ctx, std::int32_t) {
  Scene& scene = scene_of(ctx);
  for (std::size_t i = 0; i < scene.sprites.size(); ++i) {
    Sprite& s = scene.sprites[i];
    if (s.in_use) continue;
    {
      const Lock lock(scene.mutex);
      s.in_use = 1;
      s.frame_slot = nullptr;
      s.priority = -1;
      s.mask_frame = -1;
      s.mask_base = 0;
      s.mask_offset = 0;
      s.mask_gain = 1;
      s.prev = nullptr;
      s.next = nullptr;
    }
    return vm::push_integer(ctx, static_cast<std::int32_t>(i));
  }
  vm::script_error(ctx, "spget", platform::sjis("スプライトが足りません"));
  vm::push_integer(ctx, -1);
}

// 772: handle. The freed slot keeps its other fields until the next spget.
void spreset(ScriptContext& ctx, std::int32_t) {
  const std::int32_t handle = vm::ngetint(ctx);
  Scene& scene = scene_of(ctx);
  if (handle < 0 || static_cast<std::size_t>(handle) >= scene.sprites.size())
    return vm::script_error(ctx, "spreset", vm::sjis_printf("無効なスプライト番号「%d」です", handle));
  Sprite& s = scene.sprites[static_cast<std::size_t>(handle)];
  if (!s.in_use) return vm::script_error(ctx, "spreset", vm::sjis_printf("%dは使用していないスプライト番号です", handle));
  const Lock lock(scene.mutex);
  sprite_rect_changed(scene, s);
  unlink_sprite(scene, s);
  s.in_use = 0;
}

// 773 and 779: two and one ignored integers.
void spnop2(ScriptContext& ctx, std::int32_t) { pop_ints<2>(ctx); }
void spnop1(ScriptContext& ctx, std::int32_t) { vm::ngetint(ctx); }

// 774: handle, x, y. The rotation is not taken into account.
void spmove2(ScriptContext& ctx, std::int32_t) {
  const auto [handle, x, y] = pop_ints<3>(ctx);
  Sprite* s = checked_sprite(ctx, handle, "spmove2");
  if (!s) return;
  Scene& scene = scene_of(ctx);
  const Lock lock(scene.mutex);
  sprite_rect_changed(scene, *s);
  s->x = x;
  s->y = y;
  sprite_rect_changed(scene, *s);
}

// 775: one ignored integer → 0.
void spzero(ScriptContext& ctx, std::int32_t) {
  vm::ngetint(ctx);
  vm::push_integer(ctx, 0);
}

// 776: layer, x, y, alpha. A layer outside 0..15 has no table entries: the command is
// ignored.
void splayer(ScriptContext& ctx, std::int32_t) {
  const auto [layer, x, y, alpha] = pop_ints<4>(ctx);
  if (layer < 0 || layer >= LayerTables::kCount) return;
  Scene& scene = scene_of(ctx);
  const ScreenSize size = screen_size(ctx.runtime());
  const auto n = static_cast<std::size_t>(layer);
  const Lock lock(scene.mutex);
  LayerTables& t = scene.layers;
  if (x != t.x[n] || y != t.y[n] || alpha != t.alpha[n]) {
    scene.region.widen(0, 0);
    scene.region.widen(size.width, size.height);
  }
  t.x[n] = x;
  t.y[n] = y;
  t.alpha[n] = alpha;
}

// 777: amplitude, first row, end row, amp freq, phase freq, row freq (reals). Only the
// composer, on the main thread, reads them.
void spwave(ScriptContext& ctx, std::int32_t) {
  WaveParameters& wave = scene_of(ctx).wave;
  wave.row_freq = vm::ngetreal(ctx);
  wave.phase_freq = vm::ngetreal(ctx);
  wave.amp_freq = vm::ngetreal(ctx);
  const auto [amplitude, first_row, end_row] = pop_ints<3>(ctx);
  wave.amplitude = amplitude;
  wave.first_row = first_row;
  wave.end_row = end_row;
}

// 778: selector → metrics, or the full-screen state after a window request. The system
// layer knows one display, so the virtual desktop is the primary monitor.
void screeninfo(ScriptContext& ctx, std::int32_t) {
  const std::int32_t selector = vm::ngetint(ctx);
  engine::Runtime& r = ctx.runtime();
  DisplayControl* d = r.display_control;
  const platform::Size desktop = r.platform.desktop_size();
  const auto client = [&r] { return r.platform.windows().client_size(r.state.main_window); };
  std::int32_t result = 0;
  switch (selector) {
    case -2:
    case -4: result = desktop.width; break;
    case -3:
    case -5: result = desktop.height; break;
    case -6: result = d ? d->screen_width() : 0; break;
    case -7: result = d ? d->screen_height() : 0; break;
    case -8: result = d ? d->display_depth() : 0; break;
    case -9: result = client().width; break;
    case -10: result = client().height; break;
    default:
      if (selector == 0 && d && d->fullscreen() == 1) d->set_fullscreen(0);
      if (selector == 1 && d && d->fullscreen() == 0) d->show_maximized();
      result = fullscreen_state(d);
      break;
  }
  vm::push_integer(ctx, result);
}

// 782: handle, mask frame, base, offset, gain. A mask number outside the frame table is
// kept as given; the composer treats it as no mask, like an empty slot.
void spatr(ScriptContext& ctx, std::int32_t) {
  const auto [handle, mask, base, offset, gain] = pop_ints<5>(ctx);
  Sprite* s = checked_sprite(ctx, handle, "spatr");
  if (!s) return;
  Scene& scene = scene_of(ctx);
  const Lock lock(scene.mutex);
  sprite_rect_changed(scene, *s);
  s->mask_frame = mask;
  s->mask_base = base;
  s->mask_offset = offset;
  s->mask_gain = gain;
  sprite_rect_changed(scene, *s);
}

// 783: handle, x, y → the hit test of one sprite, or with a negative handle the handle of
// the hit sprite with the highest result (the lowest handle among equals), −1 for none.
void sphit(ScriptContext& ctx, std::int32_t) {
  const auto [handle, x, y] = pop_ints<3>(ctx);
  const Scene& scene = scene_of(ctx);
  // The test reads the alpha of sprites' pixels, which a picture may still be loading into.
  const std::lock_guard pixels(ctx.runtime().frames.pixels_mutex());
  if (handle >= 0) {
    const auto n = static_cast<std::size_t>(handle);
    return vm::push_integer(ctx, n < scene.sprites.size() ? sprite_hit(scene.sprites[n], scene.layers, x, y) : -1);
  }
  std::int32_t best = -1;
  std::int32_t best_result = -1;
  for (std::size_t i = 0; i < scene.sprites.size(); ++i) {
    const std::int32_t result = sprite_hit(scene.sprites[i], scene.layers, x, y);
    if (result > best_result) {
      best_result = result;
      best = static_cast<std::int32_t>(i);
    }
  }
  vm::push_integer(ctx, best);
}

// 780, 781 and the numbers above 783 have no command.
constexpr vm::CommandEntry kSpriteCommands[] = {
    {768, "screen", screen_command},
    {769, "spset", spset},
    {770, "spmove", spmove},
    {771, "spget", spget},
    {772, "spreset", spreset},
    {773, "spnop2", spnop2},
    {774, "spmove2", spmove2},
    {775, "spzero", spzero},
    {776, "splayer", splayer},
    {777, "spwave", spwave},
    {778, "screeninfo", screeninfo},
    {779, "spnop1", spnop1},
    {782, "spatr", spatr},
    {783, "sphit", sphit},
};

}  // namespace

bool register_sprite_bank(engine::Runtime& runtime) {
  return runtime.machine.register_bank(vm::CommandBank::Sprites, kSpriteCommands);
}

}  // namespace kobu::engine
