#pragma once
// The 8192 numbered frame slots the scripts name frames by, the start-up tables of the
// frame library, and the frame-management commands `frame`, `killframe` and `framesize`.
//
// The commands return their result and, where the script must stop, the fatal error to
// raise (its name and CP932 message); the graphics command bank turns that into a script
// error. The table reaches the rest of the program only through what it is given: the
// settings (whether frames are shown through 3D textures), one round of the message pump
// for waits, the memory budget every frame's storage is charged to, the error log that
// traces why a frame could not be had, a texture releaser and a change listener.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "base/memory_budget.h"
#include "base/settings.h"
#include "gfx/blend_delta_table.h"
#include "gfx/draw_context.h"
#include "gfx/effect_copies.h"
#include "gfx/frame.h"
#include "gfx/frame_changes.h"
#include "gfx/loader_marks.h"
#include "gfx/startup_tables.h"

namespace kobu::base {
class StateWriter;
class StateReader;
}  // namespace kobu::base

namespace kobu::gfx {

// "フレーム（640×480、32ビット）" (CP932): how the memory budget and the error log name a
// frame; bits 0 is named as the 32 it stands for.
std::string frame_description(std::int32_t width, std::int32_t height, std::int32_t bits);

// One round of the window message pump, run while a wait keeps the window responsive.
using PumpRound = std::function<void()>;

// Returns when no background load is running on `frame`; until then runs `pump` (or, with
// no pump, lets other threads run) and tests again.
void wait_frame_loads(const Frame& frame, const PumpRound& pump);

// A fatal script error for the bank to raise: the name in the caption and the message.
struct ScriptFault {
  std::string name;
  std::string message;
  bool operator==(const ScriptFault&) const = default;
};

// Receives a fatal script error (name, message); the graphics bank passes script_error.
using FaultReporter = std::function<void(std::string_view name, std::string_view message)>;

struct FrameResult {
  std::int32_t value = 0;
  std::optional<ScriptFault> fault;
};

// Why a frame could not be made: a size no frame can have (negative, or a pixel area past
// kMaxPixelBytes), a budget that cannot take its storage, or memory the system refused.
enum class FrameRefusal { None, Size, Budget, Memory };

struct MadeFrame {
  std::unique_ptr<Frame> frame;
  FrameRefusal refusal = FrameRefusal::None;
};

// What `framesize` −3 reports about the sprite table.
struct SpriteCounts {
  std::int32_t slots = 0;
  std::int32_t in_use = 0;
  std::int32_t showing_frames = 0;
};

class SpriteCensus {
 public:
  virtual ~SpriteCensus() = default;
  virtual SpriteCounts sprite_counts() const = 0;
};

class FrameTable {
 public:
  static constexpr std::int32_t kSlotCount = 8192;
  // What other subsystems keep: the address of a slot, which outlives its frame.
  using Slot = std::unique_ptr<Frame>;

  // `budget` (null: unbounded) is charged with every frame's storage; `trace` (may be
  // null) logs why a frame could not be made.
  FrameTable(const base::Settings& settings, PumpRound pump, base::MemoryBudget* budget = nullptr,
             base::Diagnostics* trace = nullptr);
  // Destroys every remaining frame after its background loads.
  ~FrameTable();
  FrameTable(const FrameTable&) = delete;
  FrameTable& operator=(const FrameTable&) = delete;

  static bool valid_number(std::int32_t number) { return static_cast<std::uint32_t>(number) < kSlotCount; }
  // The slot of a valid number.
  const Slot& slot(std::int32_t number) const { return slots_[static_cast<std::size_t>(number)]; }
  // The frame of a number; null when the number is out of range or the slot empty.
  Frame* at(std::int32_t number) const { return valid_number(number) ? slot(number).get() : nullptr; }
  std::int32_t live_frames() const;
  std::optional<std::int32_t> first_free_slot() const;

