/*
 * Makes, finds, measures and destroys the frames held in the numbered slots. A new frame passes
 * through make, which checks the size, charges the budget and only then allocates; frame_command
 * puts the result into the lowest empty slot. Frames leave through killframe or destroy_all, and
 * both wait for pending_loads to reach zero and then empty the loader marks before freeing
 * anything, because a mark holds a plain pointer to its frame. Script errors are returned as a
 * ScriptFault or passed to a reporter, not raised here.
 */
#include "gfx/frame_table.h"

#include <thread>
#include <utility>

#include "platform/text/text_encoding.h"

namespace kobu::gfx {

using platform::sjis;

std::string frame_description(std::int32_t width, std::int32_t height, std::int32_t bits) {
  return sjis("フレーム（") + std::to_string(width) + sjis("×") + std::to_string(height) + sjis("、") +
         std::to_string(bits == 0 ? 32 : bits) + sjis("ビット）");
}

// The reference is read again after every round, so the frame must survive whatever pump runs.
// killframe cannot count on that and has a loop of its own.
void wait_frame_loads(const Frame& frame, const PumpRound& pump) {
  while (frame.pending_loads.load() != 0) {
    if (pump) pump();
    else std::this_thread::yield();
  }
}

FrameTable::FrameTable(const base::Settings& settings, PumpRound pump, base::MemoryBudget* budget,
                       base::Diagnostics* trace)
    : settings_(settings), pump_(std::move(pump)), budget_(budget), trace_(trace) {}

// destroy_all may run pump_ and passes releaser_ to frame_destroy, so whatever those two refer to
// must outlive the table.
FrameTable::~FrameTable() { destroy_all(); }

std::int32_t FrameTable::live_frames() const {
  std::int32_t count = 0;
  for (const Slot& s : slots_) count += s != nullptr;
  return count;
}

// Scans from slot 0, so the number of a killed frame is reused before higher ones: with 0, 1 and 3
// taken the answer is 2.
std::optional<std::int32_t> FrameTable::first_free_slot() const {
  for (std::int32_t i = 0; i < kSlotCount; ++i)
    if (!slots_[i]) return i;
  return std::nullopt;
}

MadeFrame FrameTable::make(std::int32_t width, std::int32_t height, std::int32_t bits, std::int32_t mode) const {
  const std::string what = frame_description(width, height, bits);
  const std::optional<std::int64_t> bytes = frame_storage_size(width, height, bits);
  if (!bytes) {
    if (trace_)
      trace_->write_log(what + sjis("は作れません：幅と高さは0以上、画素は") + base::describe_bytes(kMaxPixelBytes) +
                            sjis("までです"),
                        sjis("フレームの作成"));
    return {nullptr, FrameRefusal::Size};
  }
  // Charged before the allocation, so a frame the budget refuses never reaches frame_create.
  std::optional<base::MemoryCharge> charge = base::charge_to(budget_, *bytes, what);
  if (!charge) return {nullptr, FrameRefusal::Budget};
  const bool textures_3d = settings_.use_directx != 0 && settings_.use_direct3d != 0;
  std::unique_ptr<Frame> frame = frame_create(width, height, bits, mode, textures_3d);
  if (!frame) {
    if (trace_)
      trace_->write_log(what + sjis("の") + std::to_string(*bytes) + sjis("バイトをシステムが確保できませんでした"),
                        sjis("フレームの作成"));
    return {nullptr, FrameRefusal::Memory};
  }
  // From here the charge belongs to the frame and lasts as long as it does.
  frame->charge = std::move(*charge);
  return {std::move(frame), FrameRefusal::None};
}

bool FrameTable::install(std::int32_t number, std::unique_ptr<Frame> frame) {
  // A taken slot is refused, not overwritten: assigning over it would free the old frame without
  // waiting for its loads or clearing its marks.
  if (!valid_number(number) || slots_[number] || !frame) return false;
  slots_[number] = std::move(frame);
  return true;
}

FrameResult FrameTable::frame_command(std::int32_t width, std::int32_t height, std::int32_t bits,
                                      std::int32_t mode) {
  const ScriptFault cannot_create{"frame", sjis("フレーム枚数が最大数を越えました。")};
  const std::optional<std::int32_t> free = first_free_slot();
  // Both failures carry the same fault, but the value differs: 0 for a full table, -1 for a frame
  // that make refused.
  if (!free) return {0, cannot_create};
  MadeFrame made = make(width, height, bits, mode);
  if (!made.frame) return {-1, cannot_create};
  slots_[*free] = std::move(made.frame);
  return {*free, std::nullopt};
}

std::optional<ScriptFault> FrameTable::killframe(std::int32_t number) {
  if (!valid_number(number)) return std::nullopt;
  // A reference to the slot, not to the frame: the array stays in place, so s remains valid when
  // the frame goes during the wait.
  Slot& s = slots_[number];
  if (!s) return ScriptFault{"killframe", sjis("無効なフレーム番号です")};
  // The pump may run anything, a release of this very slot among it: look at the slot
  // afresh after every round rather than hold on to the frame.
  while (s && s->pending_loads.load() != 0) {
    if (pump_) pump_();
    else std::this_thread::yield();
  }
  // Something run by the pump has already emptied the slot, so the goal is reached and no fault is
  // due.
  if (!s) return std::nullopt;
  deliver_loader_marks();
  frame_destroy(std::move(s), releaser_);
  // Keeps the slot empty for first_free_slot however frame_destroy takes its argument, since
  // std::move by itself moves nothing.
  s = nullptr;
  return std::nullopt;
}

FrameResult FrameTable::framesize(std::int32_t number, std::int32_t what, const SpriteCensus* sprites) {
  // -2 and -3 must be handled before check_frame, which would reject them as invalid numbers. An
  // unknown `what` gives -1 without a fault.
  if (number == -2) {
    switch (what) {
      case 0: return {kSlotCount, std::nullopt};
      case 1: return {live_frames(), std::nullopt};
      default: return {-1, std::nullopt};
    }
  }
  if (number == -3) {
    const SpriteCounts counts = sprites ? sprites->sprite_counts() : SpriteCounts{};
    switch (what) {
      case 0: return {counts.slots, std::nullopt};
      case 1: return {counts.in_use, std::nullopt};
      case 2: return {counts.showing_frames, std::nullopt};
      default: return {-1, std::nullopt};
    }
  }
  if (std::optional<ScriptFault> fault = check_frame(number, "framesize")) return {0, std::move(fault)};
  const Frame& f = *slots_[number];
  switch (what) {
    case 0: return {f.width, std::nullopt};
    case 1: return {f.height, std::nullopt};
    case 2: return {f.bits_per_pixel, std::nullopt};
    case 3: return {f.texture_mode, std::nullopt};
    default: return {-1, std::nullopt};
  }
}

std::optional<ScriptFault> FrameTable::check_frame(std::int32_t number, std::string_view name) const {
  // The range test has to come first, because the next line uses the number as an index.
  if (!valid_number(number)) return ScriptFault{std::string(name), sjis("無効なフレームです")};
  if (!slots_[number]) return ScriptFault{std::string(name), sjis("破棄されたフレームです")};
  return std::nullopt;
}

bool FrameTable::check_frame(std::int32_t number, std::string_view name, const FaultReporter& report) const {
  const std::optional<ScriptFault> fault = check_frame(number, name);
  if (fault && report) report(fault->name, fault->message);
  return !fault;
}

void FrameTable::frame_release_textures() {
  for (Slot& s : slots_) {
    if (!s || !s->texture) continue;
    if (releaser_) releaser_->release_texture(s->texture);
    s->texture = nullptr;
    s->changed = 1;
  }
}

// Works in two passes: every load is waited for and the marks are emptied before the first frame
// is freed, so no kept mark is left pointing at a destroyed frame. load_state also comes through
// here.
void FrameTable::destroy_all() {
  for (Slot& s : slots_)
    if (s) wait_frame_loads(*s);
  // The screen may be gone already: the marks of the last loads are dropped.
  loader_marks_.deliver(nullptr);
  for (Slot& s : slots_) {
    if (!s) continue;
    frame_destroy(std::move(s), releaser_);
    s = nullptr;
  }
}

}  // namespace kobu::gfx
