/*
 * Drives the script file commands by number through the VM's dispatcher, against real files in a
 * temporary folder and a headless platform. Each test builds a Fixture, whose call() pushes the
 * arguments, dispatches the command and takes back at most one result. The handle that kFopen
 * returns ties the later calls of a test together, and what was written is looked for on disk once
 * kFclose has run. Outcomes are read from the variables, the files, the dialog boxes and the
 * requests to the opener.
 */
#include "engine/file_bank.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "data/scrambled_encoding.h"
#include "engine/runtime.h"
#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "tests/support/bytes.h"
#include "tests/support/temp_dir.h"
#include "vm/command_banks.h"
#include "vm/pop_routines.h"
#include "vm/tasks.h"
#include "vm/variables.h"

namespace kobu::platform {
// Requests to the opener in failure messages.
void PrintTo(const HeadlessSystemServices::ShellRequest& r, std::ostream* os) {
  *os << "{\"" << r.target << "\"";
  // Each argument gets its own quotes, so one argument with a blank in it can be told from two.
  for (const std::string& a : r.arguments) *os << ", \"" << a << "\"";
  *os << "}";
}
}  // namespace kobu::platform

namespace kobu::engine {
namespace {

using platform::sjis;
using testing::bytes;
using testing::read_file;
using namespace std::string_literals;

// As used here, kFopen takes a name and a mode. Modes 0, 4 and 6 read and 1, 5 and 7 write: 0 and
// 1 in the data folder, 4 and 5 in the save folder, 6 and 7 also there but scrambled. Modes -1 to
// -3 open nothing and only ask a question.
constexpr std::int32_t kFopen = 1024, kFclose = 1025, kFread = 1026, kFwrite = 1027, kFload = 1028, kFsave = 1029,
                       kFtime = 1030, kCdsearch = 1031, kFnop = 1033, kShellexec = 1034, kFstring = 1035;

// A whole variable, or one element of an array (its indexes pushed before it).
struct Var {
  std::int32_t id;
};
struct Element {
  std::int32_t id, x;
};
using Arg = std::variant<std::int32_t, float, std::string, Var, Element>;

// What a command left on the stack.
struct Result {
  // Stays NeverUsed when the pushed handle has no value in the pool, so a check for an Integer or
  // a String fails.
  vm::ValueType type = vm::ValueType::NeverUsed;
  std::int32_t integer = 0;
  // A string made from text counts its closing NUL, so "abc" gives four bytes here; a string from
  // kFstring has none added.
  std::string bytes;  // a string's bytes, all of its length
};

// Both texts are CP932 bytes and are compared byte for byte, which is why expected Japanese texts
// go through sjis().
struct Report {
  std::string caption, text;
  friend bool operator==(const Report&, const Report&) = default;
};
// Used by gtest when a comparison fails; the CP932 bytes are turned into UTF-8 so that the message
// can be read.
std::ostream& operator<<(std::ostream& os, const Report& r) {
  return os << "[" << platform::cp932_to_utf8(r.caption) << "] " << platform::cp932_to_utf8(r.text);
}

// Only names the folders and makes none of them: the disc is absent until a test writes into
// dir/disc, and the save folder until something is stored there.
platform::PlatformOptions options_in(const testing::TempDir& dir, const std::string& app_data) {
  platform::PlatformOptions o;
  o.app_data_dir = dir / app_data;
  o.config_dir = dir / "config";
  o.disc_folder = dir / "disc";
  return o;
}

// A runtime whose install and data folder is <dir>/game and whose save folder is
// <dir>/appdata/Pellorin/KOBU, with a task of script "tarnwick" at line 12, position 345.
struct Fixture {
  // The order of these members matters. The platform's options are built from dir, the runtime
  // takes the platform, and the machine is a part of the runtime, so each must exist before the
  // next; on the way out the context goes first and the folder last.
  testing::TempDir dir;
  platform::HeadlessPlatform platform;
  Runtime runtime{platform};
  vm::Machine& machine = runtime.machine;
  std::unique_ptr<vm::ScriptContext> ctx;

  // `app_data` names the folder above the save folder, and `pool` is the number of values the
  // machine can hold, which a test can make small enough to run out.
  explicit Fixture(const std::string& app_data = "appdata", std::int32_t pool = 256)
      : platform(options_in(dir, app_data)) {
    platform.dialogs().set_transcript(nullptr);
    // Writing this file also makes the game folder, which becomes the current directory below.
    dir.write("game/save/.keep", "");
    runtime.settings.data_folder = platform.files().engine_path(dir / "game").value();
    platform.files().set_current_directory(runtime.settings.data_folder);
    machine.recreate_pool(pool);
    // An EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(register_file_bank(runtime));
    ctx = vm::create_context(machine);
    // 0 is a task that goes on; after an error the tests expect 1 here.
    ctx->state = 0;
    // Line, position and script name make up the caption of a report: 12, 345 and tarnwick give
    // "fload in 12(345:tarnwick)".
    ctx->line = 12;
    ctx->code.position = 345;
    ctx->script_name = "tarnwick";
    // An error destroys the main window, so there has to be a real one for a test to see it go.
    platform::WindowClass wc;
    wc.name = "KobuStageShell";
    // The procedure holds `this`, so a Fixture has to stay at the address where it was built.
    wc.procedure = [this](const platform::Message& m) { return platform.windows().default_window_procedure(m); };
    platform.windows().register_class(wc);
    platform::WindowParams params;
    params.class_name = "KobuStageShell";
    runtime.state.main_window = platform.windows().create_window(params);
  }
  // In the engine's own form of a path, with backslashes, as a script gets it from kFopen.
  std::string save_folder() { return platform.files().engine_path(dir / "appdata").value() + "\\Pellorin\\KOBU"; }

