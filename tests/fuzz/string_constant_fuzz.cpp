// String-constant records expanded as a push of one would expand them, with embedded
// values taken from a few variables and from the parameter stack.
//   byte 0   how many values are on the stack before the expansion (0-7)
//   byte 1   the record's offset in the image
//   rest     the code image
#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "tests/fuzz/fuzz_entry.h"
#include "tests/fuzz/support/data_folder.h"
#include "tests/fuzz/support/input_reader.h"
#include "vm/machine.h"
#include "vm/pop_routines.h"
#include "vm/string_constants.h"
#include "vm/tasks.h"

namespace kobu::fuzz {
namespace {

using vm::Machine;
using vm::ScriptContext;
using vm::Value;
using vm::ValueHandle;

// Variable `id` of `table` with `value` in its one slot (kNoValue: never initialised).
void define(Machine& m, vm::VariableTable& table, std::int32_t id, ValueHandle value) {
  const std::int32_t k = m.variables().create();
  table.add(id, k);
  m.variables().find(k)->slots[0] = value;
}

// Values of every kind the format rules tell apart.
ValueHandle sample_value(ScriptContext& ctx, std::uint32_t n) {
  Machine& m = ctx.machine();
  switch (n % 6) {
    case 0: return make_string(m, platform::sjis("全角テキスト"));
    case 1: return make_string(m, "text");
    case 2: {
      const ValueHandle h = vm::alloc_value(m);
      if (Value* v = m.pool().find(h)) *v = Value::of_integer(-123456);
      return h;
    }
    case 3: {
      const ValueHandle h = vm::alloc_value(m);
      if (Value* v = m.pool().find(h)) *v = Value::of_real(2.5f);
      return h;
    }
    case 4: {
      const ValueHandle h = vm::alloc_value(m);
      if (Value* v = m.pool().find(h)) *v = Value::of(vm::ValueType::Label, 77);
      return h;
    }
    default: return vm::kNoValue;
  }
}

}  // namespace

int fuzz_string_constant(const std::uint8_t* data, std::size_t size) {
  InputReader in(data, size);
  const std::uint32_t stacked = in.u8() % 8;
  const std::uint32_t offset = in.u8();
  const std::span<const std::uint8_t> image = in.rest();

  // One platform for every input: the machine reaches it only for its clock and its boxes,
  // which are forgotten after each input.
  static platform::HeadlessPlatform platform;
  platform.dialogs().set_transcript(nullptr);
  platform.dialogs().clear();
  base::Settings settings;
  settings.data_folder = empty_data_folder();
  base::HostState state;
  base::Diagnostics diagnostics(platform, settings, state);
  // A small pool, so that running out of values is reached too.
  Machine m(diagnostics, state, platform.dialogs(), 64, {});
  std::unique_ptr<ScriptContext> ctx = vm::create_context(m);
  ctx->code.owned.assign(image.begin(), image.end());
  ctx->code.bytes = ctx->code.owned.data();
  ctx->code.size = static_cast<std::int32_t>(ctx->code.owned.size());
  ctx->state = 0;
  ctx->line = -1;
  ctx->script_name = "fuzz";

  define(m, m.globals(), 1, sample_value(*ctx, 0));
  define(m, m.globals(), 12, sample_value(*ctx, 2));
  define(m, m.globals(), 123, sample_value(*ctx, 3));
  define(m, m.globals(), 2047, vm::kNoValue);
  define(m, ctx->locals, 1, sample_value(*ctx, 1));
  define(m, ctx->locals, 999, sample_value(*ctx, 4));
  for (std::uint32_t i = 0; i < stacked; ++i) vm::push_value(*ctx, sample_value(*ctx, i));

  const std::int32_t top_before = ctx->top;
  if (vm::expand_string_constant(*ctx, offset)) {
    // Pops happen only down to an empty stack, and the text is pushed.
    KOBU_FUZZ_EXPECT(ctx->top >= 1 && ctx->top <= top_before + 1);
    const ValueHandle pushed = ctx->stack[static_cast<std::size_t>(ctx->top - 1)];
    const std::string_view text = m.pool().text(pushed);
    KOBU_FUZZ_EXPECT(text.size() <= static_cast<std::size_t>(vm::kStringConstantLimit));
  } else {
    KOBU_FUZZ_EXPECT(ctx->top == top_before);
  }
  vm::destroy_context(std::move(ctx));
  return 0;
}

}  // namespace kobu::fuzz
