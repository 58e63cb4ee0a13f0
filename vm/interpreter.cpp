#include "vm/interpreter.h"

#include <array>

#include "platform/text/text_encoding.h"
#include "vm/command_banks.h"
#include "vm/machine.h"
#include "vm/operators.h"
#include "vm/plain_run.h"
#include "vm/pop_routines.h"
#include "vm/script_context.h"
#include "vm/script_reports.h"
#include "vm/string_constants.h"

namespace kobu::vm {
namespace {

enum class Op : std::uint8_t {
  Invalid,
  PushInteger,  // signed 32-bit operand, or unsigned 16/8-bit
  PushSmall,    // 0xD0-0xD4: the integer opcode - 0xD0
  PushReal,
  PushString,
  PushLabel,
  PushVarRef,
  PushVoid,
  Command,
  Shortcut,  // 0xC0-0xC3: a fixed command number
  CallSub,
};

struct Opcode {
  Op op = Op::Invalid;
  std::uint8_t width = 0;  // operand bytes
};

constexpr std::array<Opcode, 256> make_opcodes() {
  std::array<Opcode, 256> t{};
  t[0x00] = {Op::PushInteger, 4};
  t[0x10] = {Op::PushInteger, 2};
  t[0x20] = {Op::PushInteger, 1};
  for (int i = 0xD0; i <= 0xD4; ++i) t[static_cast<std::size_t>(i)] = {Op::PushSmall, 0};
  t[0x01] = {Op::PushReal, 4};
  t[0x02] = {Op::PushString, 4};
  t[0x12] = {Op::PushString, 2};
  t[0x22] = {Op::PushString, 1};
  t[0x03] = {Op::PushLabel, 4};
  t[0x13] = {Op::PushLabel, 2};
  t[0x23] = {Op::PushLabel, 1};
  t[0x07] = {Op::PushVarRef, 4};
  t[0x17] = {Op::PushVarRef, 2};
  t[0x27] = {Op::PushVarRef, 1};
  t[0x08] = {Op::PushVoid, 0};
  t[0x05] = {Op::Command, 4};
  t[0x15] = {Op::Command, 2};
  t[0x25] = {Op::Command, 1};
  for (int i = 0xC0; i <= 0xC3; ++i) t[static_cast<std::size_t>(i)] = {Op::Shortcut, 0};
  t[0x06] = {Op::CallSub, 4};
  t[0x16] = {Op::CallSub, 2};
  t[0x26] = {Op::CallSub, 1};
  return t;
}

constexpr std::array<Opcode, 256> kOpcodes = make_opcodes();

// 0xC0 declares a global, 0xC1 jumps if false, 0xC2 jumps, 0xC3 returns.
constexpr std::array<std::int32_t, 4> kShortcutCommands = {34, 2, 1, 17};

// The jumps (1 to 3) and the return (17) move the code position and nothing else: a task
// that was due is still due afterwards, and the scheduler would run it again at once.
// Going on here saves that round trip and changes nothing a script can see.
bool moves_only_the_position(std::int32_t command) { return (command >= 1 && command <= 3) || command == 17; }

// The operand at p: little-endian; 4-byte operands as they are, 2- and 1-byte ones
// zero-extended.
std::uint32_t read_operand(const std::uint8_t* p, std::uint8_t width) {
  switch (width) {
    case 1: return p[0];
    case 2: return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
    case 4:
      return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
             static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    default: return 0;
  }
}

void report_bad_instruction(ScriptContext& ctx, std::int32_t address, std::uint8_t opcode) {
  script_error(ctx, platform::sjis("実行時のエラー"),
               sjis_printf("アドレス%5d : おかしな命令「%02x」を実行しました", address, opcode));
}

void report_outside(ScriptContext& ctx, std::int32_t address) {
  script_error(ctx, platform::sjis("実行時のエラー"),
               sjis_printf("アドレス%5d : プログラムの範囲外を実行しようとしました", address));
}

// Whether the task may go on without returning to the scheduler: it still runs, nothing
// asked the program to stop, and no release waits for the task to return.
bool goes_on(const ScriptContext& ctx, Machine& m) {
  return ctx.state == 0 && m.host_state().quit_flag == 0 && !m.release_pending();
}

// Keeps the machine's count of running tasks, so a release asked for meanwhile waits.
class RunScope {
 public:
  explicit RunScope(Machine& m) : m_(m) { m_.enter_run(); }
  ~RunScope() { m_.leave_run(); }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  Machine& m_;
};

}  // namespace

std::int32_t run_task(ScriptContext& ctx) {
  Machine& m = ctx.machine();
  const std::int32_t& quit_flag = m.host_state().quit_flag;
  if (quit_flag != 0) return ctx.state;
  RunScope scope(m);

  std::int32_t p = ctx.code.position;
  // The task's state is checked too: without a main window (or while it is still being
  // destroyed) a script error leaves quit_flag alone, and the ended task must not go on.
  while (quit_flag == 0 && ctx.state == 0) {
    const std::uint8_t* bytes = ctx.code.bytes;
    const std::int32_t size = ctx.code.size;
    // The plain cases run in the inner loop; it stops at the first instruction it leaves
    // to the general decoding below, and changes nothing the loop tests.
    // A debugger looks at every instruction, so the inner loop is left out while one does.
    InstructionHook* const hook = m.instruction_hook();
    if (!hook) p = run_plain(ctx, p, !m.release_pending());
    if (!bytes || p < 0 || p >= size) {
      ctx.code.position = p;
      report_outside(ctx, p);
      break;
    }
    if (!m.take_instruction()) {
      ctx.code.position = p;
      m.host_state().quit_flag = 1;
      break;
    }
    if (hook) {
      hook->before_instruction(ctx, p);
      // A debugger that ends the session asks the program to quit.
      if (quit_flag != 0 || ctx.state != 0) {
        ctx.code.position = p;
        break;
      }
    }
    const std::int32_t at = p;
    const std::uint8_t opcode = bytes[p++];
    if (opcode >= 0x80 && opcode <= 0xBF) {
      apply_operator(ctx, opcode - 0x80);
      continue;
    }
    const Opcode info = kOpcodes[opcode];
    if (info.op == Op::Invalid || info.width > size - p) {
      ctx.code.position = p;
      report_bad_instruction(ctx, at, opcode);
      break;
    }
    const std::uint32_t operand = read_operand(bytes + p, info.width);
    const std::int32_t signed_operand = static_cast<std::int32_t>(operand);
    p += info.width;

    switch (info.op) {
      case Op::PushInteger:
        push_new(ctx, Value{ValueType::Integer, operand});
        break;
      case Op::PushSmall:
        push_integer(ctx, opcode - 0xD0);
        break;
      case Op::PushReal:
        push_new(ctx, Value{ValueType::Real, operand});
        break;
      case Op::PushString:
        if (!expand_string_constant(ctx, operand)) {
          ctx.code.position = at + 1;
          report_bad_instruction(ctx, at, opcode);
          return ctx.state;
        }
        break;
      case Op::PushLabel:
        push_new(ctx, Value{ValueType::Label, operand});
        break;
      case Op::PushVarRef:
        push_new(ctx, Value{ValueType::VarRef, operand});
        break;
      case Op::PushVoid:
        push_new(ctx, Value{ValueType::Void, 0});
        break;
      case Op::Command:
      case Op::Shortcut: {
        const std::int32_t command = info.op == Op::Shortcut ? kShortcutCommands[opcode - 0xC0]
                                     : info.width == 4       ? signed_operand
                                                             : static_cast<std::int32_t>(operand);
        // The stored position is after the instruction while the command runs.
        ctx.code.position = p;
        dispatch_command(ctx, command);
        if (!moves_only_the_position(command) || !goes_on(ctx, m)) return ctx.state;
        p = ctx.code.position;
        break;
      }
      case Op::CallSub: {
        const std::int32_t after = p;
        ctx.code.position = at + 1;
        if (ctx.return_depth >= kMaxReturnDepth) {
          script_error(ctx, "(call)",
                       platform::sjis("リターンスタックレベルを超えました\n不当な再帰呼び出しと思われます"));
        } else if (ctx.frame_count >= kMaxFrames) {
          script_error(ctx, "(call)",
                       platform::sjis("パラメータスタックレベルを超えました\n不当な再帰呼び出しと思われます"));
        } else {
          ctx.returns[static_cast<std::size_t>(ctx.return_depth++)] = after;
          ctx.code.position = signed_operand;
          ctx.frames[static_cast<std::size_t>(ctx.frame_count++)] = ctx.top;
        }
        if (ctx.code.position < 0 || ctx.code.position >= ctx.code.size)
          script_error(ctx, "(call)", platform::sjis("未定義ラベルを関数呼び出しに使用しました"));
        // After the undefined-label report the task has ended and its state says so;
        // answering "running" would have the scheduler run it on. A call that went well
        // moved only the position and the subroutine stacks, like a jump.
        if (!goes_on(ctx, m)) return ctx.state;
        p = ctx.code.position;
        break;
      }
      case Op::Invalid:
        break;
    }
  }
  return ctx.state;
}

}  // namespace kobu::vm