  void push(const Arg& a) {
    if (const auto* i = std::get_if<std::int32_t>(&a)) return vm::push_integer(*ctx, *i);
    if (const auto* r = std::get_if<float>(&a)) return vm::push_new(*ctx, vm::Value::of_real(*r));
    if (const auto* s = std::get_if<std::string>(&a)) return vm::push_value(*ctx, vm::make_string(machine, *s));
    if (const auto* e = std::get_if<Element>(&a)) {
      // The index goes below the reference: Element{4, 1} pushes 1 and then the reference to
      // variable 4.
      vm::push_integer(*ctx, e->x);
      return vm::push_new(*ctx, vm::Value::of(vm::ValueType::VarRef, e->id));
    }
    vm::push_new(*ctx, vm::Value::of(vm::ValueType::VarRef, std::get<Var>(a).id));
  }

  // Runs a command with its arguments in script order; what it pushed, if anything.
  std::optional<Result> call(std::int32_t number, const std::vector<Arg>& args = {}) {
    // The height before the arguments. A command has to take all of them off, so afterwards the
    // top is back here (no result) or one above it. From 0, three integers raise it to 3, and it
    // must end at 0 or 1.
    const std::int32_t top = ctx->top;
    for (const Arg& a : args) push(a);
    vm::dispatch_command(*ctx, number);
    if (ctx->top == top) return std::nullopt;
    EXPECT_EQ(ctx->top, top + 1) << number;
    const auto value = vm::pop_raw(*ctx);
    Result out;
    if (const vm::Value* v = machine.pool().find(*value)) {
      out.type = v->type;
      out.integer = v->integer();
      if (v->type == vm::ValueType::String) out.bytes = string_bytes(*value);
    }
    // `out` holds copies by now, so the popped value can go back to the pool; otherwise every call
    // with a result would use up one of its values.
    vm::value_release(machine, *value);
    return out;
  }
  std::int32_t integer(std::int32_t number, const std::vector<Arg>& args) {
    const std::optional<Result> r = call(number, args);
    EXPECT_TRUE(r && r->type == vm::ValueType::Integer) << number;
    // With no result the caller gets -999, a number no test expects, so its own comparison fails
    // as well and an empty optional is never read.
    return r ? r->integer : -999;
  }
  // Goes by the stored length and not by the first NUL, so bytes after a NUL inside the string are
  // kept. A string without data gives an empty one.
  std::string string_bytes(vm::ValueHandle h) {
    const vm::ScriptString& s = machine.pool().string(h);
    return s.data ? std::string(s.data.get(), static_cast<std::size_t>(s.length)) : std::string();
  }

  // The task's variable of this id (made when missing).
  vm::Variable& variable(std::int32_t id) { return *machine.variables().find(vm::get_variable(*ctx, id)); }
  // A negative first size with a second one makes two dimensions: -3 and 2 give 3 × 2 = 6 slots,
  // while 3 alone gives 3. A failed ASSERT leaves only this helper, and the test that called it
  // runs on.
  void dimension(std::int32_t id, std::int32_t first, std::int32_t second = 0) {
    ASSERT_TRUE(vm::resize_variable(*ctx, vm::get_variable(*ctx, id), first, second));
  }
  // Puts a new value into element `slot` of variable `id`.
  vm::ValueHandle set(std::int32_t id, std::size_t slot, vm::Value value, const std::string* text = nullptr) {
    vm::ValueHandle& s = variable(id).slots.at(slot);
    // The old value is released before its handle is overwritten, as nothing else here would give
    // it back to the pool.
    vm::value_release(machine, s);
    s = text ? vm::make_string(machine, *text) : vm::alloc_value(machine);
    // kNoValue is no place in the pool, so nothing is stored through it; the slot then stays
    // without a value.
    if (!text && s != vm::kNoValue) machine.pool()[s] = value;
    return s;
  }
  void set_string(std::int32_t id, std::size_t slot, const std::string& text) { set(id, slot, {}, &text); }
  // Null has two meanings: the slot lies past the end of the variable, or it is there but has no
  // value. Tests that need to know which check slots.size() first.
  const vm::Value* value(std::int32_t id, std::size_t slot = 0) {
    const vm::Variable& v = variable(id);
    return slot < v.slots.size() ? machine.pool().find(v.slots[slot]) : nullptr;
  }
  // Unlike value(), this throws for a slot past the end, through at().
  std::string text(std::int32_t id, std::size_t slot = 0) { return string_bytes(variable(id).slots.at(slot)); }

