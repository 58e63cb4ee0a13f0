/*
 * Checks how compiled scripts get into a task and how the text records inside them become strings.
 * The loading tests call load_script and watch the fixture's read counts and the object cache,
 * which shares one image among tasks until its 128 entries are full and then leaves each task its
 * own copy. The string tests place a record after the stopping command, run the task and read the
 * text left on the stack. Escapes 0x07 and 0x08 name a variable, while 0x09 and 0x0A pop a value,
 * so push order matters.
 */
#include <gtest/gtest.h>

#include "tests/support/bytes.h"
#include "tests/vm/vm_fixture.h"
#include "vm/object_cache.h"
#include "vm/string_constants.h"

namespace kobu::vm::testing {
namespace {

using ::kobu::testing::bytes;

TEST(LoadScript, ReadsObjNameDotOAndStartsTheTask) {
  VmFixture f;
  f.add_script("opening", Bytecode().push_int(1).call_command(kNop));
  f.platform.clock().advance_ms(250);
  auto ctx = create_context(f.machine);
  // A stale line number and a local variable are planted first, so the checks below can tell
  // fields that loading resets from the variables it keeps.
  ctx->line = 7;
  get_variable(*ctx, 3);
  ASSERT_TRUE(load_script(*ctx, "opening"));
  EXPECT_EQ(f.reads, (std::map<std::string, int>{{"obj\\opening.o", 1}}));
  EXPECT_EQ(ctx->state, 0);
  EXPECT_EQ(ctx->wake_time, f.machine.clock_ms());
  EXPECT_EQ(ctx->script_name, "opening");
  EXPECT_EQ(ctx->line, -1);
  EXPECT_EQ(ctx->code.position, 0);
  EXPECT_EQ(ctx->code.size, 4);
  EXPECT_EQ(ctx->locals.count(), 1);  // variables are left alone
}

TEST(LoadScript, MissingFileFailsAndLeavesTheTaskEnded) {
  VmFixture f;
  auto ctx = create_context(f.machine);
  EXPECT_FALSE(load_script(*ctx, "absent"));
  EXPECT_EQ(ctx->state, 1);
  EXPECT_EQ(ctx->script_name, std::nullopt);
  EXPECT_EQ(f.machine.object_cache().count(), 0);
}

TEST(ObjectCache, SameScriptInTwoTasksSharesOneImage) {
  VmFixture f;
  f.add_script("common", Bytecode().push_int(9).call_command(kEnd));
  auto a = create_context(f.machine), b = create_context(f.machine);
  ASSERT_TRUE(load_script(*a, "common"));
  ASSERT_TRUE(load_script(*b, "common"));
  EXPECT_EQ(f.reads["obj\\common.o"], 1);
  EXPECT_TRUE(a->code.shared);
  EXPECT_TRUE(b->code.shared);
  EXPECT_EQ(a->code.bytes, b->code.bytes);
  // The cache must own a shared image: if destroying the first task freed it, the second would
  // read and run freed memory below.
  destroy_context(std::move(a));
  const std::vector<std::uint8_t> seen(b->code.bytes, b->code.bytes + b->code.size);
  EXPECT_EQ(seen, f.files["obj\\common.o"]);
  run_task(*b);
  EXPECT_EQ(b->state, 1);  // ran to its end statement
}

TEST(ObjectCache, The129thFileIsLoadedPrivatelyForEachTask) {
  VmFixture f;
  // The bound is inclusive, so 129 scripts exist, s0 to s128; the next loop loads the first 128
  // and fills the cache exactly.
  for (int i = 0; i <= kCacheEntries; ++i) f.add_script("s" + std::to_string(i), Bytecode().push_int(i));
  std::vector<std::unique_ptr<ScriptContext>> tasks;
  for (int i = 0; i < kCacheEntries; ++i) {
    tasks.push_back(create_context(f.machine));
    ASSERT_TRUE(load_script(*tasks.back(), "s" + std::to_string(i)));
  }
  EXPECT_EQ(f.machine.object_cache().count(), kCacheEntries);
  auto a = create_context(f.machine), b = create_context(f.machine);
  ASSERT_TRUE(load_script(*a, "s128"));
  ASSERT_TRUE(load_script(*b, "s128"));
  // With no free entry the image goes into the task's own buffer, so the second load cannot reuse
  // the first.
  EXPECT_EQ(f.reads["obj\\s128.o"], 2);
  EXPECT_FALSE(a->code.shared);
  EXPECT_FALSE(b->code.shared);
  EXPECT_NE(a->code.bytes, b->code.bytes);
  EXPECT_EQ(a->code.bytes, a->code.owned.data());
  EXPECT_EQ(std::vector<std::uint8_t>(a->code.bytes, a->code.bytes + a->code.size), f.files["obj\\s128.o"]);
  // Earlier files are still shared from the cache.
  auto c = create_context(f.machine);
  ASSERT_TRUE(load_script(*c, "s5"));
  EXPECT_TRUE(c->code.shared);
  EXPECT_EQ(f.reads["obj\\s5.o"], 1);
}

TEST(ObjectCache, FailedReadIsNotCachedSoTheNextLoadTriesAgain) {
  VmFixture f;
  auto ctx = create_context(f.machine);
  EXPECT_FALSE(load_script(*ctx, "late"));
  f.add_script("late", Bytecode().push_int(1));
  EXPECT_TRUE(load_script(*ctx, "late"));
  // The count includes failed attempts: one miss before the file exists and one successful read
  // after it. A cached failure would have kept the loader from being asked again.
  EXPECT_EQ(f.reads["obj\\late.o"], 2);
  EXPECT_EQ(f.machine.object_cache().count(), 1);
}

TEST(ObjectCache, EmptyFileIsAFailedRead) {
  VmFixture f;
  f.files["obj\\empty.o"] = {};
  auto ctx = create_context(f.machine);
  EXPECT_FALSE(load_script(*ctx, "empty"));
  EXPECT_EQ(f.machine.object_cache().count(), 0);
}

TEST(ObjectCache, FailedReloadLeavesTheImageEmptyAndTheCacheIntact) {
  VmFixture f;
  f.add_script("first", Bytecode().push_int(3).call_command(kNop));
  auto ctx = create_context(f.machine);
  ASSERT_TRUE(load_script(*ctx, "first"));
  // The dropped image belongs to the cache, so the task must let go of it without freeing it. The
  // pointer, size and shared flag are reset together, leaving no half-old state for the next load.
  EXPECT_FALSE(load_script(*ctx, "missing"));
  EXPECT_EQ(ctx->code.bytes, nullptr);
  EXPECT_EQ(ctx->code.size, 0);
  EXPECT_FALSE(ctx->code.shared);
  // Loading again must neither free nor lose the cached image.
  EXPECT_FALSE(load_script(*ctx, "missing"));
  ASSERT_TRUE(load_script(*ctx, "first"));
  EXPECT_EQ(std::vector<std::uint8_t>(ctx->code.bytes, ctx->code.bytes + ctx->code.size), f.files["obj\\first.o"]);
}

TEST(ObjectCache, PathsLongerThan259BytesAreNotLoaded) {
  VmFixture f;
  const std::string name(259 - 6, 'n');  // "obj\" + name + ".o" is 259 bytes
  f.add_script(name, Bytecode().push_int(1));
  // One more byte makes the path 260. The file is present, so the zero read count at the end shows
  // that the length is checked before the loader is called.
  f.add_script(name + "x", Bytecode().push_int(1));
  auto ctx = create_context(f.machine);
  EXPECT_TRUE(load_script(*ctx, name));
  EXPECT_FALSE(load_script(*ctx, name + "x"));
  EXPECT_EQ(f.reads.count("obj\\" + name + "x.o"), 0u);
}

TEST(ObjectCache, SizeNeverExceedsTheBytesTheLoaderHandedOver) {
  VmFixture f;
  // The return value claims 1000 bytes while the buffer holds 2. The size has to be capped at the
  // buffer, or bounds checks against code.size would let reads run past its end.
  f.machine.set_resource_loader([](std::string_view, std::vector<std::uint8_t>& b) {
    b = {0xD1, 0xD2};
    return 1000;
  });
  auto ctx = create_context(f.machine);
  ASSERT_TRUE(load_script(*ctx, "liar"));
  EXPECT_EQ(ctx->code.size, 2);
}

// --- String constants -----------------------------------------------------------------

std::string le32(std::int32_t v) {
  std::string s;
  for (int k = 0; k < 4; ++k) s += static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * k));
  return s;
}
std::string digits(std::int32_t id) {
  char d[5];
  std::snprintf(d, sizeof d, "%04d", id);
  return d;
}
std::string var_text(std::int32_t id) { return "\x07" + digits(id); }
// The escape is 17 bytes long: the code byte, three 32-bit numbers of which the middle one is 0 in
// these tests, and four digits. A negative width pads with zeros and a positive one with spaces;
// mode 1 gives full-width characters.
std::string var_width(std::int32_t width, std::int32_t mode, std::int32_t id) {
  return "\x08" + le32(width) + le32(0) + le32(mode) + digits(id);
}
std::string popped_width(std::int32_t width, std::int32_t mode) { return "\x0A" + le32(width) + le32(0) + le32(mode); }