  // frame_create with the display's texture switch, its storage charged to the budget; a
  // refusal says why and is traced in the error log.
  MadeFrame make(std::int32_t width, std::int32_t height, std::int32_t bits, std::int32_t mode) const;
  // The same; null when the frame cannot be made.
  std::unique_ptr<Frame> create(std::int32_t width, std::int32_t height, std::int32_t bits, std::int32_t mode) const {
    return make(width, height, bits, mode).frame;
  }
  // Puts a frame into an empty valid slot; false (frame dropped) otherwise.
  bool install(std::int32_t number, std::unique_ptr<Frame> frame);

  const StartupTables& tables() const { return tables_; }
  DrawContext draw_context() { return DrawContext{tables_, blend_delta_, listener_}; }
  // The dodge table of `pscopydiv`, filled on first use.
  ReciprocalTable& reciprocal_table() { return reciprocal_; }
  void set_change_listener(FrameChangeListener* listener) { listener_ = listener; }
  FrameChangeListener* change_listener() const { return listener_; }
  // What loader threads mark through: their marks reach the change listener when the main
  // thread calls deliver_loader_marks (before every presentation and before any frame goes).
  FrameChangeListener* loader_listener() const { return &loader_marks_; }
  void deliver_loader_marks() { loader_marks_.deliver(listener_); }
  // Loader threads write a frame's pixels holding this lock; what reads frames whose loads
  // may still run (the presentation, the sprite hit test) holds it while it reads. A modal
  // box inside a presentation may present again, so the main thread may take it twice.
  std::recursive_mutex& pixels_mutex() const { return pixels_mutex_; }
  void set_texture_releaser(TextureReleaser* releaser) { releaser_ = releaser; }
  const PumpRound& pump() const { return pump_; }

  // `frame`: a frame in the lowest free slot; its number. With every slot taken, and also
  // when the frame cannot be made (its size, the memory budget), the error is the one of
  // the full table: the system's only word for a frame that cannot be created.
  FrameResult frame_command(std::int32_t width, std::int32_t height, std::int32_t bits, std::int32_t mode);
  // `killframe`: numbers outside the table are ignored; an empty slot is an error.
  std::optional<ScriptFault> killframe(std::int32_t number);
  // `framesize`: a frame's size, depth and texture mode, or table (−2) and sprite (−3)
  // statistics. `sprites` may be null while there is no screen.
  FrameResult framesize(std::int32_t number, std::int32_t what, const SpriteCensus* sprites);

  // The test every graphics command applies to a frame argument before using it.
  std::optional<ScriptFault> check_frame(std::int32_t number, std::string_view name) const;
  bool check_frame(std::int32_t number, std::string_view name, const FaultReporter& report) const;

  void wait_frame_loads(const Frame& frame) const { gfx::wait_frame_loads(frame, pump_); }
  // Before a device reset or a mode change: every texture goes, every frame is uploaded anew.
  void frame_release_textures();
  // Shutdown: every frame, after its background loads.
  void destroy_all();

  // Every frame with its pixels, geometry, palette and alpha flags (frame_table_state.cpp),
  // after its background loads. load_state makes every frame first and replaces the table's
  // only when all of them could be read and made; the slots themselves stay where they are.
  void save_state(base::StateWriter& out) const;
  bool load_state(base::StateReader& in);
  // The number of a slot address handed out by slot(), or -1.
  std::int32_t slot_number(const Slot* slot) const {
    const std::ptrdiff_t k = slot - slots_.data();
    return slot && k >= 0 && k < kSlotCount ? static_cast<std::int32_t>(k) : -1;
  }

 private:
  const base::Settings& settings_;
  PumpRound pump_;
  base::MemoryBudget* budget_;
  base::Diagnostics* trace_;
  StartupTables tables_;
  BlendDeltaTable blend_delta_;
  ReciprocalTable reciprocal_;
  FrameChangeListener* listener_ = nullptr;
  TextureReleaser* releaser_ = nullptr;
  mutable LoaderMarks loader_marks_;
  mutable std::recursive_mutex pixels_mutex_;
  std::array<Slot, kSlotCount> slots_;
};

}  // namespace kobu::gfx