  // Errors and warnings both arrive as boxes, so an empty list means that neither was shown.
  std::vector<Report> reports() {
    std::vector<Report> out;
    for (const auto& box : platform.dialogs().boxes()) out.push_back({box.caption, box.text});
    return out;
  }
};

// --- Opening ---------------------------------------------------------------------------

TEST(FileCommands, TheSaveFolderQueryGivesANewStringThatChangesNothing) {
  Fixture f;
  // Mode -3 asks for the save folder and does not look at the name: a string here, the number 0
  // further down.
  const std::optional<Result> first = f.call(kFopen, {"ignored"s, -3});
  ASSERT_TRUE(first && first->type == vm::ValueType::String);
  EXPECT_EQ(first->bytes, f.save_folder() + '\0');
  // Change the string a script got back; the folder stays where it is.
  f.push("x"s);
  f.push(-3);
  // Dispatched by hand, because call() would release the result before it could be changed.
  vm::dispatch_command(*f.ctx, kFopen);
  const vm::ValueHandle got = *vm::pop_raw(*f.ctx);
  f.machine.pool().string(got).data[1] = 'X';
  vm::value_release(f.machine, got);
  EXPECT_EQ(f.call(kFopen, {0, -3})->bytes, f.save_folder() + '\0');
  // A file stored now must still land in the real save folder, which shows that the path used for
  // opening was not changed either.
  const std::int32_t h = f.integer(kFopen, {"slot.dat"s, 5});
  f.call(kFclose, {h});
  EXPECT_TRUE(std::filesystem::exists(f.dir / "appdata/Pellorin/KOBU/slot.dat"));
}

TEST(FileCommands, ExistenceQueriesLookInTheSaveFolderAndTheGameData) {
  Fixture f;
  f.dir.write("appdata/Pellorin/KOBU/there.dat", "x");
  f.dir.write("game/bgm/title.ogg", "music");
  struct Case {
    Arg name;
    std::int32_t mode, result;
  };
  // Mode -2 looks in the save folder, without regard to case (THERE.DAT finds there.dat), and mode
  // -1 in the game data. A number as the name gives 0 and no report.
  const Case kCases[] = {
      {"there.dat"s, -2, 1}, {"THERE.DAT"s, -2, 1}, {"missing.dat"s, -2, 0}, {""s, -2, 1},  // the folder itself
      {"bgm\\title.ogg"s, -1, 1}, {"bgm\\other.ogg"s, -1, 0}, {5, -2, 0}, {5, -1, 0},
  };
  for (const Case& c : kCases) EXPECT_EQ(f.integer(kFopen, {c.name, c.mode}), c.result) << c.mode;
  EXPECT_TRUE(f.reports().empty());
}

TEST(FileCommands, ANameThatIsNoStringOpensNothing) {
  Fixture f;
  for (const std::int32_t mode : {0, 1, 5, 7}) EXPECT_EQ(f.integer(kFopen, {3, mode}), -1) << mode;
  // A failed open must not keep an entry in the table, or a script that tries again and again
  // would fill it.
  EXPECT_EQ(f.runtime.script_files.open_count(), 0u);
}

TEST(FileCommands, OpeningForWritingLeavesTheOldFileUntilFclose) {
  Fixture f;
  f.dir.write("game/data.txt", "the old file");
  const std::int32_t h = f.integer(kFopen, {"data.txt"s, 1});
  EXPECT_GT(h, 0);
  f.set_string(1, 0, "new");
  // Count 3 leaves out the fourth byte of the string, its NUL, so the file ends up as exactly
  // "new".
  f.call(kFwrite, {h, Var{1}, 3});
  // What was written is held back until kFclose, so anyone reading the file before that gets the
  // old one whole.
  EXPECT_EQ(read_file(f.dir / "game/data.txt"), "the old file");
  EXPECT_EQ(f.call(kFclose, {h}), std::nullopt);
  EXPECT_EQ(read_file(f.dir / "game/data.txt"), "new");
}

// --- Raw bytes -------------------------------------------------------------------------

TEST(FileCommands, FreadPastTheEndGivesWhatIsThereThenAnEmptyString) {
  Fixture f;
  // Ten bytes with a NUL in the middle. The literal is in two pieces because \056 in one piece
  // would be read as a single octal escape.
  f.dir.write("game/ten.bin", "0123\0" "56789"s);
  const std::int32_t h = f.integer(kFopen, {"ten.bin"s, 0});
  f.dimension(4, 3);
  // The element starts as an integer, to show that kFread puts a string in place of whatever was
  // there.
  f.set(4, 1, vm::Value::of_integer(99));
  EXPECT_EQ(f.call(kFread, {h, Element{4, 1}, 100}), std::nullopt);
  EXPECT_EQ(f.value(4, 1)->type, vm::ValueType::String);
  EXPECT_EQ(f.text(4, 1), "0123\0" "56789\0"s);  // the ten bytes, and the NUL every string ends with
  f.call(kFread, {h, Element{4, 1}, 100});
  EXPECT_EQ(f.text(4, 1), "\0"s);
  // Reads go on from where the last one stopped.
  const std::int32_t again = f.integer(kFopen, {"ten.bin"s, 0});
  f.call(kFread, {again, Var{5}, 3});
  // A negative count reads nothing and does not move the position.
  f.call(kFread, {again, Var{6}, -1});
  f.call(kFread, {again, Var{7}, 2});
  EXPECT_EQ(f.text(5), "012\0"s);
  EXPECT_EQ(f.text(6), "\0"s);
  // This read starts at byte 3, after "012", and gets the character 3 and the NUL from the file;
  // the last NUL is the one that ends the string.
  EXPECT_EQ(f.text(7), "3\0\0"s);
  EXPECT_TRUE(f.reports().empty());
}

TEST(FileCommands, FwriteWritesAtMostTheStringsByteCount) {
  Fixture f;
  const std::int32_t h = f.integer(kFopen, {"out.bin"s, 5});
  f.set_string(1, 0, "abc");  // 4 bytes with its NUL
  // Count 2 writes "ab", 100 is cut to the string's four bytes, "abc" and its NUL, and -5 and 0
  // write nothing. The file then holds six bytes, ab and abc and the NUL.
  f.call(kFwrite, {h, Var{1}, 2});
  f.call(kFwrite, {h, Var{1}, 100});
  f.call(kFwrite, {h, Var{1}, -5});
  f.call(kFwrite, {h, Var{1}, 0});
  f.call(kFclose, {h});
  EXPECT_EQ(read_file(f.dir / "appdata/Pellorin/KOBU/out.bin"), "ababc\0"s);
}

TEST(FileCommands, HandleMinusOneAndClosedHandlesDoNothing) {
  Fixture f;
  const std::int32_t closed = f.integer(kFopen, {"x.dat"s, 1});
  f.call(kFclose, {closed});
  f.set(1, 0, vm::Value::of_integer(5));
  // A failed open gives -1, so a script that does not check it passes it on to these commands,
  // which stay quiet. kFload is not among them: it answers such a handle with a warning.
  for (const std::int32_t h : {-1, closed}) {
    EXPECT_EQ(f.call(kFread, {h, Var{1}, 10}), std::nullopt);
    EXPECT_EQ(f.call(kFwrite, {h, Var{1}, 10}), std::nullopt);
    EXPECT_EQ(f.call(kFsave, {h, Var{1}}), std::nullopt);
    EXPECT_EQ(f.call(kFclose, {h}), std::nullopt);
    EXPECT_EQ(f.integer(kFtime, {h, 0}), -1);
  }
  EXPECT_EQ(f.value(1)->integer(), 5);
  EXPECT_TRUE(f.reports().empty());
  // A command that gives up early still has to take its arguments off the stack.
  EXPECT_EQ(f.ctx->top, 0);
}

// --- Whole variables -------------------------------------------------------------------

TEST(FileCommands, TwoFsavesThenTwoFloadsInTheSameOrder) {
  Fixture f;
  f.dimension(1, -3, 2);
  for (std::size_t i = 0; i < 6; ++i) f.set(1, i, vm::Value::of_integer(static_cast<std::int32_t>(10 * i)));
  f.set_string(2, 0, sjis("セーブ"));
  const std::int32_t out = f.integer(kFopen, {"game.sav"s, 7});
  f.call(kFsave, {out, Var{1}});
  f.call(kFsave, {out, Var{2}});
  f.call(kFclose, {out});
  // The file holds both records, scrambled.
  std::vector<std::uint8_t> contents;
  const std::string stored = read_file(f.dir / "appdata/Pellorin/KOBU/game.sav");
  ASSERT_EQ(data::decode_scrambled(testing::byte_span(stored), contents),
            data::DecodeResult::Decoded);
  // The array takes 4 + 4 bytes for its sizes -3 and 2, and 6 × 8 for its integers: 56. The string
  // takes 4 for the size 0, 4 for its type, 4 for its length, and 7 bytes: three characters of two
  // bytes each and the NUL.
  EXPECT_EQ(contents.size(), 56u + 4 + 4 + 4 + 7);

  f.dimension(3, 9);  // replaced by what the file holds
  const std::int32_t in = f.integer(kFopen, {"game.sav"s, 6});
  // A record does not say which variable it came from, so the loads must follow the order of the
  // saves; the ids may differ, as 3 and 4 do here from 1 and 2.
  f.call(kFload, {in, Var{3}});
  f.call(kFload, {in, Var{4}});
  EXPECT_EQ(f.variable(3).dim1, -3);
  EXPECT_EQ(f.variable(3).dim2, 2);
  ASSERT_EQ(f.variable(3).slots.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    ASSERT_NE(f.value(3, i), nullptr);
    EXPECT_EQ(f.value(3, i)->type, vm::ValueType::Integer);
    EXPECT_EQ(f.value(3, i)->integer(), static_cast<std::int32_t>(10 * i));
  }
  EXPECT_EQ(f.variable(4).dim1, 0);
  EXPECT_EQ(f.text(4), sjis("セーブ") + '\0');
  EXPECT_TRUE(f.reports().empty());
}

TEST(FileCommands, EveryValueTypeRoundTripsThroughFsaveAndFload) {
  Fixture f;
  f.dimension(1, 11);
  // The numbers by which the file names the types Alias, ConstString and Ref2.
  const std::int32_t kAlias = 5, kConst = 7, kRef2 = 9;
  f.set(1, 0, vm::Value::of_integer(-7));
  f.set(1, 1, vm::Value::of_real(2.5f));
  f.set_string(1, 2, "abc");
  f.set(1, 3, vm::Value::of(vm::ValueType::VarRef, 300));
  f.set(1, 4, vm::Value::of(vm::ValueType::Alias, 1234));
  f.set(1, 5, vm::Value::of(vm::ValueType::Label, 88));
  f.set(1, 6, vm::Value::of(vm::ValueType::ConstString, 5));
  f.set(1, 7, vm::Value::of(vm::ValueType::LabelDiff, -40));
  f.set(1, 8, vm::Value::of(vm::ValueType::Void, 0));
  f.set(1, 9, vm::Value::of(vm::ValueType::Ref2, 6));
  // Slot 10 stays without a value.
  const std::int32_t out = f.integer(kFopen, {"all.dat"s, 5});
  f.call(kFsave, {out, Var{1}});
  f.call(kFclose, {out});
  // Numbers are 32-bit and little-endian. First comes the size, 11, and then for each element its
  // type and, for some types, a payload: -7 is F9 FF FF FF, 300 is 2C 01 00 00 and 2.5 is 00 00 20
  // 40. A string has its length, NUL included, and its bytes. Types 5, 7, 0 and 9 stand alone, and
  // the slot without a value is written as type -1.
  EXPECT_EQ(read_file(f.dir / "appdata/Pellorin/KOBU/all.dat"),
            bytes({11, 0, 0, 0}) + bytes({1, 0, 0, 0, 0xF9, 0xFF, 0xFF, 0xFF}) + bytes({2, 0, 0, 0, 0, 0, 0x20, 0x40}) +
                bytes({3, 0, 0, 0, 4, 0, 0, 0}) + "abc\0"s + bytes({4, 0, 0, 0, 0x2C, 1, 0, 0}) +
                bytes({kAlias, 0, 0, 0}) + bytes({6, 0, 0, 0, 88, 0, 0, 0}) + bytes({kConst, 0, 0, 0}) +
                bytes({8, 0, 0, 0, 0xD8, 0xFF, 0xFF, 0xFF}) + bytes({0, 0, 0, 0}) + bytes({kRef2, 0, 0, 0}) +
                bytes({0xFF, 0xFF, 0xFF, 0xFF}));

  const std::int32_t in = f.integer(kFopen, {"all.dat"s, 4});
  f.call(kFload, {in, Var{2}});
  struct Expected {
    vm::ValueType type;
    std::uint32_t payload;
  };
  const Expected kExpected[] = {
      {vm::ValueType::Integer, static_cast<std::uint32_t>(-7)},
      {vm::ValueType::Real, std::bit_cast<std::uint32_t>(2.5f)},
      {vm::ValueType::String, 0},
      {vm::ValueType::VarRef, 300},
      {vm::ValueType::Alias, 0},  // the types without a payload come back empty
      {vm::ValueType::Label, 88},
      {vm::ValueType::ConstString, 0},
      {vm::ValueType::LabelDiff, static_cast<std::uint32_t>(-40)},
      {vm::ValueType::Void, 0},
      {vm::ValueType::Ref2, 0},
  };
  ASSERT_EQ(f.variable(2).dim1, 11);
  // The table covers slots 0 to 9; slot 10, saved without a value, is checked by itself below.
  for (std::size_t i = 0; i < std::size(kExpected); ++i) {
    const vm::Value* v = f.value(2, i);
    ASSERT_NE(v, nullptr) << i;
    EXPECT_EQ(v->type, kExpected[i].type) << i;
    EXPECT_EQ(v->payload, kExpected[i].payload) << i;
  }
  EXPECT_EQ(f.text(2, 2), "abc\0"s);
  // The element saved without a value comes back as a value whose type is -1.
  ASSERT_NE(f.value(2, 10), nullptr);
  EXPECT_EQ(f.value(2, 10)->type, vm::ValueType::NeverUsed);
  // The loaded alias points nowhere: reading through it is reported, not followed.
  EXPECT_FALSE(vm::slot_at(f.machine, f.machine.pool().alias_target(f.variable(2).slots[4])));
}

// A plain file in the data folder holding these bytes, opened for reading.
std::int32_t open_bytes(Fixture& f, const std::string& contents) {
  // There is only one record.dat, so a second call replaces the first contents; load from the
  // first handle before calling again.
  f.dir.write("game/record.dat", contents);
  return f.integer(kFopen, {"record.dat"s, 0});
}

TEST(FileCommands, FloadOfCorruptDataWarnsAndEmptiesTheVariable) {
  Fixture f;  // a pool of 256 values
  f.set(1, 0, vm::Value::of_integer(3));
  // 01 01 00 00 is 257, one element more than the pool has values, and the load is given up.
  const std::int32_t h = open_bytes(f, bytes({0x01, 0x01, 0, 0}) + std::string(40, '\0'));  // D1 257
  f.call(kFload, {h, Var{1}});
  const Report corrupt{"fload in 12(345:tarnwick)", sjis("壊れたデータを読み込もうとしました\n読み込みを中断します")};
  EXPECT_EQ(f.reports(), std::vector<Report>{corrupt});
  // The variable is an empty scalar: reading it is reported, assigning to it works.
  EXPECT_EQ(f.variable(1).dim1, 0);
  ASSERT_EQ(f.variable(1).slots.size(), 1u);
  EXPECT_EQ(f.value(1), nullptr);
  EXPECT_EQ(f.ctx->state, 0);  // a warning: the script goes on
  f.set(1, 0, vm::Value::of_integer(4));
  EXPECT_EQ(f.value(1)->integer(), 4);
}

// Every element record gets a value of the type it names, -1 included: the script reads
// such an element (its type is -1) instead of ending on an uninitialised variable.
TEST(FileCommands, AnElementOfTypeMinusOneLoadsAsAValueOfThatType) {
  Fixture f;
  // Size 2, then type -1. That type has no payload, so the next four bytes are already the type of
  // the second element, an integer, and the last four its value, 6.
  const std::int32_t h = open_bytes(f, bytes({2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 6, 0, 0, 0}));
  f.call(kFload, {h, Var{1}});
  constexpr std::int32_t kTypeOf = 29;
  EXPECT_EQ(f.integer(kTypeOf, {Element{1, 0}}), -1);
  EXPECT_EQ(f.integer(kTypeOf, {Element{1, 1}}), 1);
  EXPECT_EQ(f.reports(), std::vector<Report>{});
  EXPECT_EQ(f.ctx->state, 0);
  ASSERT_EQ(f.variable(1).slots.size(), 2u);
  ASSERT_NE(f.value(1, 0), nullptr);
  EXPECT_EQ(f.value(1, 0)->type, vm::ValueType::NeverUsed);
  EXPECT_EQ(f.value(1, 0)->payload, 0u);
}

TEST(FileCommands, FloadStopsAtTheEndOfTheContents) {
  Fixture f;
  // Three integers of which the file holds one and a half; a string of 100 bytes with 3.
  const std::int32_t h = open_bytes(f, bytes({3, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 8}));
  f.call(kFload, {h, Var{1}});
  ASSERT_EQ(f.variable(1).slots.size(), 3u);
  EXPECT_EQ(f.value(1, 0)->integer(), 9);
  // Of the second integer the file has the type and one byte out of four, so it gets no value, and
  // neither does the third. The array keeps the size it was given, three slots.
  EXPECT_EQ(f.value(1, 1), nullptr);
  EXPECT_EQ(f.value(1, 2), nullptr);
  const std::int32_t s = open_bytes(f, bytes({0, 0, 0, 0, 3, 0, 0, 0, 100, 0, 0, 0}) + "xyz");
  f.call(kFload, {s, Var{2}});
  // The length is cut from 100 to the three bytes that are there, and no NUL is added to them.
  EXPECT_EQ(f.text(2), "xyz");
  EXPECT_TRUE(f.reports().empty());
}

TEST(FileCommands, FloadWithAnExhaustedPoolShowsThePoolsBoxAndLeavesElementsEmpty) {
  Fixture f("appdata", 4);
  // 3 x 2 integers into a pool of four values.
  std::string record = bytes({0xFD, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0});
  // The values run from 40 to 45, so each one tells which slot it belongs in.
  for (int i = 0; i < 6; ++i) record += bytes({1, 0, 0, 0, 40 + i, 0, 0, 0});
  const std::int32_t h = open_bytes(f, record);
  f.call(kFload, {h, Var{1}});
  ASSERT_EQ(f.variable(1).slots.size(), 6u);
  // The test leaves open which elements get a value. Those that do must hold the number of their
  // own slot, so a failed element may not shift the ones after it.
  std::int32_t filled = 0;
  for (std::size_t i = 0; i < 6; ++i) {
    if (const vm::Value* v = f.value(1, i)) {
      EXPECT_EQ(v->integer(), 40 + static_cast<std::int32_t>(i));
      ++filled;
    }
  }
  EXPECT_EQ(filled, 4);
  const std::vector<Report> boxes = f.reports();
  // Four of the six elements fit, and each of the other two shows the box once.
  ASSERT_EQ(boxes.size(), 2u);
  for (const Report& r : boxes) EXPECT_EQ(r, (Report{sjis("システムの警告"), sjis("変数使用数が最大値を超えました")}));
}

// --- Reports ---------------------------------------------------------------------------

TEST(FileCommandReports, EveryErrorAndWarningWithItsCaption) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below can capture nothing and work only on the
    // Fixture they are given.
    void (*run)(Fixture&);
    Report report;
    bool ends;  // an error ends the task; a warning lets it go on
  };
  const Case kCases[] = {
      {"a mode outside -3 to 7",
       [](Fixture& f) { EXPECT_EQ(f.integer(kFopen, {"a.dat"s, 8}), -1); },
       {"fopen in 12(345:tarnwick)", sjis("モード指定が変です")}, true},
      {"a mode below -3",
       [](Fixture& f) { EXPECT_EQ(f.integer(kFopen, {"a.dat"s, -4}), -1); },
       {"fopen in 12(345:tarnwick)", sjis("モード指定が変です")}, true},
      {"fread from a write file",
       [](Fixture& f) { f.call(kFread, {f.integer(kFopen, {"a.dat"s, 1}), Var{1}, 4}); },
       {"fread in 12(345:tarnwick)", sjis("書き込みファイルから読みこもうとしました")}, true},
      {"fread into no variable",
       [](Fixture& f) {
         f.dir.write("game/a.dat", "abc");
         f.dimension(1, 2);
         // Slot 5 is outside the two slots of the array, so there is nothing to read into.
         f.call(kFread, {f.integer(kFopen, {"a.dat"s, 0}), Element{1, 5}, 4});
       },
       {"fread in 12(345:tarnwick)", sjis("代入先が変数になっていません")}, true},
      {"fwrite to a read file",
       [](Fixture& f) {
         f.dir.write("game/a.dat", "abc");
         f.set_string(1, 0, "x");
         // The inner kFopen runs to its end while the argument list is being built, before the
         // outer call() notes the stack height, so the two do not get mixed up.
         f.call(kFwrite, {f.integer(kFopen, {"a.dat"s, 0}), Var{1}, 1});
       },
       {"fwrite in 12(345:tarnwick)", sjis("読みこみファイルに書きこもうとしました")}, true},
      {"fwrite of a number",
       [](Fixture& f) {
         f.set(1, 0, vm::Value::of_integer(1));
         f.call(kFwrite, {f.integer(kFopen, {"a.dat"s, 1}), Var{1}, 1});
       },
       {"fwrite in 12(345:tarnwick)", sjis("書き込みデータが文字列でないです")}, true},
      {"fwrite of an element without a value",
       [](Fixture& f) {
         f.dimension(1, 2);
         // The array was given its size but no values, so slot 1 exists and is empty, which is
         // reported just as a number is.
         f.call(kFwrite, {f.integer(kFopen, {"a.dat"s, 1}), Element{1, 1}, 1});
       },
       {"fwrite in 12(345:tarnwick)", sjis("書き込みデータが文字列でないです")}, true},
      {"fload with handle -1",
       [](Fixture& f) {
         f.set(1, 0, vm::Value::of_integer(6));
         // Corrupt data empties the variable, but a bad handle must leave it alone.
         f.call(kFload, {-1, Var{1}});
         EXPECT_EQ(f.value(1)->integer(), 6);  // left as it was
       },
       {"fload in 12(345:tarnwick)", sjis("無効なハンドルです")}, false},
      {"fload with a closed handle",
       [](Fixture& f) {
         const std::int32_t h = f.integer(kFopen, {"a.dat"s, 1});
         f.call(kFclose, {h});
         f.call(kFload, {h, Var{1}});
       },
       {"fload in 12(345:tarnwick)", sjis("無効なハンドルです")}, false},
      {"fload of corrupt data",
       [](Fixture& f) { f.call(kFload, {open_bytes(f, bytes({1, 1, 0, 0})), Var{1}}); },
       {"fload in 12(345:tarnwick)", sjis("壊れたデータを読み込もうとしました\n読み込みを中断します")}, false},
      {"shellexec of a number",
       [](Fixture& f) { f.call(kShellexec, {1, ""s}); },
       {"shellexec in 12(345:tarnwick)", sjis("引数が文字列になっていません。あるいは足りません（２個必要です）")},
       true},
      {"shellexec with number parameters",
       [](Fixture& f) { f.call(kShellexec, {"a.txt"s, 0}); },
       {"shellexec in 12(345:tarnwick)", sjis("引数が文字列になっていません。あるいは足りません（２個必要です）")},
       true},
  };
  for (const Case& c : kCases) {
    // Each case needs its own Fixture: boxes add up, and an error stops the task and destroys the
    // window.
    Fixture f;
    c.run(f);
    // The whole list is compared, so a second box after the first would fail the case too.
    EXPECT_EQ(f.reports(), std::vector<Report>{c.report}) << c.what;
    EXPECT_EQ(f.ctx->state, c.ends ? 1 : 0) << c.what;
    // An error also destroys the main window, which ends the program.
    EXPECT_EQ(f.platform.windows().is_window(f.runtime.state.main_window), !c.ends) << c.what;
    // This matters for the two kShellexec cases: with a wrong argument nothing may reach the
    // opener.
    EXPECT_EQ(f.platform.system().shell_requests().size(), 0u) << c.what;
  }
}