struct StringConstantTest : ::testing::Test {
  VmFixture f;
  std::unique_ptr<ScriptContext> ctx;

  // Runs `before`, then pushes the record holding `text`; returns the pushed text.
  std::string expand(const std::string& text, Bytecode before = Bytecode()) {
    const Bytecode::Label rec = before.label();
    // The command call stops the run before it reaches the record, which is data and not code.
    before.push_string(rec).call_command(kNop).bind(rec).record(text);
    ctx = f.task(before);
    run_task(*ctx);
    EXPECT_GE(ctx->top, 1);
    if (ctx->top < 1) return "<nothing>";
    return f.stack_text(*ctx, ctx->top - 1);
  }
};

TEST_F(StringConstantTest, EmptyRecordIsTheEmptyStringOfLengthOne) {
  EXPECT_EQ(expand(""), "");
  EXPECT_EQ(f.machine.pool().string(ctx->stack[0]).length, 1);
  EXPECT_EQ(f.machine.pool().string(ctx->stack[0]).data[0], '\0');
}

TEST_F(StringConstantTest, OtherBytesAreCopiedAsTheyAre) {
  const std::string text = "a\x01\x0B" + sjis("日本") + "\x7F";
  EXPECT_EQ(expand(text), text);
  EXPECT_EQ(f.machine.pool().string(ctx->stack[0]).length, static_cast<std::int32_t>(text.size() + 1));
}

