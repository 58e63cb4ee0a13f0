/*
 * Holds the long explanations that the command reference prints below its bank tables, as constant
 * Markdown text compiled into the tool. The reference walks the whole table once for each bank and
 * picks the notes whose number lies in that bank's range, so the order here is the order on the
 * page. A note is tied to its command by number alone; the name in its heading is looked up in the
 * catalogue when the reference is written, and a renamed command needs no change to its heading
 * here, though names inside the texts do.
 */
#include "tools/asm/command_notes.h"

namespace kobu::tools::assembly {
namespace {

// Each number must have a command in the catalogue: the reference dereferences its spelling
// without a test. A number outside every bank is silently left out, and two notes with one number
// would both be printed. The heading follows the number and name on one line, as in "### 513
// `bmpload`: the arguments", so it must hold no line break. Texts are copied unescaped, and a '|'
// needs no backslash in them. The C++ literal halves backslashes: four here are two on the page.
// Within a text, blank lines separate paragraphs and lists, and indentation keeps nested items
// under their parent.
constexpr CommandNote kNotes[] = {
    {260, "reading a click",
     "Each mouse button keeps its presses in a click ring: codes 256-259 read the left button's,\n"
     "260-263 the right button's and 264-267 the middle button's. In each group of four:\n"
     "\n"
     "- the first (256) is the kind of the ring's current record: 0 when there is no click, 1 a\n"
     "  press of the left button, 2 of the right, 3 of the middle;\n"
     "- the second (257) and the third (258) are the x and y of that press, in the window's\n"
     "  client coordinates, as codes 0 and 1 give the cursor's;\n"
     "- the fourth (259) consumes the click: the record's kind becomes 0 and the ring moves on\n"
     "  to its next record, whose kind is pushed (0 until the next press).\n"
     "\n"
     "A press is written into the current record, so a click the script has not consumed is\n"
     "replaced by a later one: the script sees the latest press. The demo's `next_frame` reads\n"
     "a click of the left button each frame:\n"
     "\n"
     "```\n"
     "    push no_click\n"
     "    push 256                    # the kind of the current record\n"
     "    call mouse\n"
     "    ifgoto                      # 0: no click\n"
     "    push $cx\n"
     "    push 257                    # where it was\n"
     "    call mouse\n"
     "    op =\n"
     "    op ;\n"
     "    push $cy\n"
     "    push 258\n"
     "    call mouse\n"
     "    op =\n"
     "    op ;\n"
     "    push $ignored\n"
     "    push 259                    # consume it\n"
     "    call mouse\n"
     "    op =\n"
     "    op ;\n"
     "no_click:\n"
     "```\n"},
    {513, "the arguments",
     "- **frame**: the frame to load into; a negative number makes a new frame of the picture's\n"
     "  size in the first free slot and pushes its number (-1, and no frame, when the file is\n"
     "  missing). Only then is a result pushed.\n"
     "- **x, y**: where the picture's top-left corner goes in the frame; what falls outside is\n"
     "  left out.\n"
     "- **name**: the picture without \".bmp\": `bmp\\title` (`\"bmp\\\\title\"` in assembly text) is\n"
     "  `bmp\\title.bmp`, a loose file or the member `title.bmp` of the archive `bmp`.\n"
     "- **alpha_a, alpha_b**: how a picture with alpha (a 32-bit bitmap, an FD or FE picture with\n"
     "  an alpha plane) is stored. Equal values store its pixels as they are, alpha bytes\n"
     "  included; 0, 0 moreover marks the frame's alpha as meaningful (the frame's alpha flag,\n"
     "  which sprites and copies of the frame go by), and any other pair leaves it unmarked.\n"
     "  Different values blend the picture over what the frame holds, by the picture's alpha;\n"
     "  for FD and FE pictures 255, 255 blends too. A picture without alpha is stored as it is\n"
     "  (a bitmap's pure blue, 0x0000FF, skipped) whatever the values. The demo loads its opaque\n"
     "  backgrounds with 255, 255 and its pictures with alpha with 0, 0.\n"
     "- **mode**: for a new frame only. 2 makes the frame at the picture's own depth (an 8-bit\n"
     "  bitmap gives an 8-bit frame, as the demo's wipe mask); any other value makes it at the\n"
     "  screen's depth, and 3 leaves it unfilled before the picture goes in. Loading into an\n"
     "  existing frame ignores it.\n"},
    {770, "the flags and the other arguments",
     "- **flags**, bit by bit:\n"
     "  - bit 0 (0x1): wrap horizontally: the left edge is taken modulo the screen's width and the\n"
     "    sprite is drawn once more one screen width to the left; bit 1 (0x2) likewise\n"
     "    vertically (with both, four copies);\n"
     "  - bit 3 (0x8): bits 8-15 hold the sprite's alpha; without it the sprite's alpha is 255;\n"
     "  - bits 4-7: the layer, 0-15, whose offset and alpha (`splayer`) apply to the sprite\n"
     "    besides those of layer 0; layers 1-15 stay invisible until `splayer` gives them an\n"
     "    alpha;\n"
     "  - bits 8-15: the alpha, 0-255, with bit 3;\n"
     "  - bits 16-19: the blend mode: 0 normal, 1 additive, 7 hard light (a frame with alpha),\n"
     "    8 colour dodge; any other mode draws nothing. Modes 1, 7 and 8 draw the sprite\n"
     "    unscaled, with the alpha as their strength.\n"
     "\n"
     "  Other bits have no effect. So 0x10000 draws additively at full strength (the demo's\n"
     "  orbs), and 0x18008 (0x10000, the alpha 128 in bits 8-15, bit 3) at half strength.\n"
     "- **x, y**: the screen position of the top-left corner, before the layers' offsets.\n"
     "- **w, h**: the size on the screen; 0 or less takes the size of the source rectangle\n"
     "  (`spset`), another size scales the sprite.\n"
     "- **priority**: the drawing order, higher in front (of equal ones, the one given it last);\n"
     "  a negative priority takes the sprite off the screen.\n"
     "- **angle**: the rotation in radians about the centre of the rectangle, a real (`push\n"
     "  0.0` for none).\n"},
    {1283, "the arguments",
     "- **file**: the sound: a WAVE file (PCM), or an Ogg Vorbis file when the name holds \".ogg\"\n"
     "  (lower case); loose, on the disc or in an archive (`se\\decide.ogg`).\n"
     "- **gain**: for Ogg Vorbis sounds, a whole factor on the decoded samples: 1 plays them as\n"
     "  they are, 2 doubles them and so on, limited to the 16-bit range (so loud sounds clip);\n"
     "  0 is silence and a negative factor also inverts them. WAVE sounds ignore it. How loud a\n"
     "  channel plays is `sndplay`'s volume.\n"
     "\n"
     "The result is the channel, 0-31; with all 32 in use the box \"これ以上作成できません\"\n"
     "(caption \"サウンドバッファの作成\") is shown and the result is void.\n"},
};

}  // namespace

// The span takes its length from the array, so a new note needs only its entry in the table, at
// the place its number gives it. Nothing sorts or checks the entries: one put in the wrong place
// still appears under its own bank, but out of order among that bank's notes. The array and the
// literals it views live as long as the program, so callers may keep the span and the views in it
// without copying.
std::span<const CommandNote> command_notes() { return kNotes; }

}  // namespace kobu::tools::assembly