// --- Times -----------------------------------------------------------------------------

TEST(FileCommands, HandleZeroGivesTheLocalTime) {
  Fixture f;
  // The headless clock: Saturday 1 January 2000, 12:00:00, and then 1.5 s later.
  f.platform.clock().advance_ms(61500);
  // 61500 ms after noon is 12:01:01.500. The fields are year, month, day, weekday (counted from
  // Sunday as 0, so Saturday is 6), hour, minute, second and millisecond.
  const std::int32_t expected[] = {2000, 1, 1, 6, 12, 1, 1, 500};
  for (std::int32_t field = 0; field < 8; ++field) EXPECT_EQ(f.integer(kFtime, {0, field}), expected[field]) << field;
  // Fields run from 0 to 7; a number on either side of them gives -1 and not an error.
  EXPECT_EQ(f.integer(kFtime, {0, 8}), -1);
  EXPECT_EQ(f.integer(kFtime, {0, -1}), -1);
}

TEST(FileCommands, AHandleGivesItsFilesLastWriteTime) {
  Fixture f;
  f.dir.write("game/stamped.dat", "x");
  // Wednesday 29 February 2012, 23:59:58.250 local time.
  std::tm tm{};
  // tm counts years from 1900 and months from 0, so 112 and 1 are February 2012. With tm_isdst at
  // -1, mktime works out by itself whether summer time applies.
  tm.tm_year = 112, tm.tm_mon = 1, tm.tm_mday = 29, tm.tm_hour = 23, tm.tm_min = 59, tm.tm_sec = 58, tm.tm_isdst = -1;
  // The first entry is the time of access and the second that of writing. They differ by 250 ms,
  // so a command that took the wrong one would give 0 in the last field.
  const struct timespec times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 250'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (f.dir / "game/stamped.dat").c_str(), times, 0), 0);
  const std::int32_t h = f.integer(kFopen, {"stamped.dat"s, 0});
  const std::int32_t expected[] = {2012, 2, 29, 3, 23, 59, 58, 250};
  for (std::int32_t field = 0; field < 8; ++field) EXPECT_EQ(f.integer(kFtime, {h, field}), expected[field]) << field;
  EXPECT_EQ(f.integer(kFtime, {h, 9}), -1);
  // A write file that has not reached the disk yet has no time.
  EXPECT_EQ(f.integer(kFtime, {f.integer(kFopen, {"new.dat"s, 1}), 0}), -1);
}

