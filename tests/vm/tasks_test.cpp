/*
 * Runs small bytecode scripts as tasks and checks how contexts are created, reset and destroyed,
 * how a script spawns further tasks, and in which order a pass runs them. The main task sits in
 * slot 0, and the tasks form a list through their next fields, which can differ from slot order.
 * Each call of pass() goes through that list once and runs the tasks that are due until they wait
 * or end. Scripts leave marks as they run, so the string from marks() shows which tasks ran and in
 * what order.
 */
#include <gtest/gtest.h>

#include "tests/vm/vm_fixture.h"
#include "vm/script_reports.h"

namespace kobu::vm::testing {
namespace {

// Scripts for spawned tasks.
Bytecode idle() { return Bytecode().push_int(1000000).call_command(kWait); }
// In marks() the number n appears as a letter counted from A, so 0 gives A and 2 gives C.
Bytecode marker(int n) {  // marks n, then waits until the next pass, for ever
  Bytecode b;
  const auto top = b.label();
  b.bind(top).push_int(n).call_command(kMark).push_int(0).call_command(kWait).push_label(top).call_command(kGoto);
  return b;
}
Bytecode ending() { return Bytecode().call_command(kEnd); }

// `var = spawn(name, args...)`, keeping the string record in a list placed after the code.
struct Script {
  Bytecode code;
  // Labels handed out by spawn() but not yet bound, each with the text that done() places there.
  std::vector<std::pair<Bytecode::Label, std::string>> names;