TEST_F(StringConstantTest, VariableEscapes) {
  struct Case {
    const char* what;
    Bytecode before;
    std::string text, result;
  };
  // Variable 12 is created by a step on an unset variable, which stores nothing, so its escape
  // prints the "no initialize" note; variable 44 does not exist and prints nothing. In the
  // non-digit case variable 0 holds 1, which would show if "abcd" were read as 0. The last row
  // cuts the 17-byte escape to 16, one digit short. Literals are split after \x07 because the hex
  // escape would otherwise swallow the hex digits that follow.
  const Case kCases[] = {
      {"variable 12", Bytecode().set(12, 5), "v=" + var_text(12) + ".", "v=5."},
      {"assigned never", Bytecode().push_var(12).op(0x9B).set(13, 1),
       "[" + var_text(13) + var_text(12) + "]", "[1[no initialize reg - 12]]"},
      {"unknown", Bytecode(), "<" + var_text(44) + ">", "<>"},
      {"id 2048 and above", Bytecode(), "<" + var_text(5000) + ">", "<>"},
      {"not digits", Bytecode().set(0, 1), "<\x07" "abcd>", "<>"},
      {"width -5", Bytecode().set(3, 42), var_width(-5, 0, 3), "00042"},
      {"width 5", Bytecode().set(3, 42), var_width(5, 0, 3), "   42"},
      {"full width 3", Bytecode().set(3, 42), var_width(3, 1, 3), sjis("　４２")},
      {"width, unknown", Bytecode(), "<" + var_width(5, 0, 3) + ">", "<>"},
      {"truncated escape ends the text", Bytecode().set(1, 1), "ab\x07" "00", "ab"},
      {"truncated width escape", Bytecode().set(1, 1), "ab" + var_width(5, 0, 1).substr(0, 16), "ab"},
  };
  for (const Case& c : kCases) {
    f.platform.dialogs().clear();
    EXPECT_EQ(expand(c.text, c.before), c.result) << c.what;
    EXPECT_TRUE(f.boxes().empty()) << c.what;
  }
}

TEST_F(StringConstantTest, EscapeShowsTheFirstElementAndNothingForAnAlias) {
  Bytecode code;
  const Bytecode::Label rec = code.label();
  code.push_string(rec).call_command(kNop).bind(rec).record("[" + var_text(6) + "]");
  ctx = f.task(code);
  const std::int32_t k = get_variable(*ctx, 6);
  ASSERT_TRUE(resize_variable(*ctx, k, 3, 0));
  ValueHandle& e0 = f.machine.variables().find(k)->slots[0];
  e0 = alloc_value(f.machine);
  f.machine.pool()[e0] = Value::of_integer(-8);
  run_task(*ctx);
  EXPECT_EQ(f.stack_text(*ctx, 0), "[-8]");
  f.machine.pool()[e0] = Value::of(ValueType::Alias, k);
  ctx->code.position = 0;
  run_task(*ctx);
  EXPECT_EQ(f.stack_text(*ctx, 1), "[]");
}

TEST_F(StringConstantTest, PoppedValuesFirstEscapeTakesTheLastPushed) {
  const Bytecode before = Bytecode().push_int(1).push_int(2);  // A then B
  EXPECT_EQ(expand("\x09," "\x09", before), "2,1");
  EXPECT_EQ(ctx->top, 1);
}