// --- The disc, data files and the opener -----------------------------------------------

TEST(FileCommands, CdsearchFindsTheDiscAgain) {
  Fixture f;
  // The disc folder does not exist yet, so the search fails and the media root stays empty.
  EXPECT_EQ(f.integer(kCdsearch, {}), 0);
  EXPECT_EQ(f.runtime.resources.media_root(), "");
  f.dir.write("disc/KOBU/bgm256.atm", "marker");
  f.dir.write("disc/bgm/only_on_disc.ogg", "disc music");
  // The disc turned up between the two searches, so this one must look again and not repeat the
  // first answer.
  EXPECT_EQ(f.integer(kCdsearch, {}), 1);
  EXPECT_EQ(f.runtime.resources.media_root(), f.platform.files().engine_path(f.dir / "disc").value() + "\\");
  // The game folder has no such file, so getting its bytes shows that data files are now looked up
  // on the disc as well.
  EXPECT_EQ(f.call(kFstring, {"bgm\\only_on_disc.ogg"s})->bytes, "disc music");
}

TEST(FileCommands, FnopDoesNothing) {
  Fixture f;
  EXPECT_EQ(f.call(kFnop), std::nullopt);
  EXPECT_TRUE(f.reports().empty());
  // A command without a handler would be logged; this one is not.
  EXPECT_EQ(read_file(f.dir / "game/save/kobu_error.log"), "");
}

