/*
 * Holds the fixed vocabulary of script commands and operators and translates between the numbers
 * and the spellings. The tables are constant arrays: one describes the commands with their
 * arguments and results, and smaller ones explain the argument words, name the number ranges, give
 * extra spellings and pair operator symbols with opcodes. Lookups by command number use a binary
 * search that relies on the row order, while lookups by name or symbol walk a table from the
 * front. A short alias table is consulted before the command table in both directions, so that a
 * command whose name is shared still has a spelling of its own. There is no state that changes, so
 * the functions may be called in whatever order suits the caller.
 */
#include "tools/asm/command_catalogue.h"

#include <algorithm>
#include <array>

namespace kobu::tools::assembly {
namespace {

// The two flags fill the third field of each kCommands row, so that a row shows a word instead of
// a bare false or true. The lookups below ignore the flag: a name is found in the same way
// whichever of the two its row carries.
constexpr bool kPrinted = false;  // the program's own name for the command
// The flag speaks of the name in the row and not of an alias. Row 550 is therefore kPrinted,
// because bmpload is the printed name, although the spelling bmploadbg comes from kAliases.
constexpr bool kOurs = true;      // the program prints no name: the name is ours

// Explains the words that open each parameter in the argument strings of kCommands. In "label
// target, value condition" the types are label and value, and target and condition are merely
// names for the reader. Square brackets, as in "[int height]", mark a parameter that is taken in
// some cases and not in others, and trailing dots mark a repeated one. The compiler does not
// compare these strings with this table, so a new type word used in a command row needs its own
// row here as well.
constexpr ArgumentType kArgumentTypes[] = {
    {"int", "an integer; a real is truncated toward zero, a string read by its decimal prefix"},
    {"real", "a 32-bit real; an integer or a string (read as a number) is converted"},
    {"value", "a value of any type, as it is; the command looks at its type itself"},
    {"string", "a value that must be a string"},
    {"label", "a value that must be a label (`push NAME`)"},
    {"slot",
     "a variable or one element of an array: `push $v`, after the element's indexes (first index pushed last); an "
     "alias is followed"},
    {"variable", "a whole variable: `push $v`, no index"},
    {"varref", "a variable reference (`push $v`) taken off the stack as it is"},
};

// Ordered by number; `grep -n 533` finds zcopy.
constexpr CommandName kCommands[] = {
    // Core statements, 0-127.
    {1, "goto", kPrinted, "label target", "", "continue at the label"},
    {2, "ifgoto", kPrinted, "label target, value condition", "",
     "continue at the label when the condition is the integer 0"},
    {3, "nifgoto", kPrinted, "label target, value condition", "",
     "continue at the label when the condition is an integer other than 0"},
    {17, "return", kPrinted, "", "", "return from the subroutine; values left on the stack travel back to the caller"},
    {18, "end", kOurs, "", "", "end the task"},
    {19, "exec", kOurs, "string script", "",
     "replace the task's program by the object file obj\\SCRIPT.o, started from its beginning with no local variables"},
    {20, "spawn", kOurs, "string script, value arguments...", "int: the new task's slot, or -1",
     "start a new task running obj\\SCRIPT.o after this one, with the arguments as its parameters; the value pushed "
     "before SCRIPT (the result's target) stays"},
    {21, "taskid", kOurs, "", "int", "the task's own slot"},
    {22, "lineno", kOurs, "int line", "int, only when line < 0",
     "set the line number shown in error captions; a negative line pushes the current one"},
    {23, "scriptname", kOurs, "value name", "string or -1, only when name is not a string",
     "set the script name shown in error captions; a value that is not a string queries it"},
    {24, "title", kOurs, "value text", "",
     "set the window title to the string's first 256 bytes; other types are ignored"},
    {25, "bindval", kOurs, "value argument, slot target", "", "bind a subroutine argument by value into the target"},
    {26, "droplevel", kOurs, "", "", "drop the innermost subroutine level and the values above its frame"},
    {27, "retaddr", kOurs, "", "label, or int 0 outside a subroutine", "the current return address"},
    {28, "argcount", kOurs, "", "int", "the number of arguments passed to the subroutine and not yet bound"},
    {29, "typeof", kOurs, "value v", "int",
     "the type code of the value (0 void, 1 integer, 2 real, 3 string, 4 variable, 6 label, ...)"},
    {30, "bindref", kOurs, "slot source, slot target", "",
     "bind a subroutine argument by reference: the target becomes an alias of the source"},
    {31, "unbind", kOurs, "slot target", "",
     "end an alias: the target holds the void value and no longer shares the source"},
    {32, "int", kOurs, "int n", "int", "integer conversion"},
    {33, "dim", kOurs, "variable array, [int height], int size", "",
     "dimension an array: size n >= 0 gives n elements (0 a scalar); size -w with height h gives w x h"},
    {34, "global", kPrinted, "varref v", "", "declare a global variable (a local one of the same id keeps hiding it)"},
    {35, "dimsize", kOurs, "variable array, int selector", "int",
     "selector 0: length (or width), 1: height, other: -1"},
    {36, "secondname", kOurs, "value name", "string or -1, only when name is not a string",
     "set or query the task's second name"},
    {37, "poolctl", kOurs, "int selector", "int, only for -1 and -2",
     "-1: the value pool's size; -2: entries used so far; n >= 0: re-create the pool with n entries"},
    // Built-in functions, 128-255.
    {128, "abs", kPrinted, "value x", "int or real", "absolute value of an integer or a real"},
    {129, "sgn", kPrinted, "value x", "int or real", "sign of an integer (1, 0, -1) or a real (1.0, 0.0, -1.0)"},
    {130, "ceil", kOurs, "real x", "int", "smallest integer not below x"},
    {131, "floor", kOurs, "real x", "int", "largest integer not above x"},
    {132, "round", kOurs, "real x", "int", "floor(x + 0.5): halves round upward"},
    {133, "sqrt", kOurs, "real x", "real", "square root"},
    {134, "sin", kOurs, "real x", "real", "sine (radians)"},
    {135, "cos", kOurs, "real x", "real", "cosine (radians)"},
    {136, "tan", kOurs, "real x", "real", "tangent (radians)"},
    {137, "asin", kOurs, "real x", "real", "arc sine"},
    {138, "acos", kOurs, "real x", "real", "arc cosine"},
    {139, "atan", kOurs, "real x", "real", "arc tangent"},
    {140, "atan2", kOurs, "real y, real x", "real", "arc tangent of y / x in the right quadrant"},
    {141, "exp", kOurs, "real x", "real", "e to the power x"},
    {142, "log", kOurs, "real x", "real", "natural logarithm"},
    {143, "pimul", kOurs, "real x", "real", "x times pi (pi rounded to a 32-bit real)"},
    {144, "srand", kOurs, "int seed", "", "seed the random generator"},
    {145, "frnd", kOurs, "real x", "real", "a random real from 0 up to (not including) x"},
    {146, "rnd", kPrinted, "value n", "int", "a random integer 0 to n - 1 (n must be an integer); 0 when n <= 0"},
    {147, "asc", kPrinted, "string s, int i", "int", "byte i of the string, 0-255"},
    {148, "mid", kPrinted, "slot s, int position, int byte", "",
     "write one byte into the string held by a variable, in place"},
    {149, "within", kOurs, "int x1, int y1, int x2, int y2, int dx, int dy", "int",
     "1 when |x1 - x2| < dx and |y1 - y2| < dy, else 0"},
    {150, "pow", kOurs, "real base, real exponent", "real", "base to the power exponent"},
    {151, "strlen", kPrinted, "string s", "int", "the text's length in bytes"},
    {152, "lefts", kPrinted, "string s, value p", "string, or int 0",
     "left part: the first p bytes (all but the last -p), or the text before the string p (0 when p does not occur)"},
    {153, "rights", kPrinted, "string s, value p", "string, or int 0",
     "right part: the last p bytes (all but the first -p), or the text after the string p (0 when p does not occur)"},
    {154, "charclear", kOurs, "", "", "empty the queue of typed characters"},
    {155, "charget", kOurs, "", "int", "take the oldest typed character from the queue; 0 when it is empty"},
    {156, "chr", kOurs, "int code", "string",
     "the character of a code: two bytes when the high byte is not 0, else one (0 gives the empty string)"},
    {157, "imepos", kOurs, "int x, int y", "", "place the input method's composition window at a client point"},
    {158, "imeoff", kOurs, "", "", "turn the input method off and close its status window"},
    {159, "rgb", kOurs, "int r, int g, int b", "int", "r x 65536 + g x 256 + b, each clamped to 0-255"},
    {160, "zero3", kOurs, "int a, int b, int c", "int: 0", "nothing"},
    {161, "nop6", kOurs, "int a, int b, int c, int d, int e, int f", "", "nothing"},
    {162, "nop3", kOurs, "int a, int b, int c", "", "nothing"},
    {163, "fontdialog", kOurs, "", "", "show the font selection dialog; the face chosen becomes the font"},
    {164, "strstr", kPrinted, "string s, string pattern", "int",
     "byte offset of the first match (never inside a double-byte character), or -1"},
    {165, "arrfind", kOurs, "variable array, value v, int start", "int",
     "index of the first element from start equal to v, -1 when none, -2 when not a one-dimensional array"},
    {166, "mids", kPrinted, "string s, int start, int count", "string",
     "count bytes from offset start (cut at the end; empty for a negative count)"},
    {167, "autofontsel", kPrinted, "string s", "int",
     "choose the first installed Shift-JIS face whose name contains s; 1 when one was found, else 0"},
    {168, "imeon", kOurs, "", "", "turn the input method on"},
    {169, "fontname", kOurs, "", "string", "the current font face"},
    // System commands, 256-511.
    {256, "wait", kOurs, "int ms", "",
     "advance the task's wake-up time by ms (lost time dropped); a negative ms catches up on lost time"},
    {258, "clock", kOurs, "", "int", "the millisecond clock"},
    {259, "cpuspeed", kOurs, "", "int", "the processor speed in kHz measured at start-up"},
    {260, "mouse", kOurs, "int code", "int",
     "-1 window active; 0, 1 cursor x, y; 2-4 left, right, middle button down; 256-259 the left button's click: "
     "256 its kind, 257 x, 258 y, 259 consumes it; 260-263 the right button's, 264-267 the middle's, likewise "
     "(below); other: -1"},
    {261, "cursor", kOurs, "int n", "", "0 hides the cursor; n > 0 shows it with shape n - 1; n < 0 shows it"},
    {262, "key", kOurs, "int code", "int",
     "0-127 logical keys; 128-255 joystick; 256-511 the key state of virtual key code - 256; other: -1"},
    {263, "wait16", kOurs, "", "int: 30", "advance the task's wake-up time by 16"},
    {264, "setmouse", kOurs, "int x, int y", "", "move the cursor to a client point (only while the window is active)"},
    {265, "pump", kOurs, "", "", "handle the window messages waiting"},
    {266, "closectl", kOurs, "int n", "int",
     "0: 1 once after the close button was pressed (then 0); 1: the close button asks again; 2: it only notes the "
     "request"},
    // Graphics commands, 512-767.
    {512, "frame", kPrinted, "int width, int height, int bits, int mode", "int: the frame",
     "create a frame (bits 8 or 32; 0 the screen's depth)"},
    {513, "bmpload", kPrinted, "int frame, int x, int y, string name, int alpha_a, int alpha_b, int mode",
     "int: the new frame, only when frame < 0 (-1 when the file is missing)",
     "load the picture NAME.bmp into a frame at (x, y), or into a new frame of its size when frame < 0; the alpha "
     "values and the mode below"},
    {514, "pset", kPrinted, "int frame, int x, int y, int colour", "", "draw one pixel"},
    {515, "line", kPrinted, "int frame, int x1, int y1, int x2, int y2, int colour", "", "draw a line"},
    {516, "full", kPrinted, "int frame, int x, int y, int w, int h, int colour", "", "fill a rectangle"},
    {517, "copy", kPrinted, "int source, int sx, int sy, int dest, int dx, int dy, int w, int h", "",
     "copy a rectangle"},
    {518, "ccopy", kPrinted, "int source, int sx, int sy, int dest, int dx, int dy, int w, int h", "",
     "copy a rectangle, skipping the colour key"},
    {519, "print", kPrinted, "int frame, int x, int y, int size_w, int size_h, int colour, int mode, value text", "",
     "draw text into a frame (-1: a message box, -2: the window title); mode picks the outline"},
    {522, "killframe", kPrinted, "int frame", "", "destroy a frame"},
    {523, "gfxzero", kOurs, "int ignored", "int: 0", "nothing"},
    {524, "framesize", kPrinted, "int frame, int what", "int",
     "0 width, 1 height, 2 bits, 3 texture mode; frame -2: table statistics"},
    {525, "shufull", kPrinted, "int frame, int x, int y, int w, int h, int colour, int lo, int hi", "",
     "dissolve fill"},
    {526, "shucopy", kPrinted, "int source, int sx, int sy, int dest, int dx, int dy, int w, int h, int lo, int hi", "",
     "dissolve copy"},
    {527, "acopy", kPrinted,
     "int source1, int x1, int y1, int source2, int x2, int y2, int dest, int dx, int dy, int w, int h, int ratio", "",
     "mix two sources into the destination"},
    {529, "fulla", kPrinted, "int frame, int x, int y, int w, int h, int colour", "",
     "blended fill with the colour's alpha"},
    {530, "blendcopy", kPrinted, "int source, int sx, int sy, int dest, int dx, int dy, int w, int h, int ratio", "",
     "blend a source into the destination"},
    {532, "point", kPrinted, "int frame, int x, int y", "int", "the stored pixel value, or -1 outside the frame"},
    {533, "zcopy", kPrinted, "int source, int sx, int sy, int sw, int sh, int dest, int dx, int dy, int dw, int dh", "",
     "scaled copy"},
    {534, "mozcopy", kPrinted, "int source, int sx, int sy, int dest, int dx, int dy, int w, int h, int size, int mode",
     "", "mosaic copy"},
    {535, "gcopy", kPrinted, "int source, int sx, int sy, int dest, int dx, int dy, int w, int h, int colour", "",
     "tinted copy, skipping the colour key"},
    {536, "acmcopy", kPrinted,
     "int source1, int x1, int y1, int source2, int x2, int y2, int mask, int mx, int my, int dest, int dx, int dy, "
     "int w, int h, int base, int offset, int gain",
     "", "mix two sources through an 8-bit mask"},
    {537, "modcopy", kPrinted,
     "int source, int sx, int sy, int map, int mx, int my, int dest, int dx, int dy, int w, int h, int strength", "",
     "copy displaced by a map frame"},
    {538, "ncopy", kPrinted, "int source, int sx, int sy, int dest, int dx, int dy, int w, int h", "", "negative copy"},
    {539, "hqcopy", kPrinted, "int source, real sx, real sy, int dest, int dx, int dy, int w, int h, real gamma", "",
     "copy from a fractional source position"},
    {540, "pscopydiv", kPrinted,
     "int source, int sx, int sy, int layer, int lx, int ly, int dest, int dx, int dy, int w, int h, int ratio", "",
     "colour-dodge mix"},
    {541, "print2", kPrinted,
     "int frame, int x, int y, int size_w, int size_h, int colour, int colour2, int background, int renderer, value "
     "text",
     "", "draw text with every parameter (-1: a warning, -2: the window title)"},
    {542, "copyrot", kPrinted,
     "int source, real sx, real sy, real sw, real sh, int dest, int dx, int dy, int w, int h, real angle", "",
     "rotated copy (angle in radians)"},
    {543, "copytrans", kPrinted,
     "int source, real tx1, real ty1, real tx2, real ty2, real tx3, real ty3, int dest, real x1, real y1, real x2, "
     "real y2, real x3, real y3",
     "", "map a source triangle onto a destination triangle"},
    {544, "copytrape", kPrinted,
     "int source, int sl, int st, int sr, int sb, int dest, real x1, real y1, real x2, real y2, real x3, real y3, real "
     "x4, real y4",
     "", "map a source rectangle onto a quadrilateral"},
    {545, "cnvcopy", kPrinted, "int source, int sx, int sy, int dest, int dx, int dy, int w, int h, variable table", "",
     "convert indexes to colours through a table of 256 elements"},
    {546, "hzcopy", kPrinted, "int source, int sx, int sy, int sw, int sh, int dest, int dx, int dy, int dw, int dh",
     "", "smooth scaled copy"},
    {547, "clip", kPrinted, "[variable box], int frame, int what", "int, except for what 4",
     "bounding box of the non-zero pixels: 0-3 one side; 4 all four into the box (taken only then)"},
    {548, "getpixels", kOurs, "int frame, int x, int y, int sw, int sh, int w, int h", "string",
     "read a rectangle of pixels into a byte string"},
    {549, "putpixels", kOurs, "string data, int sw, int sh, int frame, int x, int y, int w, int h", "",
     "draw a byte string of pixels into a frame"},
    {550, "bmpload", kPrinted, "int frame, int x, int y, string name, int alpha_a, int alpha_b, int mode",
     "int: the new frame, only when frame < 0 (-1 when the file is missing)",
     "as 513, loading on a background thread; written `bmploadbg`"},
    {551, "uvcopy", kPrinted,
     "int texture, int ignored1, int ignored2, int map, int mx, int my, int dest, int dx, int dy, int w, int h", "",
     "look a texture up through a coordinate map"},
    // Sprite commands, 768-1023.
    {768, "screen", kPrinted, "int width, int height, int depth, int sprites", "int",
     "create the screen with a table of sprites, or change its size; the display in use (0 GDI, 1 DirectDraw, 2 "
     "Direct3D) or -1, -2"},
    {769, "spset", kPrinted, "int sprite, int frame, int sx, int sy, int sw, int sh", "",
     "show a frame's rectangle (sw, sh 0: the frame's size; frame < 0: only sx, sy)"},
    {770, "spmove", kPrinted, "int sprite, int flags, int x, int y, int w, int h, int priority, real angle", "",
     "place, size, attributes (wrap, alpha, layer, blend mode: the flags below), priority (negative: hidden) and "
     "rotation"},
    {771, "spget", kPrinted, "", "int: the sprite", "allocate a sprite"},
    {772, "spreset", kPrinted, "int sprite", "", "free a sprite"},
    {773, "spnop2", kPrinted, "int a, int b", "", "nothing"},
    {774, "spmove2", kPrinted, "int sprite, int x, int y", "", "move a sprite only"},
    {775, "spzero", kPrinted, "int ignored", "int: 0", "nothing"},
    {776, "splayer", kPrinted, "int layer, int x, int y, int alpha", "", "offset and alpha of a layer (0-15)"},
    {777, "spwave", kPrinted,
     "int amplitude, int first_row, int end_row, real amp_freq, real phase_freq, real row_freq", "",
     "the horizontal wave effect (amplitude 0: off)"},
    {778, "screeninfo", kPrinted, "int selector", "int",
     "-2..-10 screen, desktop and window sizes and depth; 0 to a window, 1 maximise; then 1 when full screen, else 0"},
    {779, "spnop1", kPrinted, "int ignored", "", "nothing"},
    {782, "spatr", kPrinted, "int sprite, int mask, int base, int offset, int gain", "",
     "blend the sprite through an 8-bit mask frame (-1: none)"},
    {783, "sphit", kPrinted, "int sprite, int x, int y", "int",
     "the sprite's priority when the point hits an opaque pixel, else -1; sprite < 0: the front sprite hit"},
    // File commands, 1024-1279.
    {1024, "fopen", kPrinted, "string name, int mode", "int: the handle or -1; modes -3 to -1: a path or a test",
     "open a file: 0-3 in the data folder, 4-7 in the save folder (odd: write, 2, 3, 6, 7 scrambled); -1, -2 test; -3 "
     "the save folder"},
    {1025, "fclose", kPrinted, "int handle", "", "close a file; a file opened for writing reaches the disk now"},
    {1026, "fread", kPrinted, "int handle, slot target, int count", "",
     "read up to count bytes into the variable as a string"},
    {1027, "fwrite", kPrinted, "int handle, slot source, int count", "",
     "write count bytes of the string the variable holds"},
    {1028, "fload", kPrinted, "int handle, variable v", "", "read one variable record into the variable"},
    {1029, "fsave", kPrinted, "int handle, variable v", "", "write the variable as one variable record"},
    {1030, "ftime", kOurs, "int handle, int field", "int",
     "the local time (handle 0) or a file's last write: 0 year, 1 month, 2 day, 3 weekday, 4 hour, 5 minute, 6 second, "
     "7 ms"},
    {1031, "cdsearch", kOurs, "", "int", "search the drives for the game disc again; 1 when found"},
    {1033, "fnop", kOurs, "", "", "nothing"},
    {1034, "shellexec", kPrinted, "string file, string parameters", "",
     "ask the desktop to open a document or program: an address (https:, mailto:...) as it is, any other name as "
     "a file of the data folder (or from the root), exactly that file, with the parameters as its arguments; a file "
     "that is not there starts nothing"},
    {1035, "fstring", kOurs, "string name", "string, or int 0",
     "a data file's bytes (loose, on the disc or in an archive) as a string; 0 when missing or empty"},
    // Sound commands, 1280 and above (negative numbers reach this bank too).
    {1280, "midiplay", kOurs, "string name, int loop", "",
     "play NAME.mid (from the game folder or the disc); loop 1 repeats"},
    {1281, "midistop", kOurs, "", "", "stop the MIDI music"},
    {1282, "bgm", kOurs, "value file, int priority, int volume, int pan, int mode", "",
     "background music from a WAVE or Ogg Vorbis file (void: stop it); mode 0 once, 2 volume and pan only, other loop"},
    {1283, "sndload", kOurs, "string file, int gain", "int: the channel, or void when all 32 are in use",
     "load a sound into a new channel; gain multiplies an Ogg Vorbis sound's samples (below)"},
    {1284, "sndplay", kOurs, "int channel, int priority, int volume, int pan, int mode", "",
     "play a channel (volume in 1/100 dB, pan -10000 to 10000); mode 0 once, 2 volume and pan only, other loop"},
    {1285, "sndstop", kOurs, "int channel", "", "stop a channel"},
    {1286, "snddel", kOurs, "int channel", "", "free a channel"},
    {1287, "midiswitch", kOurs, "int n", "int: the switch",
     "0 turns MIDI music off, 1 on again (replaying the last request)"},
    {1288, "sndnop", kOurs, "int ignored", "int: -1", "nothing"},
    {1289, "cdplay", kOurs, "int track, int loop", "", "play a track of the game disc; loop repeats it"},
    {1290, "cdstop", kOurs, "", "", "stop the disc"},
    {1291, "movieplay", kOurs, "string file, int x, int y, int width, int height, int volume", "",
     "play a movie over the game screen"},
    {1292, "bgmleft", kOurs, "", "int", "milliseconds of background music left, 0 without any"},
    {1293, "mixvol", kOurs, "int line, int value", "int",
     "mixer line 0 master, 1 wave, 2 synthesizer, 3 CD: -1 mutes, >= 0 sets; the volume, -1 muted or -2"},
    {1294, "rawplay", kOurs, "int priority, int volume, int pan, int loop, variable samples", "",
     "play an array's elements as 16-bit mono samples at 22050 Hz"},
    {1295, "sndleft", kOurs, "int channel", "int", "milliseconds of the channel left (-1 before it is known)"},
    {1296, "moviemode", kOurs, "", "int", "the movie mode setting"},
    {1297, "moviestate", kOurs, "", "int", "1 while the movie runs, else -1"},
    {1298, "moviestop", kOurs, "", "", "stop the movie and close its window"},
    {1299, "movieseek", kOurs, "int start, int stop", "",
     "set the movie's position and end in 100 ns units (-1 keeps one)"},
    {1300, "movievol", kOurs, "int volume", "", "the movie's volume in 1/100 dB"},
};

// Both bounds are inclusive, and each row starts one above the end of the row before, so a number
// from 0 up lies in exactly one range: 255 is still a built-in function and 256 is already a
// system command. The last bound is the largest 32-bit signed integer, which leaves the sound
// range open upward. A range says nothing about whether a number is catalogued: 257 lies among the
// system commands, yet find_command returns null for it. Keep the ranges in step with the section
// headings inside kCommands.
constexpr CommandBankRange kBankRanges[] = {
    {0, 127, "Core statements"},          {128, 255, "Built-in functions"}, {256, 511, "System commands"},
    {512, 767, "Graphics commands"},      {768, 1023, "Sprite commands"},   {1024, 1279, "File commands"},
    {1280, 2147483647, "Sound commands"},
};

// An extra spelling for one command number. It is needed where two rows of kCommands share a name,
// because a search by name stops at the first of them and could never reach the second.
struct Alias {
  // The number should also have a row in kCommands. command_number and command_spelling answer
  // from the alias alone, without checking that find_command knows the number too.
  std::int32_t number;
  // This must differ from the names in kCommands. Aliases are tried first, so a spelling equal to
  // a command's name would take that name away from its own number.
  std::string_view spelling;
};

// Numbers whose printed name already selects a lower number.
constexpr Alias kAliases[] = {
    {550, "bmploadbg"},
};

// Each opcode and each symbol occurs once, so both directions of lookup have a single answer and a
// symbol found for an opcode leads back to the same opcode. This is why 0x98 is spelled as the
// word minus: the sign "-" already belongs to 0x8A, and a second row with that sign would never be
// reached by symbol. Some codes between the first and last rows have no entry, 0x82 and 0x96 among
// them, so the table cannot be indexed by opcode minus 0x80. The last symbol is a single
// backslash, doubled here by the C++ escape.
constexpr OperatorName kOperators[] = {
    {0x80, "=="}, {0x81, "!="}, {0x83, ">="}, {0x84, "<="}, {0x85, "<<"}, {0x86, ">>"}, {0x87, "&&"},
    {0x88, "||"}, {0x89, "+"},  {0x8A, "-"},  {0x8B, "*"},  {0x8C, "/"},  {0x8D, "%"},  {0x8E, ">"},
    {0x8F, "<"},  {0x90, "&"},  {0x91, "|"},  {0x92, "^"},  {0x95, ";"},  {0x97, "="},  {0x98, "minus"},
    {0x99, "+="}, {0x9A, "-="}, {0x9B, "++"}, {0x9C, "--"}, {0x9D, "\\"},
};

}  // namespace

// The span views the static table itself, so nothing is copied and it stays valid for the whole
// run of the program. Its length follows the array, and a new row needs no count changed
// elsewhere. The rows come in ascending number order and carry the names as tabled: row 550 reads
// bmpload here, so a caller that wants a spelling which leads back to the number should ask
// command_spelling instead.
std::span<const CommandName> command_catalogue() { return kCommands; }

// Gives the glossary in table order, as a view of static data. The order carries no meaning for
// the lookups in this code, so rows may be rearranged to suit a reader.
std::span<const ArgumentType> argument_types() { return kArgumentTypes; }

// Gives the ranges in ascending order. To place a number, test it against both inclusive bounds of
// a row; a negative number falls in none of them.
std::span<const CommandBankRange> command_bank_ranges() { return kBankRanges; }

// Finds the full row of a command by its number, or returns null when the number has no row. The
// pointer leads into the static table, so the caller must not free it and may keep it as long as
// it likes. The name in the row is the tabled one, without aliases: for 550 it is bmpload, where
// command_spelling gives bmploadbg.
const CommandName* find_command(std::int32_t number) {
  // Binary search for the first row whose number is not below the one sought. It is correct only
  // while kCommands is in ascending order, which the compiler does not check: a row inserted out
  // of place can make itself or its neighbours impossible to find by number, although
  // command_number would still find them by name. The comparison takes a row on the left and a
  // plain number on the right, which is the one order in which lower_bound calls it.
  const auto* it = std::lower_bound(std::begin(kCommands), std::end(kCommands), number,
                                    [](const CommandName& c, std::int32_t n) { return c.number < n; });
  // The search gives a place even when the number is missing, so the row must still be compared.
  // For 533 it stops on zcopy, which matches. For 531 it stops on the next higher row, 532, and
  // the result is null. For 1301 it runs past the last row, 1300, and the end test has to come
  // first because there is no row there to read.
  return it != std::end(kCommands) && it->number == number ? it : nullptr;
}

// Turns a written name into its command number, or into no value when the name is unknown. The
// whole name must match, including the case of its letters, so ZCOPY is not found while zcopy
// gives 533. A number written as text is not understood here either, since no row is named that
// way.
std::optional<std::int32_t> command_number(std::string_view name) {
  // The aliases come first, so an alias has priority over a command name. With the present rows
  // the two sets of names do not overlap.
  for (const Alias& a : kAliases) {
    if (a.spelling == name) return a.number;
  }
  // A linear walk, because the table is sorted by number and not by name. The ascending order also
  // settles shared names: the lowest number wins, so bmpload gives 513 and never 550.
  for (const CommandName& c : kCommands) {
    if (c.name == name) return c.number;
  }
  // An unknown name is an ordinary outcome and not an error at this level; the caller decides what
  // to do about it.
  return std::nullopt;
}

// Gives the spelling to write for a command number so that command_number reads the same number
// back. This round trip is the rule to keep when rows are added: a new command whose name is
// already taken by a lower number needs an entry in kAliases. The returned view refers to static
// text and does not expire.
std::optional<std::string_view> command_spelling(std::int32_t number) {
  // The aliases must be asked before the table here. For 550 the table row says bmpload, and text
  // written with that name would be read back as 513, a different command; the alias gives
  // bmploadbg, which leads back to 550.
  for (const Alias& a : kAliases) {
    if (a.number == number) return a.spelling;
  }
  // Numbers without an alias take the name in their row, so 513 gives bmpload and 533 gives zcopy.
  const CommandName* c = find_command(number);
  // A number without a row has no spelling. The test must stay ahead of the next step, which reads
  // through the pointer.
  if (!c) return std::nullopt;
  return c->name;
}

// Gives the operators in ascending opcode order, as a view of the static table with the same
// lifetime as the program.
std::span<const OperatorName> operator_catalogue() { return kOperators; }

// Turns an operator symbol into its opcode, or into no value when no row has that symbol. The
// comparison covers the whole text and not a prefix, so the caller must already have cut out the
// complete symbol: "<" gives 0x8F, "<<" gives 0x85, and "<<=" gives nothing.
std::optional<std::uint8_t> operator_opcode(std::string_view symbol) {
  // Row order does not affect the result, since the symbols are all different. In particular the
  // longer symbols need not stand before the shorter ones that begin them.
  for (const OperatorName& o : kOperators) {
    if (o.symbol == symbol) return o.opcode;
  }
  return std::nullopt;
}

// The reverse of operator_opcode: 0x99 gives "+=", and that symbol gives 0x99 again. The view
// refers to static text.
std::optional<std::string_view> operator_symbol(std::uint8_t opcode) {
  // A walk is used instead of indexing because the opcodes have gaps; it also means that this
  // lookup, unlike find_command, does not depend on the rows being sorted.
  for (const OperatorName& o : kOperators) {
    if (o.opcode == opcode) return o.symbol;
  }
  // Reached for the gaps as well as for values outside the table, so 0x82 and 0x7F both give no
  // value. Callers have to test the result before using it, even for a byte between 0x80 and 0x9D.
  return std::nullopt;
}

}  // namespace kobu::tools::assembly
