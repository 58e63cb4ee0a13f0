#include "engine/graphics_bank.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime.h"
#include "gfx/blending_copies.h"
#include "gfx/dissolve.h"
#include "gfx/effect_copies.h"
#include "gfx/frame_table.h"
#include "gfx/map_copies.h"
#include "gfx/pixel_drawing.h"
#include "gfx/plain_copies.h"
#include "gfx/quad_copies.h"
#include "gfx/rotated_copies.h"
#include "gfx/scaled_copies.h"
#include "gfx/smooth_scaled_copies.h"
#include "gfx/triangle_copies.h"
#include "platform/dialogs.h"
#include "platform/text/text_encoding.h"
#include "screen/image_loader.h"
#include "screen/text_drawing.h"
#include "vm/command_banks.h"
#include "vm/format_value.h"
#include "vm/pop_routines.h"
#include "vm/script_context.h"
#include "vm/script_reports.h"
#include "vm/variables.h"

namespace kobu::engine {
namespace {

// The handlers call the frame operations by their own names.
using namespace gfx;
using vm::ScriptContext;

// The depth of frames that `bmpload` makes to fit a picture, when the script does not ask
// for the picture's own depth. It is the screen image's depth; until the screen exists the
// screen image is taken to be 32-bit, the depth every display back end composes in.
constexpr std::int32_t kScreenImageBits = 32;

engine::Runtime& runtime_of(ScriptContext& ctx) { return ctx.runtime(); }
FrameTable& frames_of(ScriptContext& ctx) { return runtime_of(ctx).frames; }

std::uint32_t colour_of(std::int32_t v) { return static_cast<std::uint32_t>(v); }

void raise(ScriptContext& ctx, const ScriptFault& fault) { vm::script_error(ctx, fault.name, fault.message); }

using vm::pop_ints;

// N real arguments in script order, as pop_ints.
template <std::size_t N>
std::array<float, N> pop_reals(ScriptContext& ctx) {
  std::array<float, N> values{};
  for (std::size_t i = N; i-- > 0;) values[i] = vm::ngetreal(ctx);
  return values;
}

// A frame argument and the name its errors are reported under.
struct FrameArg {
  std::int32_t number;
  std::string_view name;
};

// Checks the frame arguments in order (the first bad one is reported and ends the
// command), then waits for the background loads of each. The frames are looked up again
// after the waits, which pump messages: a frame that has gone meanwhile ends the command.
template <std::size_t N>
std::optional<std::array<Frame*, N>> take_frames(ScriptContext& ctx, const std::array<FrameArg, N>& args) {
  FrameTable& table = frames_of(ctx);
  for (const FrameArg& a : args) {
    if (std::optional<ScriptFault> fault = table.check_frame(a.number, a.name)) {
      raise(ctx, *fault);
      return std::nullopt;
    }
  }
  for (const FrameArg& a : args) {
    if (Frame* f = table.at(a.number)) table.wait_frame_loads(*f);
  }
  std::array<Frame*, N> frames{};
  for (std::size_t i = 0; i < N; ++i) {
    frames[i] = table.at(args[i].number);
    if (!frames[i]) return std::nullopt;
  }
  return frames;
}

Frame* take_frame(ScriptContext& ctx, std::int32_t number, std::string_view name) {
  const auto f = take_frames<1>(ctx, {FrameArg{number, name}});
  return f ? (*f)[0] : nullptr;
}

// A frame that the command uses without the check (commands 548 and 549): an invalid or
// destroyed number gives null, which those operations treat as a frame with no pixels.
Frame* unchecked_frame(ScriptContext& ctx, std::int32_t number) {
  FrameTable& table = frames_of(ctx);
  if (Frame* f = table.at(number)) table.wait_frame_loads(*f);
  return table.at(number);
}

// --- Frame management ------------------------------------------------------------------

// 512: width, height, bits, mode.
void frame(ScriptContext& ctx, std::int32_t) {
  const auto [width, height, bits, mode] = pop_ints<4>(ctx);
  const FrameResult r = frames_of(ctx).frame_command(width, height, bits, mode);
  if (r.fault) raise(ctx, *r.fault);
  vm::push_integer(ctx, r.value);
}

// 522: frame.
void killframe(ScriptContext& ctx, std::int32_t) {
  const std::int32_t number = vm::ngetint(ctx);
  if (std::optional<ScriptFault> fault = frames_of(ctx).killframe(number)) raise(ctx, *fault);
}

// 523: one ignored int; always 0.
void ignored_query(ScriptContext& ctx, std::int32_t) {
  vm::ngetint(ctx);
  vm::push_integer(ctx, 0);
}

// 524: frame, what. −2 and −3 are the table and sprite statistics, not frames.
void framesize(ScriptContext& ctx, std::int32_t) {
  const std::int32_t what = vm::ngetint(ctx);
  const std::int32_t number = vm::ngetint(ctx);
  if (number != -2 && number != -3 && !take_frame(ctx, number, "framesize")) return vm::push_integer(ctx, 0);
  // Until the screen makes the sprite table, the sprite statistics count an empty one.
  const screen::Scene& scene = runtime_of(ctx).scene;
  const FrameResult r = frames_of(ctx).framesize(number, what, scene.has_sprites() ? &scene : nullptr);
  if (r.fault) raise(ctx, *r.fault);
  vm::push_integer(ctx, r.value);
}

// --- Pictures ---------------------------------------------------------------------------

// 513 (foreground) and 550 (background): frame, x, y, name, alpha_a, alpha_b, mode. A name
// that is not a string is treated as a file that is not there: nothing is loaded, and a
// command that was to make a frame gives −1.
void bmpload(ScriptContext& ctx, std::int32_t number) {
  engine::Runtime& r = runtime_of(ctx);
  vm::Machine& m = ctx.machine();
  const std::int32_t mode = vm::ngetint(ctx);
  const std::int32_t alpha_b = vm::ngetint(ctx);
  const std::int32_t alpha_a = vm::ngetint(ctx);
  const vm::ValueHandle name_value = vm::ngetvar(ctx, true);
  const vm::Value* v = m.pool().find(name_value);
  const bool is_string = v && v->type == vm::ValueType::String;
  const std::string name(m.pool().text(name_value));
  vm::value_release(m, name_value);
  const std::int32_t y = vm::ngetint(ctx);
  const std::int32_t x = vm::ngetint(ctx);
  std::int32_t target = vm::ngetint(ctx);
  const std::int32_t background = number == 550 ? 1 : 0;

  if (target < 0) {
    // A picture whose header no frame can be made for (or that claims more than its file
    // holds) is refused as a file that is not there.
    const std::optional<screen::PictureSize> size =
        is_string ? r.images.probe_new_frame_size(name) : std::nullopt;
    if (!size) return vm::push_integer(ctx, -1);
    // A frame that cannot be had, for want of a slot or of memory, is the system's one
    // "cannot create" error of this command.
    const auto cannot_create = [&] {
      vm::script_error(ctx, "frame in bmpload", platform::sjis("フレーム枚数が最大数を越えました"));
      vm::push_integer(ctx, -1);
    };
    const std::optional<std::int32_t> free = r.frames.first_free_slot();
    if (!free) return cannot_create();
    MadeFrame made = mode == 2 ? r.frames.make(size->width, size->height, size->depth, 2)
                               : r.frames.make(size->width, size->height, kScreenImageBits, mode);
    // A size from the header that no frame can have (a depth of its own that is negative,
    // an area past the largest frame) is the file's fault: no frame, as for a missing file.
    if (made.refusal == FrameRefusal::Size) return vm::push_integer(ctx, -1);
    if (!made.frame) return cannot_create();
    r.frames.install(*free, std::move(made.frame));
    target = *free;
    vm::push_integer(ctx, target);
  }
  Frame* f = take_frame(ctx, target, "bmpload");
  if (!f || !is_string) return;
  r.images.load_image(*f, x, y, name, alpha_a, alpha_b, background);
}

// --- Pixels, lines and fills --------------------------------------------------------------

// 514: frame, x, y, colour.
void pset_command(ScriptContext& ctx, std::int32_t) {
  const auto [number, x, y, colour] = pop_ints<4>(ctx);
  if (Frame* f = take_frame(ctx, number, "pset")) pset(frames_of(ctx).draw_context(), *f, x, y, colour_of(colour));
}

// 532: frame, x, y.
void point_command(ScriptContext& ctx, std::int32_t) {
  const auto [number, x, y] = pop_ints<3>(ctx);
  const Frame* f = take_frame(ctx, number, "point");
  vm::push_integer(ctx, f ? point(*f, x, y) : -1);
}

// 515: frame, x1, y1, x2, y2, colour.
void line_command(ScriptContext& ctx, std::int32_t) {
  const auto [number, x1, y1, x2, y2, colour] = pop_ints<6>(ctx);
  if (Frame* f = take_frame(ctx, number, "line"))
    line(frames_of(ctx).draw_context(), *f, x1, y1, x2, y2, colour_of(colour));
}

using FillOperation = void (*)(const DrawContext&, Frame&, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                               std::uint32_t);

// 516 and 529: frame, x, y, w, h, colour.
template <FillOperation Fill>
void fill_command(ScriptContext& ctx, std::int32_t number) {
  const auto [frame_number, x, y, w, h, colour] = pop_ints<6>(ctx);
  if (Frame* f = take_frame(ctx, frame_number, number == 516 ? "full" : "fulla"))
    Fill(frames_of(ctx).draw_context(), *f, x, y, w, h, colour_of(colour));
}

// 525: frame, x, y, w, h, colour, lo, hi.
void shufull_command(ScriptContext& ctx, std::int32_t) {
  const auto [number, x, y, w, h, colour, lo, hi] = pop_ints<8>(ctx);
  if (Frame* f = take_frame(ctx, number, "shufull"))
    shufull(frames_of(ctx).draw_context(), *f, x, y, w, h, colour_of(colour), lo, hi);
}

// 547: frame, what; with what 4 the variable before them receives the whole box.
void clip_command(ScriptContext& ctx, std::int32_t) {
  const std::int32_t what = vm::ngetint(ctx);
  const std::int32_t number = vm::ngetint(ctx);
  const std::int32_t variable = what == 4 ? vm::ngetbody(ctx) : -1;
  const Frame* f = take_frame(ctx, number, "clip");
  if (what != 4) return vm::push_integer(ctx, f ? clip(*f, what) : -1);
  if (!f || variable < 0 || !vm::resize_variable(ctx, variable, 4, 0)) return;
  const ClipBox box = clip_box(*f);
  vm::Machine& m = ctx.machine();
  vm::Variable* var = m.variables().find(variable);
  if (!var) return;
  const std::int32_t values[] = {box.min_x, box.min_y, box.max_x, box.max_y};
  for (std::size_t i = 0; i < var->slots.size() && i < 4; ++i) {
    vm::value_release(m, var->slots[i]);
    var->slots[i] = vm::alloc_value(m);
    if (var->slots[i] != vm::kNoValue) m.pool()[var->slots[i]] = vm::Value::of_integer(values[i]);
  }
}

// --- Copies -------------------------------------------------------------------------------

using CopyOperation = void (*)(const DrawContext&, Frame&, std::int32_t, std::int32_t, Frame&, std::int32_t,
                               std::int32_t, std::int32_t, std::int32_t);

// The check names of a two-frame command: "<name>(sour)" then "<name>(dist)" or
// "<name>(dest)".
struct CopyNames {
  std::string source, dest;
};
CopyNames copy_names(std::string_view name, std::string_view dest_word) {
  return {std::string(name) + "(sour)", std::string(name) + "(" + std::string(dest_word) + ")"};
}

struct CopyArgs {
  std::int32_t source, sx, sy, dest, dx, dy, w, h;
};
// Pops source, sx, sy, dest, dx, dy, w, h (the last first).
CopyArgs pop_copy_args(ScriptContext& ctx) {
  const auto [source, sx, sy, dest, dx, dy, w, h] = pop_ints<8>(ctx);
  return {source, sx, sy, dest, dx, dy, w, h};
}

std::optional<std::array<Frame*, 2>> take_copy_frames(ScriptContext& ctx, const CopyArgs& a, const CopyNames& n) {
  return take_frames<2>(ctx, {FrameArg{a.source, n.source}, FrameArg{a.dest, n.dest}});
}

// 517, 518 and 538: source, sx, sy, dest, dx, dy, w, h; errors under "(sour)"/"(dist)".
template <CopyOperation Copy>
void copy_command(ScriptContext& ctx, std::int32_t number) {
  const CopyArgs a = pop_copy_args(ctx);
  const std::string_view name = number == 517 ? "copy" : number == 518 ? "ccopy" : "ncopy";
  if (const auto f = take_copy_frames(ctx, a, copy_names(name, "dist")))
    Copy(frames_of(ctx).draw_context(), *(*f)[0], a.sx, a.sy, *(*f)[1], a.dx, a.dy, a.w, a.h);
}

// 535: source, sx, sy, dest, dx, dy, w, h, colour.
void gcopy_command(ScriptContext& ctx, std::int32_t) {
  const std::int32_t tint = vm::ngetint(ctx);
  const CopyArgs a = pop_copy_args(ctx);
  if (const auto f = take_copy_frames(ctx, a, copy_names("gcopy", "dist")))
    gcopy(frames_of(ctx).draw_context(), *(*f)[0], a.sx, a.sy, *(*f)[1], a.dx, a.dy, a.w, a.h, colour_of(tint));
}

// 526: source, sx, sy, dest, dx, dy, w, h, lo, hi; errors under "(sour)"/"(dest)".
void shucopy_command(ScriptContext& ctx, std::int32_t) {
  const std::int32_t hi = vm::ngetint(ctx);
  const std::int32_t lo = vm::ngetint(ctx);
  const CopyArgs a = pop_copy_args(ctx);
  if (const auto f = take_copy_frames(ctx, a, copy_names("shucopy", "dest")))
    shucopy(frames_of(ctx).draw_context(), *(*f)[0], a.sx, a.sy, *(*f)[1], a.dx, a.dy, a.w, a.h, lo, hi);
}

// --- Blending copies ----------------------------------------------------------------------

bool use_mmx(ScriptContext& ctx) { return runtime_of(ctx).settings.use_mmx != 0; }

// 530: source, sx, sy, dest, dx, dy, w, h, ratio; errors under "(sour)"/"(dist)".
void blendcopy_command(ScriptContext& ctx, std::int32_t) {
  const std::int32_t ratio = vm::ngetint(ctx);
  const CopyArgs a = pop_copy_args(ctx);
  if (const auto f = take_copy_frames(ctx, a, copy_names("blendcopy", "dist")))
    blendcopy(frames_of(ctx).draw_context(), *(*f)[0], a.sx, a.sy, *(*f)[1], a.dx, a.dy, a.w, a.h, ratio);
}

// 527: source1, x1, y1, source2, x2, y2, dest, dx, dy, w, h, ratio.
void acopy_command(ScriptContext& ctx, std::int32_t) {
  const auto [source1, x1, y1, source2, x2, y2, dest, dx, dy, w, h, ratio] = pop_ints<12>(ctx);
  const auto f = take_frames<3>(
      ctx, {FrameArg{source1, "acopy(sour1)"}, FrameArg{source2, "acopy(sour2)"}, FrameArg{dest, "acopy(dest)"}});
  if (f)
    acopy(frames_of(ctx).draw_context(), *(*f)[0], x1, y1, *(*f)[1], x2, y2, *(*f)[2], dx, dy, w, h, ratio,
          use_mmx(ctx));
}

// 536: source1, x1, y1, source2, x2, y2, mask, mx, my, dest, dx, dy, w, h, base, offset,
// gain. The mask is used without the check: an invalid or destroyed mask is a frame without
// pixels, so nothing is drawn and the clipped rectangle is still marked.
void acmcopy_command(ScriptContext& ctx, std::int32_t) {
  const auto [source1, x1, y1, source2, x2, y2, mask, mx, my, dest, dx, dy, w, h, base, offset, gain] = pop_ints<17>(ctx);
  const std::array<FrameArg, 3> checked{FrameArg{source1, "acmcopy(sour1)"}, FrameArg{source2, "acmcopy(sour2)"},
                                        FrameArg{dest, "acmcopy(dest)"}};
  if (!take_frames<3>(ctx, checked)) return;
  const Frame* m = unchecked_frame(ctx, mask);
  // Waiting for the mask pumps messages too: the checked frames are looked up once more.
  FrameTable& table = frames_of(ctx);
  Frame* s1 = table.at(source1);
  Frame* s2 = table.at(source2);
  Frame* d = table.at(dest);
  if (!s1 || !s2 || !d) return;
  acmcopy(table.draw_context(), *s1, x1, y1, *s2, x2, y2, m, mx, my, *d, dx, dy, w, h, base, offset, gain,
          use_mmx(ctx));
}

// --- Effect copies ------------------------------------------------------------------------

// 534: source, sx, sy, dest, dx, dy, w, h, size, mode; errors under "(sour)"/"(dest)".
void mozcopy_command(ScriptContext& ctx, std::int32_t) {
  const std::int32_t mode = vm::ngetint(ctx);
  const std::int32_t size = vm::ngetint(ctx);
  const CopyArgs a = pop_copy_args(ctx);
  if (const auto f = take_copy_frames(ctx, a, copy_names("mozcopy", "dest")))
    mozcopy(frames_of(ctx).draw_context(), *(*f)[0], a.sx, a.sy, *(*f)[1], a.dx, a.dy, a.w, a.h, size, mode);
}

// 537: source, sx, sy, map, mx, my, dest, dx, dy, w, h, strength.
void modcopy_command(ScriptContext& ctx, std::int32_t) {
  const auto [source, sx, sy, map, mx, my, dest, dx, dy, w, h, strength] = pop_ints<12>(ctx);
  const auto f = take_frames<3>(
      ctx, {FrameArg{source, "modcopy(sour1)"}, FrameArg{map, "modcopy(sour2)"}, FrameArg{dest, "modcopy(dest)"}});
  if (f)
    modcopy(frames_of(ctx).draw_context(), *(*f)[0], sx, sy, *(*f)[1], mx, my, *(*f)[2], dx, dy, w, h, strength);
}

// 540: source, sx, sy, layer, lx, ly, dest, dx, dy, w, h, ratio.
void pscopydiv_command(ScriptContext& ctx, std::int32_t) {
  const auto [source, sx, sy, layer, lx, ly, dest, dx, dy, w, h, ratio] = pop_ints<12>(ctx);
  const auto f = take_frames<3>(ctx, {FrameArg{source, "pscopydiv(sour1)"}, FrameArg{layer, "pscopydiv(sour2)"},
                                      FrameArg{dest, "pscopydiv(dest)"}});
  FrameTable& table = frames_of(ctx);
  if (f)
    pscopydiv(table.draw_context(), table.reciprocal_table(), *(*f)[0], sx, sy, *(*f)[1], lx, ly, *(*f)[2], dx, dy,
              w, h, ratio);
}

// 545: source, sx, sy, dest, dx, dy, w, h, table. The table variable comes first off the
// stack and must be a one-dimensional array of 256 elements; each element's payload is
// read as an integer, an empty element as 0. The frames the table names are not checked,
// but their background loads are waited for before they are read.
void cnvcopy_command(ScriptContext& ctx, std::int32_t) {
  vm::Machine& m = ctx.machine();
  const std::int32_t variable = vm::ngetbody(ctx);
  const vm::Variable* var = variable >= 0 ? m.variables().find(variable) : nullptr;
  if (!var || var->dim1 != 256 || var->dim2 != 0 || var->slots.size() != 256) {
    vm::script_error(ctx, "cnvcopy", platform::sjis("変換テーブルは256要素の配列でなければなりません"));
    return;
  }
  ConversionTable entries{};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const vm::Value* v = m.pool().find(var->slots[i]);
    entries[i] = v ? v->integer() : 0;
  }
  const CopyArgs a = pop_copy_args(ctx);
  if (!take_copy_frames(ctx, a, copy_names("cnvcopy", "dest"))) return;
  FrameTable& table = frames_of(ctx);
  for (const std::int32_t e : entries) {
    if (const Frame* named = e >= 1 ? table.at(e) : nullptr) table.wait_frame_loads(*named);
  }
  // The waits pump messages: the checked frames are looked up once more.
  Frame* source = table.at(a.source);
  Frame* dest = table.at(a.dest);
  if (!source || !dest) return;
  cnvcopy(table.draw_context(), *source, a.sx, a.sy, *dest, a.dx, a.dy, a.w, a.h, entries,
          [&table](std::int32_t number) -> const Frame* { return table.at(number); });
}

// --- Geometric transforms ----------------------------------------------------------------

using ScaledOperation = void (*)(const DrawContext&, Frame&, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                 Frame&, std::int32_t, std::int32_t, std::int32_t, std::int32_t);

// 533 and 546: source, sx, sy, sw, sh, dest, dx, dy, dw, dh; errors under "(sour)"/"(dest)".
template <ScaledOperation Scale>
void scaled_command(ScriptContext& ctx, std::int32_t number) {
  const auto [source, sx, sy, sw, sh, dest, dx, dy, dw, dh] = pop_ints<10>(ctx);
  const CopyNames n = copy_names(number == 533 ? "zcopy" : "hzcopy", "dest");
  if (const auto f = take_frames<2>(ctx, {FrameArg{source, n.source}, FrameArg{dest, n.dest}}))
    Scale(frames_of(ctx).draw_context(), *(*f)[0], sx, sy, sw, sh, *(*f)[1], dx, dy, dw, dh);
}

// 539: source, sx (real), sy (real), dest, dx, dy, w, h, gamma (real); errors under
// "(sour)"/"(dist)".
void hqcopy_command(ScriptContext& ctx, std::int32_t) {
  const float gamma = vm::ngetreal(ctx);
  const auto [dest, dx, dy, w, h] = pop_ints<5>(ctx);
  const auto [sx, sy] = pop_reals<2>(ctx);
  const std::int32_t source = vm::ngetint(ctx);
  const CopyNames n = copy_names("hqcopy", "dist");
  if (const auto f = take_frames<2>(ctx, {FrameArg{source, n.source}, FrameArg{dest, n.dest}}))
    hqcopy(frames_of(ctx).draw_context(), *(*f)[0], sx, sy, *(*f)[1], dx, dy, w, h, gamma);
}

// 542: source, sx, sy, sw, sh (reals), dest, dx, dy, w, h, angle (real, radians).
void copyrot_command(ScriptContext& ctx, std::int32_t) {
  const float angle = vm::ngetreal(ctx);
  const auto [dest, dx, dy, w, h] = pop_ints<5>(ctx);
  const auto [sx, sy, sw, sh] = pop_reals<4>(ctx);
  const std::int32_t source = vm::ngetint(ctx);
  const CopyNames n = copy_names("copyrot", "dest");
  if (const auto f = take_frames<2>(ctx, {FrameArg{source, n.source}, FrameArg{dest, n.dest}}))
    copyrot(frames_of(ctx).draw_context(), *(*f)[0], sx, sy, sw, sh, *(*f)[1], dx, dy, w, h, angle);
}

// 543: source, tx1, ty1, tx2, ty2, tx3, ty3 (reals), dest, x1, y1, x2, y2, x3, y3 (reals).
void copytrans_command(ScriptContext& ctx, std::int32_t) {
  const auto [x1, y1, x2, y2, x3, y3] = pop_reals<6>(ctx);
  const std::int32_t dest = vm::ngetint(ctx);
  const auto [tx1, ty1, tx2, ty2, tx3, ty3] = pop_reals<6>(ctx);
  const std::int32_t source = vm::ngetint(ctx);
  const CopyNames n = copy_names("copytrans", "dest");
  if (const auto f = take_frames<2>(ctx, {FrameArg{source, n.source}, FrameArg{dest, n.dest}}))
    copytrans(frames_of(ctx).draw_context(), *(*f)[0], tx1, ty1, tx2, ty2, tx3, ty3, *(*f)[1], x1, y1, x2, y2, x3,
              y3);
}

// 544: source, sl, st, sr, sb, dest, x1, y1, x2, y2, x3, y3, x4, y4 (reals).
void copytrape_command(ScriptContext& ctx, std::int32_t) {
  const auto [x1, y1, x2, y2, x3, y3, x4, y4] = pop_reals<8>(ctx);
  const auto [source, sl, st, sr, sb, dest] = pop_ints<6>(ctx);
  const CopyNames n = copy_names("copytrape", "dest");
  if (const auto f = take_frames<2>(ctx, {FrameArg{source, n.source}, FrameArg{dest, n.dest}}))
    copytrape(frames_of(ctx).draw_context(), *(*f)[0], sl, st, sr, sb, *(*f)[1], x1, y1, x2, y2, x3, y3, x4, y4);
}

// 551: texture, two ignored ints, map, mx, my, dest, dx, dy, w, h.
void uvcopy_command(ScriptContext& ctx, std::int32_t) {
  const auto [map, mx, my, dest, dx, dy, w, h] = pop_ints<8>(ctx);
  vm::ngetint(ctx);
  vm::ngetint(ctx);
  const std::int32_t texture = vm::ngetint(ctx);
  const auto f = take_frames<3>(
      ctx, {FrameArg{texture, "uvcopy(sour1)"}, FrameArg{map, "uvcopy(sour2)"}, FrameArg{dest, "uvcopy(dest)"}});
  if (f) uvcopy(frames_of(ctx).draw_context(), *(*f)[0], *(*f)[1], mx, my, *(*f)[2], dx, dy, w, h);
}

// --- Byte strings -------------------------------------------------------------------------

// 548: frame, x, y, sw, sh, w, h → the sampled rectangle as a string of w × h words.
void read_rectangle_command(ScriptContext& ctx, std::int32_t) {
  const auto [number, x, y, sw, sh, w, h] = pop_ints<7>(ctx);
  const std::vector<std::uint8_t> bytes = read_rectangle(unchecked_frame(ctx, number), x, y, sw, sh, w, h);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  vm::push_value(ctx, vm::make_string(ctx.machine(), text));
}

// 549: data, sw, sh, frame, x, y, w, h. Data that is not a string draws nothing; the words
// are taken from all the bytes the string holds and no further.
void draw_rectangle_command(ScriptContext& ctx, std::int32_t) {
  vm::Machine& m = ctx.machine();
  const auto [sw, sh, number, x, y, w, h] = pop_ints<7>(ctx);
  const vm::ValueHandle data = vm::ngetvar(ctx, true);
  const vm::Value* v = m.pool().find(data);
  if (v && v->type == vm::ValueType::String) {
    const vm::ScriptString& s = m.pool().string(data);
    const std::size_t size = s.data && s.length > 0 ? static_cast<std::size_t>(s.length) : 0;
    draw_rectangle(frames_of(ctx).draw_context(), unchecked_frame(ctx, number),
                   reinterpret_cast<const std::uint8_t*>(s.data.get()), size, sw, sh, x, y, w, h);
  }
  vm::value_release(m, data);
}

// --- Text ---------------------------------------------------------------------------------

// The characters of a text argument. Kinds the commands do not name print as they do in
// string constants.
std::string text_of(const vm::ValuePool& pool, vm::ValueHandle value) {
  const vm::Value* v = pool.find(value);
  if (!v) return {};
  char buffer[64];
  switch (v->type) {
    case vm::ValueType::Integer: std::snprintf(buffer, sizeof buffer, "%d", v->integer()); return buffer;
    case vm::ValueType::Real: {
      std::string out(512, '\0');
      const int n = std::snprintf(out.data(), out.size(), "%f", static_cast<double>(v->real()));
      out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
      return out;
    }
    case vm::ValueType::String: return std::string(pool.text(value));
    case vm::ValueType::Void: return "VOID";
    case vm::ValueType::NeverUsed: return platform::sjis("未使用変数");
    default: return vm::format_value(pool, value);
  }
}

std::string pop_text(ScriptContext& ctx) {
  vm::Machine& m = ctx.machine();
  const vm::ValueHandle value = vm::ngetvar(ctx, true);
  std::string text = text_of(m.pool(), value);
  vm::value_release(m, value);
  return text;
}

// Frame −2: the window title, remembered for the window procedure to restore.
void show_title(ScriptContext& ctx, const std::string& text) {
  engine::Runtime& r = runtime_of(ctx);
  r.state.window_title = text;
  if (r.state.main_window != platform::kNoWindow) r.platform.windows().set_title(r.state.main_window, text);
}

// Draws the text into frame `number` in the current text face, and tells the listener.
void draw_text_into(ScriptContext& ctx, std::int32_t number, Frame& frame, std::int32_t x, std::int32_t y,
                    const screen::TextStyle& style, std::string_view text) {
  engine::Runtime& r = runtime_of(ctx);
  const DrawContext draw = r.frames.draw_context();
  const screen::TextPen end =
      screen::draw_text({r.platform.glyphs(), r.settings.font_face, draw, &r.glyph_blocks}, frame, x, y, style, text);
  if (r.text_events && x >= 0 && y >= 0)
    r.text_events->text_drawn({number, x, y, style.size_w, style.size_h, end.x, end.y, r.diagnostics.clock_ms(),
                               text.substr(0, text.find('\0'))});
}

// 519: frame, x, y, size_w, size_h, colour, mode, text. Frames −2 and −1 are the window
// title and a message box; a real frame is checked, waited for and drawn into with the
// renderer the mode names.
void print_command(ScriptContext& ctx, std::int32_t) {
  const std::string text = pop_text(ctx);
  const auto [x, y, size_w, size_h, colour, mode] = pop_ints<6>(ctx);
  const std::int32_t number = vm::ngetint(ctx);
  if (number == -2) return show_title(ctx, text);
  if (number == -1) {
    engine::Runtime& r = runtime_of(ctx);
    r.platform.dialogs().message_box(r.state.main_window, text, platform::sjis("情報"), platform::MB_OK);
    return;
  }
  if (Frame* f = take_frame(ctx, number, "print"))
    draw_text_into(ctx, number, *f, x, y, screen::print_style(size_w, size_h, colour_of(colour), colour_of(mode)), text);
}

// 541: frame, x, y, size_w, size_h, colour, colour2, background, renderer, text. A live
// frame is waited for before the special numbers are tested.
void print2_command(ScriptContext& ctx, std::int32_t) {
  const std::string text = pop_text(ctx);
  const auto [x, y, size_w, size_h, colour, colour2, background, renderer] = pop_ints<8>(ctx);
  const std::int32_t number = vm::ngetint(ctx);
  FrameTable& table = frames_of(ctx);
  if (Frame* f = table.at(number)) table.wait_frame_loads(*f);
  if (number == -2) return show_title(ctx, text);
  if (number == -1) return vm::script_warning(ctx, platform::sjis("情報"), text);
  if (Frame* f = take_frame(ctx, number, "print2"))
    draw_text_into(ctx, number, *f, x, y, {size_w, size_h, colour_of(colour), colour_of(colour2), background, renderer}, text);
}

constexpr vm::CommandEntry kGraphicsCommands[] = {
    {512, "frame", frame},
    {513, "bmpload", bmpload},
    {514, "pset", pset_command},
    {515, "line", line_command},
    {516, "full", fill_command<full>},
    {517, "copy", copy_command<copy>},
    {518, "ccopy", copy_command<ccopy>},
    {519, "print", print_command},
    {522, "killframe", killframe},
    {523, "gfxzero", ignored_query},
    {524, "framesize", framesize},
    {525, "shufull", shufull_command},
    {526, "shucopy", shucopy_command},
    {527, "acopy", acopy_command},
    {529, "fulla", fill_command<fulla>},
    {530, "blendcopy", blendcopy_command},
    {532, "point", point_command},
    {533, "zcopy", scaled_command<zcopy>},
    {534, "mozcopy", mozcopy_command},
    {535, "gcopy", gcopy_command},
    {536, "acmcopy", acmcopy_command},
    {537, "modcopy", modcopy_command},
    {538, "ncopy", copy_command<ncopy>},
    {539, "hqcopy", hqcopy_command},
    {540, "pscopydiv", pscopydiv_command},
    {541, "print2", print2_command},
    {542, "copyrot", copyrot_command},
    {543, "copytrans", copytrans_command},
    {544, "copytrape", copytrape_command},
    {545, "cnvcopy", cnvcopy_command},
    {546, "hzcopy", scaled_command<hzcopy>},
    {547, "clip", clip_command},
    {548, "getpixels", read_rectangle_command},
    {549, "putpixels", draw_rectangle_command},
    {550, "bmpload", bmpload},
    {551, "uvcopy", uvcopy_command},
};

}  // namespace

bool register_graphics_bank(engine::Runtime& runtime) {
  return runtime.machine.register_bank(vm::CommandBank::Graphics, kGraphicsCommands);
}

}  // namespace kobu::engine