TEST(FileCommands, FstringHoldsExactlyTheFilesBytes) {
  Fixture f;
  f.dir.write("game/text/line.txt", "one\0two"s);
  f.dir.write("game/empty.txt", "");
  const std::optional<Result> r = f.call(kFstring, {"text\\line.txt"s});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->type, vm::ValueType::String);
  EXPECT_EQ(r->bytes, "one\0two"s);  // no NUL added
  // A missing file, an empty one and a name that is no string all give the integer 0, so a script
  // cannot tell them apart by the result.
  for (const Arg& name : {Arg{"missing.txt"s}, Arg{"empty.txt"s}, Arg{12}}) {
    const std::optional<Result> none = f.call(kFstring, {name});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->type, vm::ValueType::Integer);
    EXPECT_EQ(none->integer, 0);
  }
}

// Only regular files are read: a pipe would block the program in open() for good, and a
// device would read as an endless or empty file.
TEST(FileCommands, LooseFilesThatAreNotRegularFilesCannotBeRead) {
  Fixture f;
  std::filesystem::create_symlink("/dev/null", f.dir / "game/device.dat");
  std::filesystem::create_directory(f.dir / "game/folder.dat");
  // Makes the save folder, since neither create_symlink nor mkfifo makes the folders above its
  // target.
  f.dir.write("appdata/Pellorin/KOBU/.keep", "");
  std::filesystem::create_symlink("/dev/zero", f.dir / "appdata/Pellorin/KOBU/device.dat");
  // Nothing ever opens the other end of these pipes.
  ASSERT_EQ(::mkfifo((f.dir / "game/pipe.dat").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((f.dir / "appdata/Pellorin/KOBU/pipe.dat").c_str(), 0600), 0);
  for (const std::string name : {"device.dat", "folder.dat", "pipe.dat"}) {
    // These are modes that read. folder.dat is only in the game folder, so modes 4 and 6, which
    // look in the save folder, find nothing by that name.
    for (const std::int32_t mode : {0, 2, 4, 6}) EXPECT_EQ(f.integer(kFopen, {name, mode}), -1) << name << " " << mode;
    const std::optional<Result> loaded = f.call(kFstring, {name});
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->type, vm::ValueType::Integer) << name;
    EXPECT_EQ(loaded->integer, 0) << name;
  }
  EXPECT_EQ(f.runtime.script_files.open_count(), 0u);
}

