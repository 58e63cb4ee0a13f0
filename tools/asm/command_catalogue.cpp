#include "tools/asm/command_catalogue.h"

#include <algorithm>
#include <array>

namespace kobu::tools::assembly {
namespace {

constexpr bool kPrinted = false;  // the program's own name for the command
constexpr bool kOurs = true;      // the program prints no name: the name is ours

// Ordered by number; `grep -n 533` finds zcopy.
constexpr CommandName kCommands[] = {
    // Core statements, 0-127.
    {1, "goto", kPrinted},
    {2, "ifgoto", kPrinted},
    {3, "nifgoto", kPrinted},
    {17, "return", kPrinted},
    {18, "end", kOurs},          // end the task
    {19, "exec", kOurs},         // replace the task's program by another script
    {20, "spawn", kOurs},        // start a new task
    {21, "taskid", kOurs},       // the task's own slot
    {22, "lineno", kOurs},       // set or query the line number
    {23, "scriptname", kOurs},   // set or query the script name
    {24, "title", kOurs},        // set the window title
    {25, "bindval", kOurs},      // bind a value argument
    {26, "droplevel", kOurs},    // drop the innermost subroutine level
    {27, "retaddr", kOurs},      // the current return address
    {28, "argcount", kOurs},     // number of arguments passed
    {29, "typeof", kOurs},       // type code of a value
    {30, "bindref", kOurs},      // bind a reference argument
    {31, "unbind", kOurs},       // unbind a reference
    {32, "int", kOurs},          // integer conversion
    {33, "dim", kOurs},          // dimension an array
    {34, "global", kPrinted},
    {35, "dimsize", kOurs},      // array dimension query
    {36, "secondname", kOurs},   // set or query the second name
    {37, "poolctl", kOurs},      // value pool statistics or re-creation
    // Built-in functions, 128-255.
    {128, "abs", kPrinted},
    {129, "sgn", kPrinted},
    {130, "ceil", kOurs},
    {131, "floor", kOurs},
    {132, "round", kOurs},
    {133, "sqrt", kOurs},
    {134, "sin", kOurs},
    {135, "cos", kOurs},
    {136, "tan", kOurs},
    {137, "asin", kOurs},
    {138, "acos", kOurs},
    {139, "atan", kOurs},
    {140, "atan2", kOurs},
    {141, "exp", kOurs},
    {142, "log", kOurs},
    {143, "pimul", kOurs},       // x times pi
    {144, "srand", kOurs},       // seed the random generator
    {145, "frnd", kOurs},        // random real below x
    {146, "rnd", kPrinted},
    {147, "asc", kPrinted},
    {148, "mid", kPrinted},
    {149, "within", kOurs},      // two points closer than dx, dy
    {150, "pow", kOurs},
    {151, "strlen", kPrinted},
    {152, "lefts", kPrinted},
    {153, "rights", kPrinted},
    {154, "charclear", kOurs},   // empty the typed-character queue
    {155, "charget", kOurs},     // oldest typed character
    {156, "chr", kOurs},         // character of a code
    {157, "imepos", kOurs},      // place the IME composition window
    {158, "imeoff", kOurs},
    {159, "rgb", kOurs},
    {160, "zero3", kOurs},       // three integers in, always 0 out
    {161, "nop6", kOurs},        // six integers in, nothing done
    {162, "nop3", kOurs},        // three integers in, nothing done
    {163, "fontdialog", kOurs},
    {164, "strstr", kPrinted},
    {165, "arrfind", kOurs},     // index of a value in an array
    {166, "mids", kPrinted},
    {167, "autofontsel", kPrinted},
    {168, "imeon", kOurs},
    {169, "fontname", kOurs},    // the current font face
    // System commands, 256-511.
    {256, "wait", kOurs},
    {258, "clock", kOurs},
    {259, "cpuspeed", kOurs},
    {260, "mouse", kOurs},       // mouse, window and click queries
    {261, "cursor", kOurs},      // cursor visibility and shape
    {262, "key", kOurs},         // keyboard and joystick queries
    {263, "wait16", kOurs},      // wake-up time + 16
    {264, "setmouse", kOurs},    // move the mouse cursor
    {265, "pump", kOurs},        // pump window messages
    {266, "closectl", kOurs},    // window-close handling
    // Graphics commands, 512-767.
    {512, "frame", kPrinted},
    {513, "bmpload", kPrinted},
    {514, "pset", kPrinted},
    {515, "line", kPrinted},
    {516, "full", kPrinted},
    {517, "copy", kPrinted},
    {518, "ccopy", kPrinted},
    {519, "print", kPrinted},
    {522, "killframe", kPrinted},
    {523, "gfxzero", kOurs},     // one integer in, always 0 out
    {524, "framesize", kPrinted},
    {525, "shufull", kPrinted},
    {526, "shucopy", kPrinted},
    {527, "acopy", kPrinted},
    {529, "fulla", kPrinted},
    {530, "blendcopy", kPrinted},
    {532, "point", kPrinted},
    {533, "zcopy", kPrinted},
    {534, "mozcopy", kPrinted},
    {535, "gcopy", kPrinted},
    {536, "acmcopy", kPrinted},
    {537, "modcopy", kPrinted},
    {538, "ncopy", kPrinted},
    {539, "hqcopy", kPrinted},
    {540, "pscopydiv", kPrinted},
    {541, "print2", kPrinted},
    {542, "copyrot", kPrinted},
    {543, "copytrans", kPrinted},
    {544, "copytrape", kPrinted},
    {545, "cnvcopy", kPrinted},
    {546, "hzcopy", kPrinted},
    {547, "clip", kPrinted},
    {548, "getpixels", kOurs},   // read a rectangle into a byte string
    {549, "putpixels", kOurs},   // draw a byte string into a frame
    {550, "bmpload", kPrinted},  // the background load; written `bmploadbg`
    {551, "uvcopy", kPrinted},
    // Sprite commands, 768-1023.
    {768, "screen", kPrinted},
    {769, "spset", kPrinted},
    {770, "spmove", kPrinted},
    {771, "spget", kPrinted},
    {772, "spreset", kPrinted},
    {773, "spnop2", kPrinted},
    {774, "spmove2", kPrinted},
    {775, "spzero", kPrinted},
    {776, "splayer", kPrinted},
    {777, "spwave", kPrinted},
    {778, "screeninfo", kPrinted},
    {779, "spnop1", kPrinted},
    {782, "spatr", kPrinted},
    {783, "sphit", kPrinted},
    // File commands, 1024-1279.
    {1024, "fopen", kPrinted},
    {1025, "fclose", kPrinted},
    {1026, "fread", kPrinted},
    {1027, "fwrite", kPrinted},
    {1028, "fload", kPrinted},
    {1029, "fsave", kPrinted},
    {1030, "ftime", kOurs},      // file or clock time
    {1031, "cdsearch", kOurs},   // search the CD drives again
    {1033, "fnop", kOurs},       // nothing
    {1034, "shellexec", kPrinted},
    {1035, "fstring", kOurs},    // load a data file as a string
    // Sound commands, 1280 and above (negative numbers reach this bank too).
    {1280, "midiplay", kOurs},
    {1281, "midistop", kOurs},
    {1282, "bgm", kOurs},        // background music
    {1283, "sndload", kOurs},    // create a sound channel
    {1284, "sndplay", kOurs},
    {1285, "sndstop", kOurs},
    {1286, "snddel", kOurs},
    {1287, "midiswitch", kOurs},
    {1288, "sndnop", kOurs},     // one integer in, always -1 out
    {1289, "cdplay", kOurs},
    {1290, "cdstop", kOurs},
    {1291, "movieplay", kOurs},
    {1292, "bgmleft", kOurs},    // background music time left
    {1293, "mixvol", kOurs},     // mixer volume
    {1294, "rawplay", kOurs},    // play raw samples
    {1295, "sndleft", kOurs},    // channel time left
    {1296, "moviemode", kOurs},
    {1297, "moviestate", kOurs},
    {1298, "moviestop", kOurs},
    {1299, "movieseek", kOurs},
    {1300, "movievol", kOurs},
};

struct Alias {
  std::int32_t number;
  std::string_view spelling;
};

// Numbers whose printed name already selects a lower number.
constexpr Alias kAliases[] = {
    {550, "bmploadbg"},
};

constexpr OperatorName kOperators[] = {
    {0x80, "=="}, {0x81, "!="}, {0x83, ">="},    {0x84, "<="}, {0x85, "<<"}, {0x86, ">>"},
    {0x87, "&&"}, {0x88, "||"}, {0x89, "+"},     {0x8A, "-"},  {0x8B, "*"},  {0x8C, "/"},
    {0x8D, "%"},  {0x8E, ">"},  {0x8F, "<"},     {0x90, "&"},  {0x91, "|"},  {0x92, "^"},
    {0x95, ";"},  {0x97, "="},  {0x98, "minus"}, {0x99, "+="}, {0x9A, "-="}, {0x9B, "++"},
    {0x9C, "--"}, {0x9D, "\\"},
};

}  // namespace

std::span<const CommandName> command_catalogue() { return kCommands; }

const CommandName* find_command(std::int32_t number) {
  const auto* it = std::lower_bound(std::begin(kCommands), std::end(kCommands), number,
                                    [](const CommandName& c, std::int32_t n) { return c.number < n; });
  return it != std::end(kCommands) && it->number == number ? it : nullptr;
}

std::optional<std::int32_t> command_number(std::string_view name) {
  for (const Alias& a : kAliases) {
    if (a.spelling == name) return a.number;
  }
  for (const CommandName& c : kCommands) {
    if (c.name == name) return c.number;
  }
  return std::nullopt;
}

std::optional<std::string_view> command_spelling(std::int32_t number) {
  for (const Alias& a : kAliases) {
    if (a.number == number) return a.spelling;
  }
  const CommandName* c = find_command(number);
  if (!c) return std::nullopt;
  return c->name;
}

std::span<const OperatorName> operator_catalogue() { return kOperators; }

std::optional<std::uint8_t> operator_opcode(std::string_view symbol) {
  for (const OperatorName& o : kOperators) {
    if (o.symbol == symbol) return o.opcode;
  }
  return std::nullopt;
}

std::optional<std::string_view> operator_symbol(std::uint8_t opcode) {
  for (const OperatorName& o : kOperators) {
    if (o.opcode == opcode) return o.symbol;
  }
  return std::nullopt;
}

}  // namespace kobu::tools::assembly