  // The variable reference is pushed first so that it lies below the name and arguments. kSpawn
  // replaces those with the new slot number, and assign() then finds the reference and the number
  // together.
  Script& spawn(std::int32_t var, const std::string& name, std::vector<std::int32_t> args = {}) {
    const auto rec = code.label();
    names.emplace_back(rec, name);
    code.push_var(var).push_string(rec);
    for (const std::int32_t a : args) code.push_int(a);
    code.call_command(kSpawn).assign();
    return *this;
  }
  Script& wait(std::int32_t ms) {
    code.push_int(ms).call_command(kWait);
    return *this;
  }
  Script& mark(std::int32_t n) {
    code.push_int(n).call_command(kMark);
    return *this;
  }
  Script& end() {
    code.call_command(kEnd);
    return *this;
  }
  // Any other instructions.
  template <typename F>
  Script& then(F&& add) {
    add(code);
    return *this;
  }
  // Binds the records in a copy, so the builder itself stays unbound. They follow the last
  // instruction, so a script should end, wait for long or fail before execution gets that far.
  Bytecode done() {
    Bytecode out = code;
    for (const auto& [rec, name] : names) out.bind(rec).record(name);
    return out;
  }
};

// Follows next from slot 0, so the result is empty once the main task is gone. The size limit
// stops a list that runs in a circle: it would give kMaxTasks + 1 entries, more than there are
// slots.
std::vector<std::int32_t> run_list(Machine& m) {
  std::vector<std::int32_t> order;
  for (std::int32_t i = 0; i >= 0 && order.size() <= kMaxTasks; i = m.tasks().at(i)->next) {
    if (!m.tasks().at(i)) break;
    order.push_back(i);
  }
  return order;
}

TEST(CreateContext, EndedUntilLoadedWithEmptyStacks) {
  VmFixture f;
  auto ctx = create_context(f.machine);
  EXPECT_EQ(ctx->state, 1);
  EXPECT_EQ(ctx->line, 0);
  EXPECT_EQ(ctx->script_name, std::nullopt);
  EXPECT_EQ(ctx->second_name, std::nullopt);
  EXPECT_EQ(ctx->code.bytes, nullptr);
  EXPECT_EQ(ctx->code.size, 0);
  EXPECT_FALSE(ctx->code.shared);
  EXPECT_EQ(ctx->top, 0);
  EXPECT_EQ(ctx->return_depth, 0);
  // The outermost frame exists from the start, with its base at 0, so an empty context has one
  // frame and not none.
  EXPECT_EQ(ctx->frame_count, 1);
  EXPECT_EQ(ctx->frame_base(), 0);
  EXPECT_EQ(ctx->locals.count(), 0);
}

TEST(ResetContext, ReleasesVariablesAndStackAndKeepsTheRest) {
  VmFixture f;
  Bytecode code;
  const auto sub = code.label();
  // The subroutine begins right after the call, so only return_depth shows that the call was made.
  // The 3 stays on the stack, giving the reset a stack entry to release besides the two variables.
  code.set(1, 5).set(2, 6).push_int(3).call_sub(sub).bind(sub).call_command(kNop);
  auto ctx = f.task(code);
  run_task(*ctx);  // through the call, up to the command in the subroutine
  ASSERT_EQ(ctx->return_depth, 1);
  const std::int32_t position = ctx->code.position;
  // Arbitrary values that differ from the defaults, to show that the reset leaves the scheduling
  // fields alone.
  ctx->wake_time = 77;
  ctx->next = 4;
  ASSERT_EQ(f.machine.variables().live_count(), 2);
  reset_context(*ctx, true);
  EXPECT_EQ(f.machine.variables().live_count(), 0);
  EXPECT_EQ(ctx->locals.count(), 0);
  EXPECT_FALSE(ctx->locals.has(1));
  EXPECT_EQ(ctx->top, 0);
  EXPECT_EQ(ctx->return_depth, 0);
  EXPECT_EQ(ctx->frame_count, 1);
  for (ValueHandle h = 0; h < f.machine.pool().size(); ++h) EXPECT_FALSE(f.machine.pool().in_use(h)) << h;
  EXPECT_EQ(ctx->code.position, position);
  EXPECT_EQ(ctx->code.bytes, ctx->code.owned.data());
  EXPECT_EQ(ctx->wake_time, 77);
  EXPECT_EQ(ctx->next, 4);
  EXPECT_EQ(ctx->script_name, "test");
}

TEST(DestroyContext, ReleasesEverythingTheTaskOwned) {
  VmFixture f;
  auto ctx = f.task(Bytecode().set(1, 5).push_int(3).push_int(4).call_command(kNop));
  // Without this run the task would own nothing. It leaves three pool entries in use: the
  // variable's 5 and the stacked 3 and 4.
  run_task(*ctx);
  destroy_context(std::move(ctx));
  EXPECT_EQ(f.machine.variables().live_count(), 0);
  for (ValueHandle h = 0; h < f.machine.pool().size(); ++h) EXPECT_FALSE(f.machine.pool().in_use(h)) << h;
}

TEST(Spawn, NewTaskGoesRightBehindItsCreator) {
  VmFixture f;
  f.add_script("b", marker(1));
  f.add_script("c", marker(2));
  // Each spawn links its task directly behind the creator: first 0, 1 and then 0, 2, 1. So c runs
  // before b although it was spawned later.
  f.start_main("a", Script().spawn(9, "b").spawn(8, "c").mark(0).wait(1000000).done());
  EXPECT_EQ(f.pass(), PassResult::Continue);
  EXPECT_EQ(run_list(f.machine), (std::vector<std::int32_t>{0, 2, 1}));
  // Spawned tasks wake at their loading time, so they first run in the next pass.
  EXPECT_EQ(marks(f.machine), "A");
  EXPECT_EQ(f.pass(), PassResult::Continue);
  EXPECT_EQ(marks(f.machine), "ACB");
  EXPECT_EQ(f.variable_value(*f.machine.tasks().at(0), 9)->integer(), 1);
  EXPECT_EQ(f.variable_value(*f.machine.tasks().at(0), 8)->integer(), 2);
  EXPECT_TRUE(f.boxes().empty());
}

TEST(Spawn, ArgumentsArriveReversedBelowTheNewTasksFrameBase) {
  VmFixture f;
  f.add_script("child", Bytecode().call_command(kNop));
  // The arguments are popped from the caller as 30, 20, 10 and pushed onto the child in that
  // order, which puts the first argument on top. A second frame with base 3 then starts above
  // them.
  ScriptContext& main = f.start_main("main", Script().spawn(9, "child", {10, 20, 30}).wait(1000000).done());
  f.pass();
  ScriptContext* child = f.machine.tasks().at(1);
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->top, 3);
  EXPECT_EQ(f.stack_value(*child, 0)->integer(), 30);
  EXPECT_EQ(f.stack_value(*child, 1)->integer(), 20);
  EXPECT_EQ(f.stack_value(*child, 2)->integer(), 10);
  EXPECT_EQ(child->frame_count, 2);
  EXPECT_EQ(child->frame_base(), 3);
  EXPECT_EQ(child->script_name, "child");
  EXPECT_EQ(child->slot, 1);
  EXPECT_EQ(main.top, 0);
  EXPECT_EQ(f.variable_value(main, 9)->integer(), 1);
}

TEST(Spawn, VariableArgumentsAreCopiesOfTheirValues) {
  VmFixture f;
  f.add_script("child", Bytecode().call_command(kNop));
  Bytecode code;
  const auto rec = code.label();
  code.set(5, 77).push_var(9).push_string(rec).push_var(5).call_command(kSpawn).assign().push_int(1000000).call_command(kWait);
  code.bind(rec).record("child");
  f.start_main("main", code);
  f.pass();
  ScriptContext* child = f.machine.tasks().at(1);
  ASSERT_EQ(child->top, 1);
  // The reference is resolved in the caller. The child has no variable 5, so a reference passed on
  // as it is would mean nothing there.
  EXPECT_EQ(f.stack_value(*child, 0)->type, ValueType::Integer);
  EXPECT_EQ(f.stack_value(*child, 0)->integer(), 77);
  EXPECT_FALSE(child->locals.has(5));
}

TEST(Spawn, WithoutArgumentsTheFrameStaysAtTheBottom) {
  VmFixture f;
  f.add_script("child", Bytecode().call_command(kNop));
  f.start_main("main", Script().spawn(9, "child").wait(1000000).done());
  f.pass();
  EXPECT_EQ(f.machine.tasks().at(1)->top, 0);
  // With arguments the count would be 2; here no frame is added above the outermost one.
  EXPECT_EQ(f.machine.tasks().at(1)->frame_count, 1);
}

TEST(Spawn, LowestFreeSlotIsReused) {
  VmFixture f;
  f.add_script("idle", idle());
  f.add_script("quick", ending());
  Script main;
  // Slots 1 to 4 are filled in this order, with "quick" in 3. Two waits are needed because main
  // runs first in a pass: in the second pass "quick" ends only after main has had its turn, so
  // slot 3 is free for main from the third pass on.
  main.spawn(1, "idle").spawn(2, "idle").spawn(3, "quick").spawn(4, "idle").wait(0).wait(0).spawn(5, "idle").wait(1000000);
  ScriptContext& m = f.start_main("main", main.done());
  f.pass();
  EXPECT_EQ(run_list(f.machine), (std::vector<std::int32_t>{0, 4, 3, 2, 1}));
  f.pass();  // "quick" ends
  EXPECT_EQ(f.machine.tasks().at(3), nullptr);
  EXPECT_EQ(run_list(f.machine), (std::vector<std::int32_t>{0, 4, 2, 1}));
  f.pass();
  EXPECT_EQ(f.variable_value(m, 5)->integer(), 3);
  EXPECT_EQ(run_list(f.machine), (std::vector<std::int32_t>{0, 3, 4, 2, 1}));
}

TEST(Spawn, FullTableGivesMinusOneAndLeavesOneValueOfTheFrame) {
  VmFixture f(1024);
  f.add_script("idle", idle());
  Bytecode code;
  const auto loop = code.label(), name = code.label();
  code.set(1, 0);
  code.bind(loop).push_var(9).push_string(name).call_command(kSpawn).assign();
  code.push_var(1).op(0x9B);
  // The counter goes from 1 to 255, giving 255 spawns. Together with the main task they fill all
  // 256 slots.
  code.push_label(loop).push_var(1).push_int(255).op(0x8F).call_command(kNifGoto);  // while (++x < 255)
  // The 256th task: two arguments, and the result left on the stack to be looked at.
  code.push_var(8).push_string(name).push_int(1).push_int(2).call_command(kSpawn);
  code.push_int(1000000).call_command(kWait);
  code.bind(name).record("idle");
  ScriptContext& main = f.start_main("main", code);
  f.pass();
  EXPECT_TRUE(f.boxes().empty());
  EXPECT_EQ(f.machine.tasks().occupied(), kMaxTasks);
  EXPECT_EQ(f.variable_value(main, 9)->integer(), 255);
  // Four values were pushed: the reference to variable 8, the name and two arguments. The failed
  // spawn puts -1 in place of the last three, so a following assign would still find its two
  // operands.
  ASSERT_EQ(main.top, 2);
  EXPECT_EQ(f.stack_value(main, 0)->type, ValueType::VarRef);
  EXPECT_EQ(f.stack_value(main, 1)->type, ValueType::Integer);
  EXPECT_EQ(f.stack_value(main, 1)->integer(), -1);
  EXPECT_EQ(f.reads["obj\\idle.o"], 1);  // every task shares the one image
}

TEST(Spawn, FailuresReportOnTheCallerAndLeaveNoTask) {
  struct Case {
    const char* what;
    Bytecode code;
    // The variable push and the command take 4 bytes together. Pushing the integer 5 adds 2, which
    // gives 6, and the string push adds 5, which gives 9.
    std::int32_t position;  // after the spawn command
    std::string message;
  };
  const std::string missing = sjis(
      "実行用ファイル(gone)が読めませんでした\nインストールしたフォルダに異常がないか\nまたはＣＤに異常がないか\n"
      "確認し直してみてください");
  const std::string not_text = sjis("実行用ファイル名が文字列ではありません");
  const Case kCases[] = {
      {"missing file", Script().spawn(9, "gone").done(), 9, missing},
      {"integer name", Bytecode().push_var(9).push_int(5).call_command(kSpawn).assign(), 6, not_text},
      {"no name", Bytecode().push_var(9).call_command(kSpawn).assign(), 4, not_text},
  };
  for (const Case& c : kCases) {
    // A new machine for each case, so that boxes and tasks of one case do not count in the next.
    VmFixture f;
    f.start_main("main", c.code);
    f.pass();
    EXPECT_EQ(reports(f.boxes()),
              (std::vector<Report>{{sjis("ファイル実行(2)") + " in -1(" + std::to_string(c.position) + ":main)",
                                    c.message}}))
        << c.what;
    // The main task ended with the error and was removed; no spawned task remains.
    EXPECT_EQ(f.machine.tasks().occupied(), 0) << c.what;
  }
}

TEST(Spawn, NeverTakesTheMainTasksSlot) {
  VmFixture f;
  f.add_script("c", idle());
  f.add_script("b", Script().spawn(9, "c").mark(1).wait(1000000).done());
  f.start_main("a", Script().spawn(9, "b").wait(0).end().done());
  f.pass();  // a spawns b
  f.pass();  // a ends; b, later in the list, still runs and spawns c
  EXPECT_EQ(f.machine.tasks().at(0), nullptr);
  EXPECT_EQ(marks(f.machine), "B");
  ASSERT_NE(f.machine.tasks().at(2), nullptr);
  // run_list() cannot be used here, since it starts at slot 0, which is empty. Slot 0 was also the
  // lowest free one when b spawned c, yet c went to slot 2.
  EXPECT_EQ(f.machine.tasks().at(1)->next, 2);
}

TEST(Spawn, NamesRecordIsNotNeededAfterLoading) {
  // The name value is released once the task is loaded.
  VmFixture f;
  f.add_script("idle", idle());
  f.start_main("main", Script().spawn(9, "idle").wait(1000000).done());
  f.pass();
  int in_use = 0;
  for (ValueHandle h = 0; h < f.machine.pool().size(); ++h) in_use += f.machine.pool().in_use(h);
  EXPECT_EQ(in_use, 1);  // main's variable 9 holding the slot: the name is gone
}

// --- Scheduling -----------------------------------------------------------------------

TEST(Scheduling, TaskRunsUntilItYieldsAndAZeroWaitIsNotRerunInThePass) {
  VmFixture f;
  Bytecode code;
  const auto top = code.label();
  code.bind(top).push_int(0).call_command(kMark).push_int(0).call_command(kMark).push_int(0).call_command(kWait);
  code.push_label(top).call_command(kGoto);
  f.start_main("main", code);
  EXPECT_EQ(f.pass(), PassResult::Continue);
  EXPECT_EQ(marks(f.machine), "AA");
  EXPECT_EQ(f.pass(), PassResult::Continue);
  EXPECT_EQ(marks(f.machine), "AAAA");
}

TEST(Scheduling, TaskLoadedAtNowIsNotDue) {
  VmFixture f;
  f.start_main("main", Script().mark(0).wait(1000000).done());
  // A task is due only when its wake time lies before the given time. Loading set it to the
  // current clock value, so the same value runs nothing and one millisecond more does.
  EXPECT_EQ(run_due_tasks(f.machine, f.machine.clock_ms()), PassResult::Continue);
  EXPECT_EQ(marks(f.machine), "");
  EXPECT_EQ(run_due_tasks(f.machine, f.machine.clock_ms() + 1), PassResult::Continue);
  EXPECT_EQ(marks(f.machine), "A");
}

TEST(Scheduling, MainTaskEndingMidPassLetsLaterTasksRun) {
  VmFixture f;
  f.add_script("b", marker(1));
  f.start_main("a", Script().spawn(9, "b").wait(0).end().done());
  f.pass();
  EXPECT_EQ(f.pass(), PassResult::Continue);
  EXPECT_EQ(f.machine.tasks().at(0), nullptr);
  EXPECT_EQ(marks(f.machine), "B");
}

TEST(Scheduling, EndedTaskIsUnlinkedFromTheMiddleOfTheList) {
  VmFixture f;
  f.add_script("b", marker(1));
  f.add_script("c", Script().mark(2).wait(0).end().done());
  // The list becomes 0, 2, 1. The second pass marks C and B; in the third c ends and b marks B; in
  // the fourth a has used up its three waits and marks A before b marks B. That makes CBBAB.
  f.start_main("a", Script().spawn(9, "b").spawn(9, "c").wait(0).wait(0).wait(0).mark(0).wait(1000000).done());
  f.pass();
  EXPECT_EQ(run_list(f.machine), (std::vector<std::int32_t>{0, 2, 1}));
  f.pass();
  f.pass();  // c ends
  EXPECT_EQ(run_list(f.machine), (std::vector<std::int32_t>{0, 1}));
  f.pass();
  EXPECT_EQ(marks(f.machine), "CBBAB");
}

TEST(Scheduling, TaskEndingWhileQuitFlagIsSetStopsThePassAndStays) {
  VmFixture f;
  f.open_window();
  f.add_script("b", marker(1));
  f.start_main("a", Script().spawn(9, "b").wait(0).then([](Bytecode& b) { b.push_int(5).call_command(kGoto); }).done());
  f.pass();
  // The bad goto target is reported with a window open, and the quit flag is set by the time the
  // command returns. The pass then stops at once, so the ended task is not unlinked as it would be
  // otherwise.
  EXPECT_EQ(f.pass(), PassResult::Stop);
  EXPECT_EQ(f.runtime.state.quit_flag, 2);
  EXPECT_EQ(reports(f.boxes()), (std::vector<Report>{{"goto in -1(" + std::to_string(f.machine.tasks().at(0)->code.position) + ":a)",
                                                       sjis("パラメータが変です")}}));
  // Left for the shutdown release; the other task did not run.
  EXPECT_NE(f.machine.tasks().at(0), nullptr);
  EXPECT_EQ(marks(f.machine), "");
}

TEST(Scheduling, AnEndlessLoopEndsAsAQuitWhenTheBudgetIsSpent) {
  VmFixture f;
  Bytecode code;
  const auto top = code.label();
  code.bind(top).push_label(top).call_command(kGoto);
  f.start_main("tarnwick", code);
  // The loop never waits, so without a budget the pass would not return.
  f.machine.set_instruction_budget(1000);
  f.pass();
  EXPECT_EQ(f.runtime.state.quit_flag, 1);
  EXPECT_EQ(f.machine.instructions_left(), 0);
  ASSERT_NE(f.machine.tasks().at(0), nullptr);
  // 500 rounds of label and goto; the 501st label push is the one not executed.
  EXPECT_EQ(f.machine.tasks().at(0)->code.position, 0);
}

TEST(Scheduling, ReleaseDuringACommandWaitsUntilTheTaskIsBack) {
  VmFixture f;
  bool released_while_running = false;
  f.open_window([&] {
    // The shutdown release, as the window's destruction runs it.
    f.machine.release_all();
    // Looks at the task table right after the request, while the goto of task 0 is still
    // executing. Freeing the context at this point would pull it away from under the running
    // command.
    released_while_running = f.machine.tasks().at(0) == nullptr;
  });
  f.add_script("b", marker(1));
  // goto reports a value that is no label, which destroys the window inside the command;
  // the command then still releases that value into the (still existing) pool.
  f.start_main("a", Script().spawn(9, "b").wait(0).then([](Bytecode& b) { b.push_int(5).call_command(kGoto); }).done());
  f.pass();
  EXPECT_EQ(f.pass(), PassResult::Stop);
  EXPECT_FALSE(released_while_running);
  // The postponed release was carried out before pass() returned, so nothing is pending and the
  // tasks, pool and object cache are already empty.
  EXPECT_FALSE(f.machine.release_pending());
  EXPECT_EQ(f.machine.tasks().occupied(), 0);
  EXPECT_EQ(f.machine.pool().size(), 0);
  EXPECT_EQ(f.machine.object_cache().count(), 0);
  EXPECT_EQ(f.boxes().size(), 1u);
  EXPECT_EQ(marks(f.machine), "");  // the other task never ran
}

TEST(Scheduling, ReleaseOutsideARunHappensAtOnce) {
  VmFixture f;
  f.start_main("a", idle());
  f.machine.release_tasks();
  EXPECT_EQ(f.machine.tasks().occupied(), 0);
  EXPECT_FALSE(f.machine.release_pending());
}

TEST(Scheduling, StartMainTask) {
  VmFixture f;
  EXPECT_FALSE(f.machine.start_main_task("absent"));
  EXPECT_EQ(f.machine.tasks().at(0), nullptr);
  f.add_script("tarnwick", idle());
  EXPECT_TRUE(f.machine.start_main_task("tarnwick"));
  // A second start is refused while slot 0 is taken. The earlier failed start left the slot empty
  // and so did not block the first good one.
  EXPECT_FALSE(f.machine.start_main_task("tarnwick"));
  const ScriptContext* main = f.machine.tasks().at(0);
  EXPECT_EQ(main->slot, 0);
  EXPECT_EQ(main->next, -1);
  EXPECT_EQ(main->state, 0);
  EXPECT_EQ(f.reads["obj\\tarnwick.o"], 1);
}

}  // namespace
}  // namespace kobu::vm::testing