TEST_F(StringConstantTest, PoppedValueWithWidthAndFullWidth) {
  EXPECT_EQ(expand("[" + popped_width(4, 0) + "]", Bytecode().push_int(7)), "[   7]");
  EXPECT_EQ(expand(popped_width(-3, 1), Bytecode().push_int(7)), sjis("００７"));
  EXPECT_EQ(expand("\x09", Bytecode().push_real(0.5f)), "0.500000");
}

TEST_F(StringConstantTest, PoppedVariableReferenceShowsTheVariablesValue) {
  EXPECT_EQ(expand("\x09", Bytecode().set(4, 11).push_var(4)), "11");
}

TEST_F(StringConstantTest, PopFromAnEmptyStackIsReportedAndAddsNothing) {
  EXPECT_EQ(expand("x\x09y"), "xy");
  EXPECT_EQ(reports(f.boxes()), (std::vector<Report>{{"ngetvar in -1(0:test)", sjis("パラメータがたりません")}}));
}

TEST_F(StringConstantTest, LongTextsStopAt2047BytesWithoutSplittingACharacter) {
  EXPECT_EQ(expand(std::string(3000, 'x')), std::string(2047, 'x'));
  EXPECT_EQ(f.machine.pool().string(ctx->stack[0]).length, 2048);
  // The two-byte character would end at byte 2048, so it is dropped whole. In the next case it
  // ends exactly at 2047 and stays, while the z no longer fits.
  EXPECT_EQ(expand(std::string(2046, 'x') + sjis("あ")), std::string(2046, 'x'));
  EXPECT_EQ(expand(std::string(2045, 'x') + sjis("あ") + "z"), std::string(2045, 'x') + sjis("あ"));
}

TEST_F(StringConstantTest, EscapesAfterTheCutStillTakeTheirValues) {
  EXPECT_EQ(expand(std::string(2047, 'x') + "\x09\x09", Bytecode().push_int(1).push_int(2)), std::string(2047, 'x'));
  // Three entries would remain if popping stopped at the cut, and later instructions would find
  // the stray values.
  EXPECT_EQ(ctx->top, 1);
  EXPECT_TRUE(f.boxes().empty());
}

TEST_F(StringConstantTest, RecordsOutsideTheImageAreRefusedWithoutReading) {
  VmFixture g;
  auto t = g.task(Bytecode().call_command(kNop));
  struct Case {
    std::vector<std::uint8_t> image;
    std::int64_t offset;
  };
  // A record is a two-byte length, low byte first, followed by its text. The last offset is 2 to
  // the power 32: cut to 32 bits it would become 0, where this image holds a valid empty record,
  // so the range check has to use the full 64-bit value.
  const Case kCases[] = {
      {{0x02, 0x00}, 1},                    // length field cut off
      {{0x02, 0x00}, 2},                    // at the end
      {{0x05, 0x00, 'a', 'b'}, 0},          // text runs past the end
      {{0x00, 0x00}, -1},                   // before the start
      {{0x00, 0x00}, std::int64_t{1} << 32},  // far beyond
  };
  for (const Case& c : kCases) {
    t->code.owned = c.image;
    t->code.bytes = t->code.owned.data();
    t->code.size = static_cast<std::int32_t>(c.image.size());
    EXPECT_FALSE(expand_string_constant(*t, c.offset)) << c.offset;
    EXPECT_EQ(t->top, 0);
  }
  t->code.owned = {0x02, 0x00, 'o', 'k'};
  t->code.bytes = t->code.owned.data();
  t->code.size = 4;
  EXPECT_TRUE(expand_string_constant(*t, 0));
  EXPECT_EQ(g.stack_text(*t, 0), "ok");
}

TEST(StringConstantOpcodes, ShortOffsetFormsReachTheRecord) {
  VmFixture f;
  // 0x22 (one-byte offset) and 0x12 (two-byte offset), both naming the record at 8.
  Bytecode code;
  code.byte(0x22).byte(8).byte(0x12).u16(8).call_command(kNop).record("hi");
  // The two pushes take 2 and 3 bytes and the command call 3, which puts the record at 8; its
  // length field and two letters end at 12. This guards the offsets written by hand above.
  ASSERT_EQ(code.offset(), 12);
  auto ctx = f.task(code);
  run_task(*ctx);
  EXPECT_EQ(f.stack_text(*ctx, 0), "hi");
  EXPECT_EQ(f.stack_text(*ctx, 1), "hi");
}

}  // namespace
}  // namespace kobu::vm::testing
