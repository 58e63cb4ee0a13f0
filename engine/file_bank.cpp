#include "engine/file_bank.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "data/disc_search.h"
#include "data/file_record.h"
#include "data/script_files.h"
#include "data/shell_launch.h"
#include "data/variable_record.h"
#include "engine/runtime.h"
#include "platform/text/text_encoding.h"
#include "vm/command_banks.h"
#include "vm/limits.h"
#include "vm/pop_routines.h"
#include "vm/script_context.h"
#include "vm/script_reports.h"
#include "vm/variables.h"

namespace kobu::engine {
namespace {

using platform::sjis;
using vm::ScriptContext;

data::ScriptFiles& files_of(ScriptContext& ctx) { return ctx.runtime().script_files; }

// The text of a string argument (up to its first NUL); nullopt for any other value.
std::optional<std::string> pop_string(ScriptContext& ctx) {
  vm::Machine& m = ctx.machine();
  const vm::ValueHandle value = vm::ngetvar(ctx, true);
  const vm::Value* v = m.pool().find(value);
  std::optional<std::string> text;
  if (v && v->type == vm::ValueType::String) text = std::string(m.pool().text(value));
  vm::value_release(m, value);
  return text;
}

// A new String value holding exactly these bytes (no NUL added); kNoValue when the pool
// or the memory is exhausted.
vm::ValueHandle bytes_value(vm::Machine& m, std::span<const std::uint8_t> bytes) {
  const vm::ValueHandle h = vm::alloc_value(m);
  if (h == vm::kNoValue) return vm::kNoValue;
  vm::ValuePool& pool = m.pool();
  pool[h] = {vm::ValueType::String, 0};
  if (!bytes.empty()) {
    char* data = new (std::nothrow) char[bytes.size()];
    if (!data) {
      pool.release(h);
      return vm::kNoValue;
    }
    std::memcpy(data, bytes.data(), bytes.size());
    pool.string(h).data.reset(data);
    pool.string(h).length = static_cast<std::int32_t>(bytes.size());
  }
  return h;
}

// Puts a value into a slot, releasing what was there; the slot is looked up afresh, as the
// allocation may have shown a box.
void store(vm::Machine& m, const vm::SlotRef& ref, vm::ValueHandle value) {
  vm::ValueHandle* slot = vm::slot_at(m, ref);
  if (!slot) return vm::value_release(m, value);
  vm::value_release(m, *slot);
  *slot = value;
}

// --- Opening and closing ---------------------------------------------------------------

// 1024: name, mode.
void fopen_command(ScriptContext& ctx, std::int32_t) {
  const std::int32_t mode = vm::ngetint(ctx);
  const std::optional<std::string> name = pop_string(ctx);
  data::ScriptFiles& files = files_of(ctx);
  switch (mode) {
    case -3: return vm::push_value(ctx, vm::make_string(ctx.machine(), files.save_folder()));
    case -2: return vm::push_integer(ctx, name && files.in_save_folder(*name) ? 1 : 0);
    case -1: return vm::push_integer(ctx, name && ctx.runtime().resources.resource_exists(*name) ? 1 : 0);
    default: break;
  }
  if (mode < -3 || mode > 7) {
    vm::script_error(ctx, "fopen", sjis("モード指定が変です"));
    return vm::push_integer(ctx, -1);
  }
  // A name that is not a string names no file.
  vm::push_integer(ctx, name ? files.open(*name, mode) : -1);
}

// 1025: handle.
void fclose_command(ScriptContext& ctx, std::int32_t) { files_of(ctx).close(vm::ngetint(ctx)); }

// --- Raw bytes -------------------------------------------------------------------------

// The arguments of fread and fwrite: handle, variable, count.
struct ByteArgs {
  data::FileRecord* record;  // null when the handle names no open file (−1 among them)
  vm::SlotRef slot;
  std::int32_t count;
};
ByteArgs pop_byte_args(ScriptContext& ctx) {
  const std::int32_t count = vm::ngetint(ctx);
  const vm::SlotRef slot = vm::pop_slot_follow(ctx);
  return {files_of(ctx).find(vm::ngetint(ctx)), slot, count};
}

// 1026: the variable receives a new string of the bytes read.
void fread_command(ScriptContext& ctx, std::int32_t) {
  const ByteArgs a = pop_byte_args(ctx);
  if (!a.record) return;
  if (data::is_write_mode(a.record->mode))
    return vm::script_error(ctx, "fread", sjis("書き込みファイルから読みこもうとしました"));
  vm::Machine& m = ctx.machine();
  if (!vm::slot_at(m, a.slot)) return vm::script_error(ctx, "fread", sjis("代入先が変数になっていません"));
  const std::span<const std::uint8_t> bytes = data::read_bytes(*a.record, a.count);
  store(m, a.slot, vm::make_string(m, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
}

// 1027: writes up to count bytes of the string the variable holds, at most its byte count.
void fwrite_command(ScriptContext& ctx, std::int32_t) {
  const ByteArgs a = pop_byte_args(ctx);
  if (!a.record) return;
  if (!data::is_write_mode(a.record->mode))
    return vm::script_error(ctx, "fwrite", sjis("読みこみファイルに書きこもうとしました"));
  vm::Machine& m = ctx.machine();
  const vm::ValueHandle* slot = vm::slot_at(m, a.slot);
  const vm::Value* v = slot ? m.pool().find(*slot) : nullptr;
  if (!v || v->type != vm::ValueType::String)
    return vm::script_error(ctx, "fwrite", sjis("書き込みデータが文字列でないです"));
  const vm::ScriptString& s = m.pool().string(*slot);
  const std::int32_t n = s.data ? std::clamp(a.count, 0, s.length) : 0;
  data::write_bytes(*a.record, {reinterpret_cast<const std::uint8_t*>(s.data.get()), static_cast<std::size_t>(n)});
}

// --- Whole variables -------------------------------------------------------------------

data::StoredVariable stored_form(const vm::ValuePool& pool, const vm::Variable& variable) {
  data::StoredVariable stored{variable.dim1, variable.dim2, {}};
  stored.elements.reserve(variable.slots.size());
  for (const vm::ValueHandle h : variable.slots) {
    data::StoredElement e;
    if (const vm::Value* v = pool.find(h)) {
      e.type = static_cast<std::int32_t>(v->type);
      e.payload = v->payload;
      if (v->type == vm::ValueType::String) {
        const vm::ScriptString& s = pool.string(h);
        if (s.data && s.length > 0) e.bytes.assign(s.data.get(), static_cast<std::size_t>(s.length));
      }
    }
    stored.elements.push_back(std::move(e));
  }
  return stored;
}

// A value for a loaded element, whatever type its record names: an element saved without
// a value comes back as a value of type -1, which scripts can look at. kNoValue when the
// pool is exhausted (its box is shown). Types the record keeps no payload for come back
// with an empty one.
vm::ValueHandle loaded_value(vm::Machine& m, const data::StoredElement& e) {
  if (e.type == data::kStringType) {
    return bytes_value(m, {reinterpret_cast<const std::uint8_t*>(e.bytes.data()), e.bytes.size()});
  }
  const vm::ValueHandle h = vm::alloc_value(m);
  if (h == vm::kNoValue) return vm::kNoValue;
  m.pool()[h] = {static_cast<vm::ValueType>(e.type), data::has_word_payload(e.type) ? e.payload : 0};
  m.pool().alias_target(h) = {};
  return h;
}

// 1028: handle, variable. The variable takes the record's dimensions and elements.
void fload_command(ScriptContext& ctx, std::int32_t) {
  const std::int32_t index = vm::ngetbody(ctx);
  const std::int32_t handle = vm::ngetint(ctx);
  data::FileRecord* record = files_of(ctx).find(handle);
  if (!record) return vm::script_warning(ctx, "fload", sjis("無効なハンドルです"));
  vm::Machine& m = ctx.machine();
  vm::Variable* variable = m.variables().find(index);
  if (!variable) return;
  data::LoadedVariable loaded = data::read_variable_record(*record, m.pool().size(), vm::kMaxArrayElements);

  // The old elements go first. Until the new ones are in place the variable is empty: a
  // scalar without a value, which the machine can read (and report) and assign to, rather
  // than a variable without any element.
  for (const vm::ValueHandle h : variable->slots) vm::value_release(m, h);
  variable->dim1 = variable->dim2 = 0;
  variable->slots.assign(1, vm::kNoValue);
  // Slots named before the load no longer reach the variable's elements.
  m.variables().renew(index);
  if (loaded.result == data::RecordRead::Corrupt)
    return vm::script_warning(ctx, "fload", sjis("壊れたデータを読み込もうとしました\n読み込みを中断します"));
  const data::StoredVariable& stored = loaded.variable;
  std::vector<vm::ValueHandle> slots;
  try {
    slots.assign(static_cast<std::size_t>(data::element_count(stored.dim1, stored.dim2)), vm::kNoValue);
  } catch (const std::bad_alloc&) {
    return;  // more elements than can be held: the variable stays empty
  }
  for (std::size_t i = 0; i < stored.elements.size() && i < slots.size(); ++i)
    slots[i] = loaded_value(m, stored.elements[i]);
  // The boxes of an exhausted pool pump messages; the variable is looked up again.
  variable = m.variables().find(index);
  if (!variable) {
    for (const vm::ValueHandle h : slots) vm::value_release(m, h);
    return;
  }
  variable->dim1 = stored.dim1;
  variable->dim2 = stored.dim2;
  variable->slots = std::move(slots);
}

// 1029: handle, variable. A handle that names no open file does nothing.
void fsave_command(ScriptContext& ctx, std::int32_t) {
  const std::int32_t index = vm::ngetbody(ctx);
  const std::int32_t handle = vm::ngetint(ctx);
  data::FileRecord* record = files_of(ctx).find(handle);
  vm::Machine& m = ctx.machine();
  const vm::Variable* variable = m.variables().find(index);
  if (!record || !variable) return;
  data::write_variable_record(*record, stored_form(m.pool(), *variable));
}

// --- Times -----------------------------------------------------------------------------

// 0 = Sunday, by the Gregorian calendar.
std::int32_t day_of_week(int year, int month, int day) {
  static constexpr int kMonthOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 1 || month > 12) return 0;
  if (month < 3) --year;
  const int w = (year + year / 4 - year / 100 + year / 400 + kMonthOffsets[month - 1] + day) % 7;
  return w < 0 ? w + 7 : w;
}

// 1030: handle or 0, field. Handle 0 reads the clock; another the last-write time of the
// file's path (−1 when there is no such file yet, or no such handle).
void ftime_command(ScriptContext& ctx, std::int32_t) {
  const std::int32_t field = vm::ngetint(ctx);
  const std::int32_t handle = vm::ngetint(ctx);
  Runtime& r = ctx.runtime();
  std::optional<platform::LocalTime> time;
  if (handle == 0) {
    time = r.platform.clock().local_time();
  } else if (const data::FileRecord* record = r.script_files.find(handle)) {
    time = r.platform.files().last_write_time(record->path);
  }
  if (!time) return vm::push_integer(ctx, -1);
  const std::int32_t fields[] = {time->year, time->month,  time->day,    day_of_week(time->year, time->month, time->day),
                                 time->hour, time->minute, time->second, time->millisecond};
  vm::push_integer(ctx, field >= 0 && field < 8 ? fields[field] : -1);
}

// --- The disc, data files and the opener -----------------------------------------------

// 1031: the disc search again; 1 when a disc with the game was found.
void cdsearch_command(ScriptContext& ctx, std::int32_t) {
  Runtime& r = ctx.runtime();
  vm::push_integer(ctx, data::cd_search(r.settings, r.platform, r.resources) ? 1 : 0);
}

// 1033: nothing.
void fnop_command(ScriptContext&, std::int32_t) {}

// 1034: file, parameters.
void shellexec_command(ScriptContext& ctx, std::int32_t) {
  const std::optional<std::string> parameters = pop_string(ctx);
  const std::optional<std::string> file = pop_string(ctx);
  if (!file || !parameters) {
    return vm::script_error(ctx, "shellexec",
                            sjis("引数が文字列になっていません。あるいは足りません（２個必要です）"));
  }
  // Whether anything started is not told to the script.
  Runtime& r = ctx.runtime();
  data::shell_open(r.platform, r.settings.data_folder, *file, *parameters);
}

// 1035: name → a string of the data file's bytes, or 0 for a file that is missing or empty.
void fstring_command(ScriptContext& ctx, std::int32_t) {
  const std::optional<std::string> name = pop_string(ctx);
  std::unique_ptr<std::uint8_t[]> bytes;
  const std::int64_t size = name ? ctx.runtime().resources.load_resource(*name, bytes) : -1;
  if (size < 1 || size > INT32_MAX) return vm::push_integer(ctx, 0);
  vm::push_value(ctx, bytes_value(ctx.machine(), {bytes.get(), static_cast<std::size_t>(size)}));
}

constexpr vm::CommandEntry kFileCommands[] = {
    {1024, "fopen", fopen_command},
    {1025, "fclose", fclose_command},
    {1026, "fread", fread_command},
    {1027, "fwrite", fwrite_command},
    {1028, "fload", fload_command},
    {1029, "fsave", fsave_command},
    {1030, "ftime", ftime_command},
    {1031, "cdsearch", cdsearch_command},
    {1033, "fnop", fnop_command},
    {1034, "shellexec", shellexec_command},
    {1035, "fstring", fstring_command},
};

}  // namespace

bool register_file_bank(Runtime& runtime) {
  return runtime.machine.register_bank(vm::CommandBank::Files, kFileCommands);
}

}  // namespace kobu::engine