TEST(FileCommands, ShellexecHandsTheFileAndItsParametersToTheOpener) {
  Fixture f;
  f.dir.write("game/manual/index.html", "<html>");
  // The engine's path, in another case and with a backslash, has to become the real path on the
  // host. An empty parameter string gives no arguments at all, not one empty argument.
  EXPECT_EQ(f.call(kShellexec, {"MANUAL\\index.html"s, ""s}), std::nullopt);
  // The parameters are cut at blanks, with double quotes keeping b c together. No shell expands
  // them: the part from the dollar sign on arrives as three plain words.
  EXPECT_EQ(f.call(kShellexec, {"http://example.org/"s, sjis("-a \"b c\" $(rm -rf ~);x")}), std::nullopt);
  using Request = platform::HeadlessSystemServices::ShellRequest;
  const std::vector<Request> expected = {
      {f.dir / "game/manual/index.html", {}},
      {"http://example.org/", {"-a", "b c", "$(rm", "-rf", "~);x"}},
  };
  EXPECT_EQ(f.platform.system().shell_requests(), expected);
  EXPECT_TRUE(f.reports().empty());
}

// The file is looked for once, in the data folder, and exactly that file is handed on: a
// name that is not there is not looked for anywhere else (the install folder, the
// program search path).
TEST(FileCommands, ShellexecResolvesTheFileInTheDataFolderOnly) {
  Fixture f;
  // Moves the data folder away from the game folder, which stays the current directory, so that a
  // lookup in the wrong one shows.
  f.runtime.settings.data_folder = f.platform.files().engine_path(f.dir / "data").value();
  f.dir.write("data/Manual/Index.html", "<html>");
  const std::string tool = f.dir.write("data/tool", "#!/bin/sh\n");
  // Made executable to show that a program in the data folder is handed to the opener like any
  // other file.
  ASSERT_EQ(::chmod(tool.c_str(), 0755), 0);
  f.dir.write("game/readme.txt", "in the install folder only");
  f.dir.write("elsewhere/notes.txt", "named by its whole path");
  for (const std::string file : {"manual\\index.html", "tool", "readme.txt", "ls", "sh"})
    EXPECT_EQ(f.call(kShellexec, {file, "-v"s}), std::nullopt) << file;
  // A whole path is taken as it is, even though it lies outside the data folder.
  f.call(kShellexec, {f.platform.files().engine_path(f.dir / "elsewhere/notes.txt").value(), ""s});
  f.call(kShellexec, {"mailto:someone@example.org"s, ""s});
  using Request = platform::HeadlessSystemServices::ShellRequest;
  const std::vector<Request> expected = {
      {f.dir / "data/Manual/Index.html", {"-v"}},
      {f.dir / "data/tool", {"-v"}},
      {f.dir / "elsewhere/notes.txt", {}},
      {"mailto:someone@example.org", {}},
  };
  // Seven calls leave four requests, in the order of the calls. readme.txt, ls and sh are not in
  // the data folder and are dropped without a request or a box.
  EXPECT_EQ(f.platform.system().shell_requests(), expected);
  EXPECT_TRUE(f.reports().empty());
}

