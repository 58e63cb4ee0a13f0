// The command reference and the catalogue it is made from: docs/commands.md is what the
// generator writes now, and the catalogue names exactly the commands the runtime has.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "engine/file_bank.h"
#include "engine/graphics_bank.h"
#include "engine/runtime.h"
#include "engine/sound_bank.h"
#include "engine/sprite_bank.h"
#include "engine/system_bank.h"
#include "platform/headless/headless_platform.h"
#include "tools/asm/command_catalogue.h"
#include "tools/asm/command_line.h"
#include "tools/asm/command_notes.h"
#include "tools/asm/command_reference.h"

namespace kobu::tools::assembly {
namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AsmCommandReference, TheDocumentIsWhatTheGeneratorWritesNow) {
  const std::string path = std::string(KOBU_SOURCE_DIR) + "/docs/commands.md";
  // Compared inside EXPECT_TRUE so that a mismatch prints the short message below and not both
  // whole documents. A file that cannot be opened reads as an empty string and fails here too.
  EXPECT_TRUE(read_text(path) == command_reference_markdown())
      << path << " is stale: write it again with kobu-asm --commands-md -o docs/commands.md";
}

TEST(AsmCommandReference, TheToolWritesItToOutputOrAFile) {
  std::ostringstream out, err;
  EXPECT_EQ(run_kobu_asm({"--commands-md"}, out, err), 0);
  EXPECT_EQ(out.str(), command_reference_markdown());
  // Both runs share the two streams. The output is compared before this second run can add to it,
  // and because err still holds whatever the first run wrote, the starts_with below also requires
  // that run to have reported nothing.
  EXPECT_EQ(run_kobu_asm({"--commands-md", "x.s"}, out, err), 2);
  EXPECT_TRUE(err.str().starts_with("--commands-md takes no input file\n")) << err.str();
}

// Every number the runtime's banks handle has a catalogue entry of the same name, and every
// catalogue entry a handler.
TEST(AsmCommandReference, TheCatalogueNamesEveryRegisteredCommand) {
  platform::HeadlessPlatform platform;
  platform.dialogs().set_transcript(nullptr);
  engine::Runtime runtime(platform);
  ASSERT_TRUE(engine::register_system_bank(runtime));
  ASSERT_TRUE(engine::register_graphics_bank(runtime));
  ASSERT_TRUE(engine::register_sprite_bank(runtime));
  ASSERT_TRUE(engine::register_file_bank(runtime));
  ASSERT_TRUE(engine::register_sound_bank(runtime));
  std::map<std::int32_t, std::string> registered, catalogued;
  // Keyed by number, the two maps compare equal whatever order each side lists its commands in,
  // and a failure shows the differing numbers with their names.
  for (const vm::CommandEntry* e : runtime.machine.commands().entries()) registered[e->number] = std::string(e->name);
  for (const CommandName& c : command_catalogue()) catalogued[c.number] = std::string(c.name);
  EXPECT_EQ(registered, catalogued);
  // Every bank is there, core statements to sound.
  EXPECT_EQ(registered.begin()->first, 1);
  // A map is sorted by key, so begin and rbegin are the lowest and highest numbers. Equal maps
  // alone would not reveal a bank absent from both sides; these fixed numbers do.
  EXPECT_EQ(registered.rbegin()->first, 1300);
  EXPECT_EQ(registered.count(541), 1u);
}

// An argument list is "type name" items separated by ", ", with an optional "[...]" around
// an item and "..." after a name.
TEST(AsmCommandReference, EveryArgumentHasAKnownTypeAndAName) {
  std::set<std::string_view> types;
  for (const ArgumentType& t : argument_types()) types.insert(t.word);
  for (const CommandName& c : command_catalogue()) {
    EXPECT_FALSE(c.effect.empty()) << c.number;
    std::string_view rest = c.arguments;
    while (!rest.empty()) {
      // Takes one item off the front per turn: "variable array, [int height], int size" gives
      // "variable array" and leaves "[int height], int size". The last item finds no comma, so
      // substr takes all of it and rest becomes empty, which ends the loop.
      const std::size_t comma = rest.find(", ");
      std::string_view item = rest.substr(0, comma);
      rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 2);
      // Brackets come off before the dots, so dots belong inside them: "[int x...]" is reduced to
      // "int x", while "[int x]..." would keep its bracket and fail as the unknown type "[int".
      if (item.starts_with('[') && item.ends_with(']')) item = item.substr(1, item.size() - 2);
      if (item.ends_with("...")) item.remove_suffix(3);
      // The first space divides type from name, as in "int" and "alpha_a". A second space would
      // end up in the name and fail the character check below.
      const std::size_t space = item.find(' ');
      ASSERT_NE(space, std::string_view::npos) << c.number << ": " << c.arguments;
      EXPECT_TRUE(types.contains(item.substr(0, space))) << c.number << ": " << c.arguments;
      const std::string_view name = item.substr(space + 1);
      EXPECT_FALSE(name.empty()) << c.number;
      // npos means no character outside the set was found. An empty name would give npos as well,
      // hence the separate check before this one.
      EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string_view::npos)
          << c.number << ": " << c.arguments;
    }
  }
}

