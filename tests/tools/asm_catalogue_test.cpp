/*
 * Checks the tables that tie command names and operator symbols to their numbers. Most lookups are
 * tried in both directions, so a name and its number must lead back to each other, and a walk over
 * the whole command catalogue checks its order and the uniqueness of its names.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "tools/asm/command_catalogue.h"

namespace kobu::tools::assembly {
namespace {

TEST(AsmCatalogue, NamesFromEveryBankSelectTheirNumbers) {
  struct Case {
    const char* name;
    std::int32_t number;
  };
  const Case kCases[] = {
      {"goto", 1},          {"ifgoto", 2},       {"nifgoto", 3},       {"return", 17},     {"end", 18},
      {"global", 34},       {"poolctl", 37},     {"abs", 128},         {"rnd", 146},       {"autofontsel", 167},
      {"fontname", 169},    {"wait", 256},       {"closectl", 266},    {"frame", 512},     {"bmpload", 513},
      {"zcopy", 533},       {"bmploadbg", 550},  {"uvcopy", 551},      {"screen", 768},    {"spset", 769},
      {"sphit", 783},       {"fopen", 1024},     {"shellexec", 1034},  {"fstring", 1035},  {"midiplay", 1280},
      {"movievol", 1300},
  };
  for (const Case& c : kCases) {
    // An absent result compares unequal to any number, so an unknown name fails here without being
    // dereferenced.
    EXPECT_EQ(command_number(c.name), c.number) << c.name;
    EXPECT_EQ(command_spelling(c.number), c.name) << c.number;
  }
}

// The printed name can differ from the spelling: 513 and 550 both print "bmpload", while the
// spelling of 550 is "bmploadbg". Entries with assigned set are those whose name must be unique.
TEST(AsmCatalogue, PrintedNamesAreKeptAsTheProgramPrintsThem) {
  struct Case {
    std::int32_t number;
    const char* name;
    bool assigned;
  };
  const Case kCases[] = {
      {1, "goto", false},       {18, "end", true},        {34, "global", false},  {167, "autofontsel", false},
      {130, "ceil", true},      {256, "wait", true},      {513, "bmpload", false}, {550, "bmpload", false},
      {523, "gfxzero", true},   {775, "spzero", false},   {1030, "ftime", true},   {1034, "shellexec", false},
  };
  for (const Case& c : kCases) {
    const CommandName* entry = find_command(c.number);
    // ASSERT leaves the test at once, before a null entry is read.
    ASSERT_NE(entry, nullptr) << c.number;
    EXPECT_EQ(entry->name, c.name) << c.number;
    EXPECT_EQ(entry->assigned, c.assigned) << c.number;
  }
}

TEST(AsmCatalogue, NumbersWithoutACommandAreAbsent) {
  // Many of these sit right beside real commands, such as 255 and 257 around 256, to catch ranges
  // that are off by one.
  for (std::int32_t n : {0, 4, 16, 38, 127, 170, 255, 257, 267, 511, 520, 521, 528, 531, 552, 767, 780, 781, 784,
                         1023, 1032, 1036, 1279, 1301, -1}) {
    EXPECT_EQ(find_command(n), nullptr) << n;
    EXPECT_EQ(command_spelling(n), std::nullopt) << n;
  }
  EXPECT_EQ(command_number("nosuch"), std::nullopt);
}

// Our names are unique across every bank; only a printed name may be shared, and then every
// number still has a spelling of its own that selects it.
TEST(AsmCatalogue, EveryNumberHasASpellingThatSelectsIt) {
  std::map<std::string_view, int> uses;
  // Starting at -1 admits 0 as a first number, and the strict comparison rules out duplicates as
  // well as disorder.
  std::int32_t previous = -1;
  for (const CommandName& c : command_catalogue()) {
    EXPECT_GT(c.number, previous) << "the catalogue is ordered by number";
    previous = c.number;
    const auto spelling = command_spelling(c.number);
    ASSERT_TRUE(spelling) << c.number;
    EXPECT_EQ(command_number(*spelling), c.number) << *spelling;
    ++uses[c.name];
  }
  // A second pass is needed because the counts are complete only after the first.
  for (const CommandName& c : command_catalogue()) {
    if (c.assigned) {
      EXPECT_EQ(uses[c.name], 1) << c.name;
    }
  }
  EXPECT_EQ(uses["bmpload"], 2);
}

TEST(AsmCatalogue, OperatorSymbols) {
  struct Case {
    const char* symbol;
    std::uint8_t opcode;
  };
  const Case kCases[] = {
      {"==", 0x80}, {"!=", 0x81}, {">=", 0x83},    {"<=", 0x84}, {"<<", 0x85}, {">>", 0x86}, {"&&", 0x87},
      {"||", 0x88}, {"+", 0x89},  {"-", 0x8A},     {"*", 0x8B},  {"/", 0x8C},  {"%", 0x8D},  {">", 0x8E},
      {"<", 0x8F},  {"&", 0x90},  {"|", 0x91},     {"^", 0x92},  {";", 0x95},  {"=", 0x97},  {"minus", 0x98},
      {"+=", 0x99}, {"-=", 0x9A}, {"++", 0x9B},    {"--", 0x9C}, {"\\", 0x9D},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(operator_opcode(c.symbol), c.opcode) << c.symbol;
    EXPECT_EQ(operator_symbol(c.opcode), c.symbol) << c.symbol;
  }
  // Equal sizes mean the catalogue holds no operator missing from this table, so a new operator
  // needs a row here too.
  EXPECT_EQ(operator_catalogue().size(), std::size(kCases));
  // These opcodes have no symbol and must give nothing, not a neighbour's symbol.
  for (std::uint8_t opcode : {0x82, 0x93, 0x94, 0x96, 0x9E, 0xBF}) EXPECT_EQ(operator_symbol(opcode), std::nullopt);
}

}  // namespace
}  // namespace kobu::tools::assembly