TEST(FileCommands, ASaveFolderUnderADoubleByteNameEndingInABackslashByte) {
  // ソ is 83 5C and 表 95 5C: the folder does not exist before the save.
  Fixture f("ソ表");
  f.set_string(1, 0, "progress");
  const std::int32_t h = f.integer(kFopen, {"slot.dat"s, 7});
  f.call(kFsave, {h, Var{1}});
  f.call(kFclose, {h});
  EXPECT_TRUE(std::filesystem::is_regular_file(f.dir / "ソ表/Pellorin/KOBU/slot.dat"));
  std::vector<std::string> top;
  // Byte 5C is also the backslash, so code that cut the path byte by byte would make folders with
  // other names. Listing the top folder would show them.
  for (const auto& e : std::filesystem::directory_iterator(f.dir.path())) top.push_back(e.path().filename().string());
  // directory_iterator gives its entries in no fixed order, so they are sorted before the
  // comparison.
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"game", "ソ表"}));
  // Reading has to find the same folder as writing did, now that it exists.
  const std::int32_t back = f.integer(kFopen, {"slot.dat"s, 6});
  f.call(kFload, {back, Var{2}});
  EXPECT_EQ(f.text(2), "progress\0"s);
  EXPECT_TRUE(f.reports().empty());
}

TEST(FileCommands, AnAssembledScriptSavesAndLoadsBack) {
  Fixture f;
  // The script is stored under the name that start_main_task is given below.
  f.dir.write("game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/save_and_load.o"));
  ASSERT_TRUE(f.machine.start_main_task("tarnwick"));
  // The main task is number 0 and is gone from the list when its script ends. The limit of 1000
  // passes keeps a script that never ends from hanging the test; the check after the loop then
  // fails.
  for (int pass = 0; pass < 1000 && f.machine.tasks().at(0); ++pass) {
    f.platform.clock().sleep(1);
    vm::run_due_tasks(f.machine, f.runtime.diagnostics.clock_ms());
  }
  EXPECT_EQ(f.machine.tasks().at(0), nullptr);
  // The script tells what it read back through the window title, so this one text covers both the
  // saving and the loading.
  EXPECT_EQ(f.runtime.state.window_title, "loaded 3 slot");
  EXPECT_TRUE(f.reports().empty());
  EXPECT_TRUE(std::filesystem::is_regular_file(f.dir / "appdata/Pellorin/KOBU/progress.dat"));
  // The script has to close its own files; one left open would still be counted here.
  EXPECT_EQ(f.runtime.script_files.open_count(), 0u);
}

}  // namespace
}  // namespace kobu::engine