TEST(AsmCommandReference, ArgumentsInScriptOrderWithTheTypesTheyArePoppedAs) {
  struct Case {
    std::int32_t number;
    const char* arguments;
    const char* result;
  };
  // Texts are compared whole, so spacing and brackets count too. An optional item can stand in the
  // middle of a list (33) or at its start (547), and an empty third field expects an empty result.
  const Case kCases[] = {
      {2, "label target, value condition", ""},
      {25, "value argument, slot target", ""},
      {33, "variable array, [int height], int size", ""},
      {34, "varref v", ""},
      {148, "slot s, int position, int byte", ""},
      {256, "int ms", ""},
      {513, "int frame, int x, int y, string name, int alpha_a, int alpha_b, int mode",
       "int: the new frame, only when frame < 0 (-1 when the file is missing)"},
      {542, "int source, real sx, real sy, real sw, real sh, int dest, int dx, int dy, int w, int h, real angle", ""},
      {544,
       "int source, int sl, int st, int sr, int sb, int dest, real x1, real y1, real x2, real y2, real x3, real y3, "
       "real x4, real y4",
       ""},
      {547, "[variable box], int frame, int what", "int, except for what 4"},
      {770, "int sprite, int flags, int x, int y, int w, int h, int priority, real angle", ""},
      {1026, "int handle, slot target, int count", ""},
      {1294, "int priority, int volume, int pan, int loop, variable samples", ""},
  };
  for (const Case& c : kCases) {
    const CommandName* entry = find_command(c.number);
    ASSERT_NE(entry, nullptr) << c.number;
    EXPECT_EQ(entry->arguments, c.arguments) << c.number;
    EXPECT_EQ(entry->result, c.result) << c.number;
  }
}

TEST(AsmCommandReference, RowsShowTheSpellingTheOriginAndEscapeBars) {
  const std::string md = command_reference_markdown();
  // A string ending in a newline pins its line to the end; the others fix only the beginning of a
  // row. Bars inside a cell must appear as \|, since a bare one would end the cell in a Markdown
  // table.
  for (const char* row : {
           "| 1 | `goto` | label target | - | continue at the label |\n",
           "| 18 | `end` (ours) | - | - | end the task |\n",
           "| 550 | `bmploadbg`, printed `bmpload` | int frame,",
           "| 149 | `within` (ours) | int x1, int y1, int x2, int y2, int dx, int dy | int | 1 when \\|x1 - x2\\| < dx",
           "## Sound commands (1280 and above, and every negative number)\n",
       })
    EXPECT_NE(md.find(row), std::string::npos) << row;
}

// A note belongs to a catalogued command and follows the table of that command's bank,
// before the next bank's heading.
TEST(AsmCommandReference, NotesFollowTheirBanksTable) {
  const std::string md = command_reference_markdown();
  std::int32_t previous = -1;
  for (const CommandNote& note : command_notes()) {
    // Strictly greater means ascending order with no number noted twice. Starting from -1, it also
    // rules out a note on a negative number.
    EXPECT_GT(note.number, previous);
    previous = note.number;
    ASSERT_NE(find_command(note.number), nullptr) << note.number;
    EXPECT_TRUE(note.text.ends_with("\n")) << note.number;
    // For 260 this is a line "### 260 `mouse`: reading a click" with a blank line after it; the
    // leading newline ties the match to the start of a line.
    const std::string heading = "\n### " + std::to_string(note.number) + " `" +
                                std::string(*command_spelling(note.number)) + "`: " + std::string(note.heading) +
                                "\n\n";
    const std::size_t at = md.find(heading);
    ASSERT_NE(at, std::string::npos) << heading;
    // The bar after the number keeps a search for 26 from stopping at the row of 260.
    const std::size_t row = md.find("\n| " + std::to_string(note.number) + " | ");
    ASSERT_NE(row, std::string::npos) << note.number;
    EXPECT_LT(row, at);
    // Looks for the next bank heading from the row and from the note: the same position means none
    // lies between them. In the last bank both searches give npos, which is equal too. Note
    // headings do not match, as their third # stands where the space is expected.
    EXPECT_EQ(md.find("\n## ", row), md.find("\n## ", at)) << note.number << " is not in its bank's part";
  }
  // The loop would pass with no notes at all, so two are asked for by their text.
  EXPECT_NE(md.find("### 260 `mouse`: reading a click\n"), std::string::npos);
  EXPECT_NE(md.find("### 770 `spmove`: the flags and the other arguments\n"), std::string::npos);
}

}  // namespace
}  // namespace kobu::tools::assembly
