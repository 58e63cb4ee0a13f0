// Whole debugging sessions as an editor holds them: `kobu --dap --headless` driven through
// the Debug Adapter Protocol on its standard input and output.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <string>

#include "tests/support/dap_client.h"
#include "tests/support/free_port.h"
#include "platform/net/base64.h"
#include "tests/support/temp_dir.h"
#include "tools/asm/disassembler.h"
#include "tools/img/png_files.h"

namespace kobu::testing {
namespace {

using nlohmann::json;

// Stack frames are compared with this path as text, so it is normalised first: a ".." left in the
// build's script folder would make an equal file look different.
const std::string kSource = std::filesystem::path(KOBU_TEST_SCRIPTS "/debug_target.s").lexically_normal().string();

// A game folder whose main script is the debugger's test script, with its line map.
struct DebugGame {
  // The game's main script is tarnwick.o whatever its source is called, so a test with another
  // script overwrites the object under this name. The map belongs to the object's offsets: replace
  // both together, or remove the map, or frames would be given the lines of another script.
  DebugGame() {
    dir.write("Game/save/.keep", "");
    dir.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/debug_target.o"));
    dir.write("Game/obj/tarnwick.o.map", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/debug_target.o.map"));
  }
  // Settings and saves go to the temporary folder, so no test sees another's. The run limit of
  // 60000 ends a game that never finishes by itself. The result is a fresh value each time, which
  // lets a test append options to "args" or replace them.
  json launch_arguments() const {
    return {{"game", dir / "Game"},
            {"args", {"--headless", "-w", "--backend", "gdi", "--run-for", "60000", "--config-dir", dir / "config",
                      "--appdata", dir / "appdata"}}};
  }
  // The tests declare the game before the client, so the client is destroyed first, while the
  // folder its program works in still exists.
  TempDir dir;
};

// The line and source of each frame of a stack trace.
std::vector<std::pair<int, std::string>> lines_of(const json& trace) {
  std::vector<std::pair<int, std::string>> lines;
  for (const json& f : trace["stackFrames"])
    lines.emplace_back(f["line"].get<int>(), f.contains("source") ? f["source"]["path"].get<std::string>() : "");
  return lines;
}

// name -> value of a variables response.
std::map<std::string, std::string> values_of(const json& variables) {
  // The map sorts by name, so the expectations say nothing about the order in which the variables
  // are listed. The names include the number in brackets, as in "$score (0)".
  std::map<std::string, std::string> values;
  for (const json& v : variables["variables"]) values[v["name"].get<std::string>()] = v["value"].get<std::string>();
  return values;
}

TEST(KobuDebugger, BreaksOnASourceLineShowsStackAndVariablesStepsAndRunsToTheEnd) {
  DebugGame game;
  DapClient client(KOBU_BINARY, {"--dap"}, game.dir / "stderr.txt");

  const json init = client.call("initialize", {{"adapterID", "kobu"}, {"linesStartAt1", true}});
  EXPECT_EQ(init["supportsConfigurationDoneRequest"], true);
  const int launch = client.request("launch", game.launch_arguments());
  // A response that never came becomes a null value, whose "success" is not true, so the assertion
  // fails and prints the program's error output where reading an absent optional would be
  // undefined.
  ASSERT_TRUE(client.response(launch).value_or(json())["success"] == true) << read_file(game.dir / "stderr.txt");
  ASSERT_TRUE(client.event("initialized"));

  // The braces matter: {{{"line", 26}}} is a list holding one object, as the protocol wants, while
  // one pair fewer would make it a plain object. The source is named by the path that the line map
  // uses.
  const json set = client.call("setBreakpoints", {{"source", {{"path", kSource}}}, {"breakpoints", {{{"line", 26}}}}});
  EXPECT_EQ(set["breakpoints"], json::parse(R"([{"verified":true,"line":26}])"));
  // The game does not start running before this request, so breakpoints set between the
  // initialized event and here cannot be missed, even on the script's first instructions.
  client.call("configurationDone");

  // The first call of the subroutine stops on its first line.
  const std::optional<json> stop = client.event("stopped");
  ASSERT_TRUE(stop);
  EXPECT_EQ((*stop)["body"]["reason"], "breakpoint");
  EXPECT_EQ((*stop)["body"]["threadId"], 1);
  EXPECT_EQ(client.call("threads")["threads"], json::parse(R"([{"id":1,"name":"task 0: tarnwick"}])"));
  json trace = client.call("stackTrace", {{"threadId", 1}});
  EXPECT_EQ(lines_of(trace), (std::vector<std::pair<int, std::string>>{{26, kSource}, {20, kSource}}));

  const json scopes = client.call("scopes", {{"frameId", trace["stackFrames"][0]["id"]}});
  // The tests reach the scopes by position: the first holds the locals of the frame and the second
  // the globals. A change in their order would make the checks below read the wrong variables.
  ASSERT_EQ(scopes["scopes"].size(), 3u);
  const json locals = client.call("variables", {{"variablesReference", scopes["scopes"][0]["variablesReference"]}});
  EXPECT_EQ(values_of(locals), (std::map<std::string, std::string>{
                                   {"$name (1)", "\"Ada\""}, {"$ratio (2)", "1.500000"}, {"$list (3)", "array[3]"}}));
  const json globals = client.call("variables", {{"variablesReference", scopes["scopes"][1]["variablesReference"]}});
  EXPECT_EQ(values_of(globals), (std::map<std::string, std::string>{{"$score (0)", "10"}}));
  for (const json& v : locals["variables"])
    if (v["name"] == "$list (3)") {
      // An array shows a summary as its value and carries a reference of its own; its elements
      // come from a second variables request on that reference. Elements that were never given a
      // value show as (empty).
      const json elements = client.call("variables", {{"variablesReference", v["variablesReference"]}});
      EXPECT_EQ(values_of(elements),
                (std::map<std::string, std::string>{{"[0]", "(empty)"}, {"[1]", "(empty)"}, {"[2]", "(empty)"}}));
    }

  // A line on, then out of the subroutine to the second call, then into it again.
  client.call("next", {{"threadId", 1}});
  // A step request is answered before the step is done. The stack may be asked for once the
  // stopped event has come, not straight after the response.
  ASSERT_TRUE(client.event("stopped"));
  EXPECT_EQ(lines_of(client.call("stackTrace", {{"threadId", 1}}))[0].first, 27);
  client.call("stepOut", {{"threadId", 1}});
  ASSERT_TRUE(client.event("stopped"));
  EXPECT_EQ(lines_of(client.call("stackTrace", {{"threadId", 1}})), (std::vector<std::pair<int, std::string>>{{21, kSource}}));
  // The first call has added its five.
  const json scopes2 = client.call("scopes", {{"frameId", 1}});
  // 10 before the call and 5 added by it make 15. The scopes were asked for again after the stop,
  // since the references handed out at an earlier stop are not valid once the game has moved.
  EXPECT_EQ(values_of(client.call("variables", {{"variablesReference", scopes2["scopes"][1]["variablesReference"]}})),
            (std::map<std::string, std::string>{{"$score (0)", "15"}}));
  client.call("stepIn", {{"threadId", 1}});
  const std::optional<json> stepped = client.event("stopped");
  ASSERT_TRUE(stepped);
  EXPECT_EQ((*stepped)["body"]["reason"], "step");
  EXPECT_EQ(lines_of(client.call("stackTrace", {{"threadId", 1}})),
            (std::vector<std::pair<int, std::string>>{{26, kSource}, {21, kSource}}));
  // One instruction: from `push $score` to `push 5`, the next line.
  client.call("stepIn", {{"threadId", 1}, {"granularity", "instruction"}});
  ASSERT_TRUE(client.event("stopped"));
  EXPECT_EQ(lines_of(client.call("stackTrace", {{"threadId", 1}}))[0].first, 27);

  // Without the breakpoint the game runs to its end.
  client.call("setBreakpoints", {{"source", {{"path", kSource}}}, {"breakpoints", json::array()}});
  client.call("continue", {{"threadId", 1}});
  const std::optional<json> exited = client.event("exited");
  ASSERT_TRUE(exited);
  EXPECT_EQ((*exited)["body"]["exitCode"], 0);
  // The end of the game does not end the program: it still answers requests after the terminated
  // event, and it exits when the client disconnects.
  ASSERT_TRUE(client.event("terminated"));
  const std::optional<json> bye = client.response(client.request("disconnect"));
  ASSERT_TRUE(bye);
  EXPECT_EQ((*bye)["success"], true);
  EXPECT_EQ(client.wait_exit(), 0);
  // With a debugger attached the log goes to the client as output events, so nothing may appear on
  // the error output as well.
  EXPECT_EQ(read_file(game.dir / "stderr.txt"), "");
  // The error log's entries reached the console, in order.
  std::vector<std::string> said;
  // The transcript holds responses as well as events. Responses have no "event" member, so it is
  // read with a default, and the body is looked at once the message is known to be an output
  // event.
  for (const json& m : client.transcript())
    if (m.value("event", "") == "output") said.push_back(m["body"]["output"]);
  EXPECT_EQ(said, (std::vector<std::string>{"情報: 起動しました\n", "情報: ゲームを開始します\n", "情報: ゲームを終了しました\n"}));
}

TEST(KobuDebugger, PauseStopsTheRunningTaskAndDisconnectEndsTheGame) {
  DebugGame game;
  game.dir.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/wait_for_enter.o"));
  // The map left in the folder describes debug_target, not the script just written over it. With
  // it gone the frames have to fall back on the disassembly.
  std::filesystem::remove(game.dir / "Game/obj/tarnwick.o.map");
  DapClient client(KOBU_BINARY, {"--dap"}, game.dir / "stderr.txt");
  client.call("initialize");
  // No time limit: the game waits for Enter until the client disconnects, however fast
  // its headless clock runs.
  json launch = game.launch_arguments();
  // The whole list is replaced, because the default one holds --run-for and the limit could end
  // the game before the pause arrives.
  launch["args"] = json::array({"--headless", "-w", "--backend", "gdi", "--config-dir", game.dir / "config", "--appdata", game.dir / "appdata"});
  client.request("launch", launch);
  ASSERT_TRUE(client.event("initialized"));
  client.call("configurationDone");
  // The pause may catch the script at different instructions from run to run, so the expected line
  // is worked out from the frame's own address below instead of being written here.
  client.call("pause", {{"threadId", 1}});
  const std::optional<json> stop = client.event("stopped");
  ASSERT_TRUE(stop);
  EXPECT_EQ((*stop)["body"]["reason"], "pause");
  // No line map: the frame is on the line of the disassembly that holds its offset.
  const json trace = client.call("stackTrace", {{"threadId", 1}});
  ASSERT_EQ(trace["stackFrames"].size(), 1u);
  const json& frame = trace["stackFrames"][0];
  EXPECT_EQ(frame["source"]["name"], "tarnwick.o");
  const std::string ip = frame["instructionPointerReference"];
  // An address is "0x1", for the first object, and eight hexadecimal digits of offset, 11
  // characters in all. From "0x100000027", substr(3) leaves "00000027", which is 39, and the
  // comment looked for is "# 0027".
  ASSERT_TRUE(ip.starts_with("0x1") && ip.size() == 11) << ip;
  char comment[16];
  std::snprintf(comment, sizeof comment, "# %04X", static_cast<int>(std::stol(ip.substr(3), nullptr, 16)));
  const std::string text = client.call("source", {{"sourceReference", frame["source"]["sourceReference"]}})["content"];
  int line = 1;
  // Lines count from 1, and the break skips the increment, so the count stays on the line that
  // matched. If none matches, it ends past the last line and the comparison below fails with the
  // whole text printed.
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1, ++line)
    if (text.substr(at, end - at).ends_with(comment)) break;
  EXPECT_EQ(frame["line"], line) << ip << "\n" << text;
  const std::optional<json> bye = client.response(client.request("disconnect"));
  ASSERT_TRUE(bye);
  EXPECT_EQ((*bye)["success"], true);
  // The script would wait for Enter for ever, so an exit here shows that the disconnect itself
  // ended the game.
  EXPECT_EQ(client.wait_exit(), 0);
}

// Breakpoints on a label and on an instruction by object and offset; terminate ends the
// game the way closing the window does.
TEST(KobuDebugger, LabelAndInstructionBreakpointsAndTerminate) {
  DebugGame game;
  DapClient client(KOBU_BINARY, {"--dap"}, game.dir / "stderr.txt");
  client.call("initialize");
  client.request("launch", game.launch_arguments());
  ASSERT_TRUE(client.event("initialized"));
  EXPECT_EQ(client.call("setFunctionBreakpoints", {{"breakpoints", {{{"name", "add_five"}}}}})["breakpoints"],
            json::parse(R"([{"verified":true}])"));
  // Offset 41 is `push 5`, line 27.
  EXPECT_EQ(client.call("setInstructionBreakpoints",
                        {{"breakpoints", {{{"instructionReference", "tarnwick:40"}, {"offset", 1}}, {{"instructionReference", "x"}}}}})
                ["breakpoints"],
            json::parse(R"([{"verified":true},{"verified":false}])"));
  client.call("configurationDone");
  const std::vector<int> expected_lines = {26, 27, 26, 27};
  for (const int line : expected_lines) {
    const std::optional<json> stop = client.event("stopped");
    ASSERT_TRUE(stop);
    EXPECT_EQ((*stop)["body"]["reason"], "breakpoint");
    EXPECT_EQ(lines_of(client.call("stackTrace", {{"threadId", 1}}))[0].first, line);
    if (line == 27 && &line == &expected_lines.back()) break;
    client.call("continue", {{"threadId", 1}});
  }
  const std::optional<json> done = client.response(client.request("terminate"));
  ASSERT_TRUE(done);
  EXPECT_EQ((*done)["success"], true);
  // Terminating from a stop still lets the game close in the normal way: it reports exit code 0,
  // then the terminated event, and the program waits for the disconnect.
  const std::optional<json> exited = client.event("exited");
  ASSERT_TRUE(exited);
  EXPECT_EQ((*exited)["body"]["exitCode"], 0);
  ASSERT_TRUE(client.event("terminated"));
  client.response(client.request("disconnect"));
  EXPECT_EQ(client.wait_exit(), 0);
}

// A breakpoint on a label alone, before any script is loaded, stops there when the label's
// script runs (no other breakpoint makes the debugger look at that script first).
TEST(KobuDebugger, ALabelBreakpointAloneStopsAtTheLabel) {
  DebugGame game;
  DapClient client(KOBU_BINARY, {"--dap"}, game.dir / "stderr.txt");
  client.call("initialize");
  client.request("launch", game.launch_arguments());
  ASSERT_TRUE(client.event("initialized"));
  client.call("setFunctionBreakpoints", {{"breakpoints", {{{"name", "add_five"}}}}});
  client.call("configurationDone");
  const std::optional<json> stop = client.event("stopped");
  ASSERT_TRUE(stop);
  EXPECT_EQ((*stop)["body"]["reason"], "breakpoint");
  EXPECT_EQ(lines_of(client.call("stackTrace", {{"threadId", 1}}))[0].first, 26);
  client.response(client.request("disconnect"));
  EXPECT_EQ(client.wait_exit(), 0);
}

// Values changed from the debugger are what the script goes on with; a data breakpoint
// stops after the instruction that writes the element.
TEST(KobuDebugger, EvaluateSetVariableAndADataBreakpointOnAGlobal) {
  DebugGame game;
  DapClient client(KOBU_BINARY, {"--dap"}, game.dir / "stderr.txt");
  client.call("initialize");
  client.request("launch", game.launch_arguments());
  ASSERT_TRUE(client.event("initialized"));
  client.call("setBreakpoints", {{"source", {{"path", kSource}}}, {"breakpoints", {{{"line", 26}}}}});
  client.call("configurationDone");
  ASSERT_TRUE(client.event("stopped"));
  const json scopes = client.call("scopes", {{"frameId", 1}});
  const json globals = scopes["scopes"][1]["variablesReference"];
  const json locals_ref = scopes["scopes"][0]["variablesReference"];

  // The response gives the value as it now reads, with its type; a variablesReference of 0 means
  // that there is nothing to expand. The 100 replaces the 10 the script had put there, so later
  // sums show which of the two it went on with.
  EXPECT_EQ(client.call("setVariable", {{"variablesReference", globals}, {"name", "$score (0)"}, {"value", "100"}}),
            json::parse(R"({"value":"100","type":"整数","variablesReference":0})"));
  struct Case {
    const char* expression;
    const char* result;  // nullptr: an error response
  };
  // A variable can be named or numbered, so $score and $0 are the same one. A label evaluates to
  // its offset, 39. A whole array has no single value and is refused, as is $list[3], one past the
  // last of three elements, and a name that is not declared. Numbers may be hexadecimal, and 2.5
  // comes back with six decimals.
  const Case kCases[] = {{"$score", "100"},     {"$0", "100"},          {"$name", "\"Ada\""}, {"$ratio", "1.500000"},
                         {"$list[1]", "(empty)"}, {"$list", nullptr},     {"$list[3]", nullptr}, {"add_five", "(lab:39)"},
                         {"0x10", "16"},          {"\"hi\"", "\"hi\""}, {"$nobody", nullptr},  {"2.5", "2.500000"}};
  for (const Case& c : kCases) {
    // The response is fetched by its request number because a refusal is an expected result for
    // some of these cases.
    const std::optional<json> r = client.response(client.request("evaluate", {{"expression", c.expression}, {"frameId", 1}}));
    ASSERT_TRUE(r);
    if (!c.result) {
      EXPECT_EQ((*r)["success"], false) << c.expression;
    } else {
      EXPECT_EQ((*r)["body"]["result"], c.result) << c.expression;
    }
  }
  // An element of the array, through its container.
  json list_ref;
  const json locals = client.call("variables", {{"variablesReference", locals_ref}});
  for (const json& v : locals["variables"])
    if (v["name"] == "$list (3)") list_ref = v["variablesReference"];
  // Stays null if no local is called "$list (3)", which would turn the requests below into ones
  // about nothing.
  ASSERT_FALSE(list_ref.is_null());
  EXPECT_EQ(client.call("setVariable", {{"variablesReference", list_ref}, {"name", "[1]"}, {"value", "\"x\""}})["value"],
            "\"x\"");
  // No frame is given this time, and the local array is still found, with the value just written
  // through its container.
  EXPECT_EQ(client.call("evaluate", {{"expression", "$list[1]"}})["result"], "\"x\"");
  // An unquoted word is neither a number nor a string, so it is refused. The variable must keep
  // its 100, which the 105 further down confirms.
  const std::optional<json> refused =
      client.response(client.request("setVariable", {{"variablesReference", globals}, {"name", "$score (0)"}, {"value", "twelve"}}));
  EXPECT_EQ(refused.value_or(json())["success"], false);

  const json info = client.call("dataBreakpointInfo", {{"variablesReference", globals}, {"name", "$score (0)"}});
  EXPECT_EQ(info["dataId"], "-1:0:0");
  // The id is opaque to a client, which hands back what the info request gave it. A data
  // breakpoint is set on the element, not on a line of the script.
  EXPECT_EQ(client.call("setDataBreakpoints", {{"breakpoints", {{{"dataId", info["dataId"]}}}}})["breakpoints"],
            json::parse(R"([{"verified":true}])"));
  client.call("setBreakpoints", {{"source", {{"path", kSource}}}, {"breakpoints", json::array()}});
  client.call("continue", {{"threadId", 1}});
  // `op +=` on line 28 writes it; the task stands before `op ;`.
  const std::optional<json> stop = client.event("stopped");
  ASSERT_TRUE(stop);
  EXPECT_EQ((*stop)["body"]["reason"], "data breakpoint");
  EXPECT_EQ((*stop)["body"]["text"], "written by the instruction at tarnwick:43");
  EXPECT_EQ(lines_of(client.call("stackTrace", {{"threadId", 1}}))[0].first, 29);
  // The 100 set from the debugger plus the script's 5. A stop before the write would still show
  // 100, and a script going on with its own value would show 15. The second call then makes it
  // 110.
  EXPECT_EQ(client.call("evaluate", {{"expression", "$score"}})["result"], "105");
  // The second call's write stops again.
  client.call("continue", {{"threadId", 1}});
  ASSERT_TRUE(client.event("stopped"));
  EXPECT_EQ(client.call("evaluate", {{"expression", "$score"}})["result"], "110");
  client.call("setDataBreakpoints", {{"breakpoints", json::array()}});
  client.call("continue", {{"threadId", 1}});
  ASSERT_TRUE(client.event("exited"));
  client.response(client.request("disconnect"));
  EXPECT_EQ(client.wait_exit(), 0);
}

// A game without its sources is debugged on the disassembly of its objects: stack frames
// name lines of it, and breakpoints on its lines stop there.
TEST(KobuDebugger, AGameWithoutSourcesIsDebuggedOnItsDisassembly) {
  DebugGame game;
  std::filesystem::remove(game.dir / "Game/obj/tarnwick.o.map");
  DapClient client(KOBU_BINARY, {"--dap"}, game.dir / "stderr.txt");
  client.call("initialize");
  json launch = game.launch_arguments();
  // Stops before the first instruction. With no breakpoint set yet, this is the moment at which
  // the object is loaded and its disassembly can be asked for.
  launch["stopOnEntry"] = true;
  client.request("launch", launch);
  ASSERT_TRUE(client.event("initialized"));
  client.call("configurationDone");
  const std::optional<json> entry = client.event("stopped");
  ASSERT_TRUE(entry);
  EXPECT_EQ((*entry)["body"]["reason"], "entry");
  const json trace = client.call("stackTrace", {{"threadId", 1}});
  EXPECT_EQ(trace["stackFrames"][0]["line"], 2);  // line 1 tells the size
  const json source = trace["stackFrames"][0]["source"];
  EXPECT_EQ(source["name"], "tarnwick.o");
  const json reference = source["sourceReference"];
  ASSERT_TRUE(reference.is_number_integer());
  // The game's tarnwick.o is a copy of this object, so the text the client receives must be
  // exactly what the disassembler makes of these bytes; line numbers in the frames count in that
  // text.
  const std::string object = read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/debug_target.o");
  const std::string text = tools::assembly::disassemble(std::vector<std::uint8_t>(object.begin(), object.end()));
  EXPECT_EQ(client.call("source", {{"sourceReference", reference}})["content"], text);
  EXPECT_EQ(client.call("loadedSources")["sources"].size(), 1u);

  // Line 24 is the subroutine's label; the breakpoint lands on its first instruction.
  EXPECT_EQ(client.call("setBreakpoints", {{"source", {{"sourceReference", reference}}}, {"breakpoints", {{{"line", 24}}}}})
                ["breakpoints"],
            json::parse(R"([{"verified":true,"line":25}])"));
  client.call("continue", {{"threadId", 1}});
  const std::optional<json> hit = client.event("stopped");
  ASSERT_TRUE(hit);
  EXPECT_EQ((*hit)["body"]["reason"], "breakpoint");
  const json at = client.call("stackTrace", {{"threadId", 1}});
  ASSERT_EQ(at["stackFrames"].size(), 2u);
  EXPECT_EQ(at["stackFrames"][0]["line"], 25);
  // Code addresses hold the object's number in the session above the offset.
  EXPECT_EQ(at["stackFrames"][0]["instructionPointerReference"], "0x100000027");
  EXPECT_EQ(at["stackFrames"][1]["line"], 19);
  // The instruction offset counts instructions and not bytes: one before 0x27 is the two-byte
  // instruction at 0x25. Three are asked for, so the window runs from the one before the stop to
  // the one after it.
  const json code = client.call("disassemble", {{"memoryReference", "0x100000027"}, {"instructionOffset", -1}, {"instructionCount", 3}});
  ASSERT_EQ(code["instructions"].size(), 3u);
  const char* const kExpected[][2] = {{"0x100000025", "call end"}, {"0x100000027", "push var 0"}, {"0x100000029", "push 5"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(code["instructions"][i]["address"], kExpected[i][0]);
    EXPECT_EQ(code["instructions"][i]["instruction"], kExpected[i][1]);
    EXPECT_EQ(code["instructions"][i]["line"], 23 + static_cast<int>(i) + (i > 0 ? 1 : 0));
  }
  // Offset 0 is the start of the object, so the two entries before it do not exist. They are
  // filled in and marked invalid to keep the count at the three that were asked for, and the third
  // is the object's first instruction.
  const json edge = client.call("disassemble", {{"memoryReference", "0x100000000"}, {"instructionOffset", -2}, {"instructionCount", 3}});
  ASSERT_EQ(edge["instructions"].size(), 3u);
  EXPECT_EQ(edge["instructions"][0]["presentationHint"], "invalid");
  EXPECT_EQ(edge["instructions"][2]["instruction"], "push var 0");
  const std::optional<json> bye = client.response(client.request("disconnect"));
  ASSERT_TRUE(bye);
  EXPECT_EQ(client.wait_exit(), 0);
}

// A two-dimensional array expands to its rows, and each row to its elements.
TEST(KobuDebugger, TwoDimensionalArraysShowRowByRow) {
  DebugGame game;
  game.dir.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/debug_grid.o"));
  game.dir.write("Game/obj/tarnwick.o.map", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/debug_grid.o.map"));
  const std::string source = std::filesystem::path(KOBU_TEST_SCRIPTS "/debug_grid.s").lexically_normal().string();
  DapClient client(KOBU_BINARY, {"--dap"}, game.dir / "stderr.txt");
  client.call("initialize");
  client.request("launch", game.launch_arguments());
  ASSERT_TRUE(client.event("initialized"));
  client.call("setBreakpoints", {{"source", {{"path", source}}}, {"breakpoints", {{{"line", 13}}}}});
  client.call("configurationDone");
  ASSERT_TRUE(client.event("stopped"));
  const json scopes = client.call("scopes", {{"frameId", 1}});
  const json locals = client.call("variables", {{"variablesReference", scopes["scopes"][0]["variablesReference"]}});
  ASSERT_EQ(locals["variables"].size(), 1u);
  EXPECT_EQ(locals["variables"][0]["name"], "$grid (0)");
  // The size is given with the length of a row first: 3x2 is two rows of three elements, which the
  // rows below confirm by showing as row[3] each.
  EXPECT_EQ(locals["variables"][0]["value"], "array[3x2]");
  const json rows = client.call("variables", {{"variablesReference", locals["variables"][0]["variablesReference"]}});
  EXPECT_EQ(values_of(rows), (std::map<std::string, std::string>{{"[0]", "row[3]"}, {"[1]", "row[3]"}}));
  const json row1 = client.call("variables", {{"variablesReference", rows["variables"][1]["variablesReference"]}});
  EXPECT_EQ(values_of(row1), (std::map<std::string, std::string>{{"[0]", "(empty)"}, {"[1]", "(empty)"}, {"[2]", "7"}}));
  // Expressions index in the script's order, the place in the row before the row: the 7 shown as
  // element [2] of row [1] is $grid[2][1].
  EXPECT_EQ(client.call("evaluate", {{"expression", "$grid[2][1]"}})["result"], "7");
  EXPECT_EQ(client.call("setVariable", {{"variablesReference", rows["variables"][0]["variablesReference"]}, {"name", "[1]"}, {"value", "-2"}})["value"], "-2");
  // The same order seen from the other side: element [1] of row [0], set through the row's
  // reference, is read back as $grid[1][0].
  EXPECT_EQ(client.call("evaluate", {{"expression", "$grid[1][0]"}})["result"], "-2");
  client.call("continue", {{"threadId", 1}});
  ASSERT_TRUE(client.event("exited"));
  client.response(client.request("disconnect"));
  EXPECT_EQ(client.wait_exit(), 0);
}

// Script errors stop before their box, at the instruction that failed; the game then
// ends as it would have, and the client's console is told why.
TEST(KobuDebugger, AScriptErrorStopsBeforeItsBox) {
  DebugGame game;
  game.dir.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/script_error.o"));
  game.dir.write("Game/obj/tarnwick.o.map", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/script_error.o.map"));
  DapClient client(KOBU_BINARY, {"--dap"}, game.dir / "stderr.txt");
  const json init = client.call("initialize");
  // The filter is announced by the program in its first response, and the client has to switch it
  // on by this name; the request below does so.
  EXPECT_EQ(init["exceptionBreakpointFilters"][0]["filter"], "errors");
  client.request("launch", game.launch_arguments());
  ASSERT_TRUE(client.event("initialized"));
  EXPECT_EQ(client.call("setExceptionBreakpoints", {{"filters", {"errors"}}})["breakpoints"],
            json::parse(R"([{"verified":true}])"));
  client.call("configurationDone");
  const std::optional<json> stop = client.event("stopped");
  ASSERT_TRUE(stop);
  EXPECT_EQ((*stop)["body"]["reason"], "exception");
  EXPECT_EQ((*stop)["body"]["text"], "ngetvar: 未使用変数(#1[hex])を使用しました");
  // `op =` on line 7 reads the variable that was never given a value.
  const json trace = client.call("stackTrace", {{"threadId", 1}});
  // The stop is at the failing instruction and not after it, so the variable that has no value can
  // still be inspected there.
  EXPECT_EQ(trace["stackFrames"][0]["line"], 7);
  client.call("continue", {{"threadId", 1}});
  const std::optional<json> exited = client.event("exited");
  ASSERT_TRUE(exited);
  // The error is not swallowed by the debugger: going on ends the game with code 3, which the
  // exited event reports and the program then returns as its own exit code.
  EXPECT_EQ((*exited)["body"]["exitCode"], 3);
  client.response(client.request("disconnect"));
  EXPECT_EQ(client.wait_exit(), 3);
  std::vector<std::string> errors;
  // The console also receives the ordinary log entries, so the error is picked out by its
  // category. The event is tested first because responses may have no body to look into.
  for (const json& m : client.transcript())
    if (m.value("event", "") == "output" && m["body"]["category"] == "stderr") errors.push_back(m["body"]["output"]);
  EXPECT_EQ(errors, std::vector<std::string>{"the script tarnwick stopped with an error at code position 4 (line 7) in "
                                             "ngetvar: 未使用変数(#1[hex])を使用しました\n"});
}

// The same session over a TCP connection on 127.0.0.1.
TEST(KobuDebugger, ASessionOnALoopbackPort) {
  DebugGame game;
  const int port = free_port();
  DapClient program(KOBU_BINARY, {"--dap-port", std::to_string(port)}, game.dir / "stderr.txt");
  int fd = -1;
  // The program listens once it has started; the client tries until it is there.
  for (int attempt = 0; attempt < 2000 && fd < 0; ++attempt) {
    // Each attempt takes a new socket, since one whose connect failed cannot be relied on for
    // another try. Setting fd back to -1 keeps the loop going, and 2000 attempts 5 ms apart give
    // the program at least ten seconds to start.
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd);
      fd = -1;
      ::usleep(5000);
    }
  }
  ASSERT_GE(fd, 0);
  const std::string body = R"({"seq":1,"type":"request","command":"initialize","arguments":{}})";
  const std::string bye = R"({"seq":2,"type":"request","command":"disconnect","arguments":{}})";
  // Both requests go out in one piece, so the program has to part them by their Content-Length,
  // however the bytes arrive. The disconnect comes without any launch and must still be answered.
  const std::string bytes = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body +
                            "Content-Length: " + std::to_string(bye.size()) + "\r\n\r\n" + bye;
  ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  std::string got;
  char chunk[4096];
  // Reads until the other side closes the connection. The loop therefore ends because the
  // disconnect ended the session; a program that kept the connection open would leave the test
  // waiting here.
  for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) got.append(chunk, static_cast<std::size_t>(n));
  ::close(fd);
  // Members are written in alphabetical order. The first response also has a body, which sorts
  // before "command", so the text looked for starts after the opening brace; the second has none
  // and is matched whole. The "seq" numbers are the program's own count of the messages it sent.
  EXPECT_NE(got.find(R"("command":"initialize","request_seq":1,"seq":1,"success":true)"), std::string::npos) << got;
  EXPECT_NE(got.find(R"({"command":"disconnect","request_seq":2,"seq":2,"success":true,"type":"response"})"), std::string::npos)
      << got;
  EXPECT_EQ(program.wait_exit(), 0);
  // With the protocol on a socket, the error output is free to tell which port the program waits
  // on; this line is the whole of it.
  EXPECT_EQ(read_file(game.dir / "stderr.txt"), "kobu: waiting for a debugger on 127.0.0.1:" + std::to_string(port) + "\n");
}

// The VS Code extension's manifest declares the adapter this program is, with the launch
// arguments it reads, and the language of kobu-asm sources with a grammar that is there.
TEST(VsCodeExtension, ManifestDeclaresTheDebuggerAndTheLanguage) {
  const std::string folder = std::string(KOBU_TEST_SCRIPTS) + "/../../packaging/vscode/";
  // Parsing without exceptions turns a broken manifest into a value that is not an object, so the
  // assertion reports it before any member is read.
  const json manifest = json::parse(read_file(folder + "package.json"), nullptr, false);
  ASSERT_TRUE(manifest.is_object());
  EXPECT_TRUE(manifest["engines"]["vscode"].is_string());
  const json& debugger = manifest["contributes"]["debuggers"][0];
  EXPECT_EQ(debugger["type"], "kobu");
  EXPECT_EQ(debugger["program"], "kobu");
  EXPECT_EQ(debugger["args"], json::parse(R"(["--dap"])"));
  EXPECT_EQ(debugger["configurationAttributes"]["launch"]["required"], json::parse(R"(["game"])"));
  const json& properties = debugger["configurationAttributes"]["launch"]["properties"];
  EXPECT_EQ(properties["game"]["type"], "string");
  EXPECT_EQ(properties["args"]["type"], "array");
  EXPECT_EQ(properties["stopOnEntry"]["type"], "boolean");
  const json& language = manifest["contributes"]["languages"][0];
  EXPECT_EQ(language["id"], "kobu-asm");
  EXPECT_EQ(language["extensions"], json::parse(R"([".s"])"));
  const json configuration = json::parse(read_file(folder + language["configuration"].get<std::string>()), nullptr, false);
  EXPECT_EQ(configuration["comments"]["lineComment"], "#");
  const json& grammar = manifest["contributes"]["grammars"][0];
  const json syntax = json::parse(read_file(folder + grammar["path"].get<std::string>()), nullptr, false);
  ASSERT_TRUE(syntax.is_object());
  // The grammar's scope is named both in the manifest and in the grammar file, and an editor
  // matches the two, so they have to be changed together.
  EXPECT_EQ(syntax["scopeName"], grammar["scopeName"]);
}

// A picture sent as base 64 in a response's body, read back.
std::optional<tools::Picture> picture_in(const json& body) {
  // Broken base 64 and an unreadable PNG both come back as nullopt, and the callers assert on the
  // result before they use the picture.
  const std::optional<std::vector<std::uint8_t>> png = platform::base64_decode(body.value("data", ""));
  if (!png) return std::nullopt;
  return tools::read_png(*png);
}

// While stopped, the frames, the sprites and the screen are there to look at: a frame's
// picture holds its pixels exactly, the sprites their attributes, and the screen is the
// picture the screenshot keeps.
TEST(KobuDebugger, TheFramesTheSpritesAndTheScreenWhileStopped) {
  DebugGame game;
  game.dir.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/debug_scene.o"));
  game.dir.write("Game/obj/tarnwick.o.map", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/debug_scene.o.map"));
  DapClient client(KOBU_BINARY, {"--dap"}, game.dir / "stderr.txt");
  client.call("initialize");
  json launch = game.launch_arguments();
  // The screenshot is written when the run ends, whereas the screen is asked for at the stop. The
  // two can be compared because the picture is still the same at the end of this script.
  launch["args"].push_back("--screenshot");
  launch["args"].push_back(game.dir / "end.png");
  client.request("launch", launch);
  ASSERT_TRUE(client.event("initialized"));
  client.call("setFunctionBreakpoints", {{"breakpoints", {{{"name", "look"}}}}});
  client.call("configurationDone");
  ASSERT_TRUE(client.event("stopped"));

  // Without an argument the request lists the frames there are; with a frame's number it sends
  // that frame's picture.
  EXPECT_EQ(client.call("kobu/frames")["frames"], json::parse(R"([
    {"frame":0,"width":160,"height":120,"bits":32,"alpha":false},
    {"frame":1,"width":5,"height":3,"bits":32,"alpha":false}])"));
  const json box = client.call("kobu/frames", {{"frame", 1}});
  EXPECT_EQ(box["mimeType"], "image/png");
  EXPECT_EQ(box["width"], 5);
  const std::optional<tools::Picture> pixels = picture_in(box);
  ASSERT_TRUE(pixels);
  // The frame is listed as having no alpha, and its pixels read back as opaque, with FF in the top
  // byte.
  const std::uint32_t o = 0xFF112233, Y = 0xFFFFFF00;
  EXPECT_EQ(pixels->width, 5);
  EXPECT_EQ(pixels->height, 3);
  EXPECT_EQ(pixels->pixels, (std::vector<std::uint32_t>{o, o, o, o, o,  //
                                                        o, o, o, o, o,  //
                                                        o, Y, Y, Y, o}));
  // Frames 0 and 1 exist, so 2 is one past the end. The others are a negative number, one beyond
  // 32 bits, and a valid number given as a string. Each must bring an error response and leave the
  // session usable for the requests that follow.
  for (const json& absurd : {json(2), json(-1), json(1e12), json("1")}) {
    const std::optional<json> r = client.response(client.request("kobu/frames", {{"frame", absurd}}));
    EXPECT_EQ(r.value_or(json())["success"], false) << absurd;
  }

  // Sprite 1 is reported with its own position, 100 and 70, and with where it lands on the screen,
  // 110 and 75. At 5 by 3 pixels it covers columns 110 to 114 and rows 75 to 77, so the point
  // (111, 76) compared at the end lies inside it and (111, 80) below it.
  EXPECT_EQ(client.call("kobu/sprites")["sprites"], json::parse(R"([
    {"sprite":0,"frame":0,"x":0,"y":0,"width":160,"height":120,"source":{"x":0,"y":0,"width":160,"height":120},
     "screenX":0,"screenY":0,"layer":0,"priority":0,"alpha":255,"blendMode":0,"blendModeName":"normal","angle":0.0,
     "visible":true},
    {"sprite":1,"frame":1,"x":100,"y":70,"width":5,"height":3,"source":{"x":0,"y":0,"width":5,"height":3},
     "screenX":110,"screenY":75,"layer":1,"priority":4,"alpha":128,"blendMode":1,"blendModeName":"additive",
     "angle":0.0,"visible":true}])"));

  const json screen = client.call("kobu/screen");
  EXPECT_EQ(screen["width"], 160);
  EXPECT_EQ(screen["height"], 120);
  const std::optional<tools::Picture> shown = picture_in(screen);
  ASSERT_TRUE(shown);
  client.call("continue", {{"threadId", 1}});
  ASSERT_TRUE(client.event("exited"));
  client.response(client.request("disconnect"));
  EXPECT_EQ(client.wait_exit(), 0);
  // Read after the program has exited, when the file is sure to be complete.
  const std::string end = read_file(game.dir / "end.png");
  const std::optional<tools::Picture> screenshot = tools::read_png(std::vector<std::uint8_t>(end.begin(), end.end()));
  ASSERT_TRUE(screenshot);
  EXPECT_EQ(*shown, *screenshot);
  // The additive sprite brightened the band under it: the screen is the composed scene.
  EXPECT_NE(shown->at(111, 76), shown->at(111, 80));
}

// A headless run made again from the start with the same input file comes to the same
// breakpoint with the same stack and values, whatever the debugger changed meanwhile.
TEST(KobuDebugger, RestartReplaysTheRunToTheSameState) {
  DebugGame game;
  game.dir.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/debug_replay.o"));
  game.dir.write("Game/obj/tarnwick.o.map", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/debug_replay.o.map"));
  // The key press is what leads the script to the label, and it comes from a file with fixed
  // times. Input typed live could not be repeated for the second run.
  game.dir.write("input.txt", "2500 key down A\n2600 key up A\n");
  DapClient client(KOBU_BINARY, {"--dap"}, game.dir / "stderr.txt");
  EXPECT_EQ(client.call("initialize")["supportsRestartRequest"], true);
  json launch = game.launch_arguments();
  launch["args"].push_back("--input");
  launch["args"].push_back(game.dir / "input.txt");
  client.request("launch", launch);
  ASSERT_TRUE(client.event("initialized"));
  client.call("setFunctionBreakpoints", {{"breakpoints", {{{"name", "noted"}}}}});
  client.call("configurationDone");

  // Everything the views show at the stop.
  const auto state = [&client] {
    // Collects whole responses and not just the values, so the comparison also covers frame ids,
    // code addresses and variable references: a restarted game has to number them from the start
    // again.
    json seen = {{"threads", client.call("threads")}, {"stack", client.call("stackTrace", {{"threadId", 1}})}};
    const json scopes = client.call("scopes", {{"frameId", 1}});
    for (const json& scope : scopes["scopes"])
      seen[scope["name"].get<std::string>()] = client.call("variables", {{"variablesReference", scope["variablesReference"]}});
    return seen;
  };
  const std::optional<json> first_stop = client.event("stopped");
  ASSERT_TRUE(first_stop);
  const json first = state();
  // The passes counted before the key came, the same in every run.
  const std::map<std::string, std::string> locals = values_of(first["Locals"]);
  // Checked before at() is used below, which would throw on a missing name; the failure prints
  // everything that was seen.
  ASSERT_TRUE(locals.contains("$passes (0)") && locals.contains("$when (1)")) << first.dump();
  // More than one pass shows that the loop really ran before the key came. The exact count is left
  // open, as the comparison after the restart settles it.
  EXPECT_GT(std::stoi(locals.at("$passes (0)")), 1);
  EXPECT_EQ(first["stack"]["stackFrames"][0]["line"], 26);  // the label's first instruction
  // The state was copied before this change. If the 999, or anything else of the first run,
  // survived the restart, the second state would differ from the copy.
  client.call("setVariable", {{"variablesReference", client.call("scopes", {{"frameId", 1}})["scopes"][0]["variablesReference"]},
                              {"name", "$passes (0)"}, {"value", "999"}});

  // Neither the breakpoint nor configurationDone is sent again, so the program has to keep the
  // configuration and start the game with it by itself. The launch arguments, with the input file
  // among them, are kept in the same way.
  const std::optional<json> restarted = client.response(client.request("restart"));
  ASSERT_TRUE(restarted);
  EXPECT_EQ((*restarted)["success"], true);
  const std::optional<json> second_stop = client.event("stopped");
  ASSERT_TRUE(second_stop);
  EXPECT_EQ((*second_stop)["body"], (*first_stop)["body"]);
  EXPECT_EQ(state(), first);
  // The game that ended on the restart told of no exit; the second one does.
  client.call("continue", {{"threadId", 1}});
  const std::optional<json> exited = client.event("exited");
  ASSERT_TRUE(exited);
  EXPECT_EQ((*exited)["body"]["exitCode"], 0);
  client.response(client.request("disconnect"));
  EXPECT_EQ(client.wait_exit(), 0);
  int exits = 0, initialized = 0;
  for (const json& m : client.transcript()) {
    // Each comparison adds 0 or 1. One exited event and one initialized event in the whole
    // transcript mean that the restart was not shown to the client as an end or as a new session.
    exits += m.value("event", "") == "exited";
    initialized += m.value("event", "") == "initialized";
  }
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(initialized, 1);
}

TEST(KobuDebugger, MalformedMessagesGetErrorResponsesAndTheSessionGoesOn) {
  DebugGame game;
  DapClient client(KOBU_BINARY, {"--dap"}, game.dir / "stderr.txt");
  client.send_raw("Content-Type: json\r\n\r\n");
  // The length is right, seven bytes, so the reader can step over the bad body and find the next
  // header. The message before it has no length at all and ends at its blank line.
  client.send_raw("Content-Length: 7\r\n\r\n{nope!}");
  client.send_raw("Content-Length: 2\r\n\r\n[]");
  for (const char* expected : {"a message header without a Content-Length", "the message is not JSON",
                               "the message is not a request"}) {
    // Taken strictly in order, one error for each message sent: a message lost or answered twice
    // would shift the expected texts.
    const std::optional<json> m = client.next();
    ASSERT_TRUE(m);
    EXPECT_EQ((*m)["success"], false);
    EXPECT_EQ((*m)["message"], expected);
  }
  const int unknown = client.request("fly");
  // Before a launch the state of the session is reported first, even for a command that does not
  // exist; the same command after the launch gets the other message.
  EXPECT_EQ(client.response(unknown).value_or(json())["message"], "the game is not launched yet");
  client.call("initialize");
  client.request("launch", game.launch_arguments());
  ASSERT_TRUE(client.event("initialized"));
  const std::optional<json> odd = client.response(client.request("fly"));
  EXPECT_EQ(odd.value_or(json())["message"], "the request fly is not known");
  // A thread number of 1e12 does not fit in 32 bits. It must be refused as a bad argument and not
  // cut down to some number that happens to exist.
  const std::optional<json> absurd = client.response(client.request("stackTrace", {{"threadId", 1e12}}));
  EXPECT_EQ(absurd.value_or(json())["success"], false);
  client.call("configurationDone");
  // After all the bad messages the game still starts and, with no breakpoint set, runs to its end.
  ASSERT_TRUE(client.event("exited"));
  client.response(client.request("disconnect"));
  EXPECT_EQ(client.wait_exit(), 0);
}

}  // namespace
}  // namespace kobu::testing
