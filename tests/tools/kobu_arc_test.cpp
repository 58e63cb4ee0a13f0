/*
 * Runs the archive tool inside the test process and compares its exit status, both output streams
 * and the files it leaves with expected values. An archive is three files sharing a base name: an
 * index (.at2), a name table (.nme) and the member data (.det). Archives are packed from a
 * temporary folder or written by hand, then listed, extracted, verified or damaged. Several tests
 * also load members through the runtime's own resource code, so the tool and the game must agree
 * on the format, the sort order and the spelling of names.
 */
#include "tools/arc/kobu_arc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <sstream>

#include "data/resources.h"
#include "engine/runtime.h"
#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "tests/support/temp_dir.h"

namespace kobu::tools {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using platform::sjis;
using testing::read_file;
using testing::TempDir;

// What one command left behind. The status is 0 for success, 1 when the work failed or was only
// partly done, and 2 when the command line itself was wrong. The streams are kept apart so that a
// test can demand silence on one of them.
struct Result {
  int status;
  std::string out, err;
};

// Calls the tool's entry point with string streams in place of the console. `args` starts with the
// command; no program name comes before it.
Result run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = run_kobu_arc(args, out, err);
  return {status, out.str(), err.str()};
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Files from Debian packages: sounds (alsa-utils), bitmaps (golang-golang-x-image-dev)
// and Shift-JIS text (vim-runtime).
std::vector<std::string> real_files() {
  std::vector<std::string> found;
  const std::string bitmaps = "/usr/share/gocode/src/golang.org/x/image/testdata/";
  // The literals carry the s suffix because the list also holds string sums, and a braced list in
  // a range-for needs one element type.
  for (const std::string& p :
       {"/usr/share/sounds/alsa/Front_Center.wav"s, "/usr/share/sounds/alsa/Noise.wav"s,
        "/usr/share/sounds/alsa/Rear_Right.wav"s, bitmaps + "colormap.bmp", bitmaps + "video-001.bmp",
        bitmaps + "yellow_rose-small.bmp", "/usr/share/vim/vim90/tutor/tutor.ja.sjis"s}) {
    // A machine without these packages gives a shorter or empty list; the caller skips its test
    // when the list is empty.
    if (fs::is_regular_file(p)) found.push_back(p);
  }
  return found;
}

// Many 0xFF bytes, long runs of them and of other bytes, and noise.
std::string ff_and_runs() {
  // The seed is fixed so that a failing run can be repeated.
  std::mt19937 random(5);
  std::string s;
  for (int block = 0; block < 400; ++block) {
    switch (random() % 4) {
      case 0:
        // 0 to 99 bytes of 0xFF. That byte introduces a reference in packed data, so a literal one
        // has to be written twice.
        s.append(random() % 100, '\xFF');
        break;
      case 1:
        s.append(random() % 100, static_cast<char>(random()));
        break;
      case 2:
        // About half of these 30 bytes are 0xFF, so single ones often stand in front of an
        // arbitrary byte.
        for (int i = 0; i < 30; ++i) s += (random() % 2) ? '\xFF' : static_cast<char>(random());
        break;
      default:
        // FF 00 in the unpacked data would read as a reference (three bytes from one byte back) if
        // the packer did not double the FF. The s suffix keeps what follows the zero byte, where a
        // plain literal would end.
        s += "\xFF\xFF\xFE\xFF\x00\xFF"s;
    }
  }
  return s;
}

// A headless runtime whose install folder is `folder`.
struct Game {
  // Members are built in the order declared, and each depends on those above it: the options for
  // `platform` read config.path(), `runtime` takes `platform`, and `resources` takes
  // platform.files() and runtime.diagnostics. Reordering them would use a member before it exists.
  TempDir config;
  platform::HeadlessPlatform platform;
  engine::Runtime runtime{platform};
  data::Resources resources{platform.files(), runtime.diagnostics};

  explicit Game(const std::string& folder)
      : platform([&] {
          platform::PlatformOptions o;
          o.config_dir = config.path();
          return o;
        }()) {
    // The names passed to load() are relative, so the install folder has to be the current
    // directory first. "res\\a.txt" then means member a.txt of the archive `res` in that folder.
    EXPECT_TRUE(platform.files().set_current_directory(platform.files().engine_path(folder).value()));
  }

  // Returns the unpacked bytes of a member. A negative size means the load failed; it becomes a
  // visible text, so the caller's comparison fails and prints it.
  std::string load(std::string_view name) {
    std::unique_ptr<std::uint8_t[]> data;
    const std::int64_t size = resources.load_resource(name, data);
    if (size < 0) return "<not found>";
    return std::string(reinterpret_cast<const char*>(data.get()), static_cast<std::size_t>(size));
  }
};

TEST(KobuArc, RealFilesRoundTripThroughPackListExtractAndTheRuntime) {
  const std::vector<std::string> files = real_files();
  if (files.empty()) GTEST_SKIP() << "no real files: install alsa-utils, golang-golang-x-image-dev and vim-runtime";
  TempDir dir;
  std::vector<std::string> inputs = files;
  // Added after the skip check, so the generated member alone never makes this test count as run
  // on real files.
  inputs.push_back(dir.write("generated/ff_runs.bin", ff_and_runs()));

  std::vector<std::string> args = {"pack", dir / "game/res"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  const Result packed = run(args);
  ASSERT_EQ(packed.status, 0) << packed.err;
  EXPECT_EQ(packed.err, "");

  const Result listed = run({"list", dir / "game/res"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  for (const std::string& input : inputs) {
    const std::string name = fs::path(input).filename().string();
    // The two spaces in front and the newline behind pin the whole name, so a member whose name
    // merely ends the same way does not match.
    const std::size_t at = listed.out.find("  " + name + "\n");
    ASSERT_NE(at, std::string::npos) << name;
    // The newline found before the name ends the previous line, so the row starts one past it.
    const std::size_t line = listed.out.rfind('\n', at) + 1;
    std::istringstream row(listed.out.substr(line, at - line));
    std::uint64_t stored = 0, unpacked = 0;
    // The row up to the name holds the stored size, the unpacked size and the ratio; the first two
    // are enough here.
    row >> stored >> unpacked;
    EXPECT_EQ(unpacked, fs::file_size(input)) << name;
    EXPECT_GT(stored, 0u) << name;
  }

  const Result extracted = run({"extract", dir / "game/res.at2", "-C", dir / "out"});
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  Game game(dir / "game");
  for (const std::string& input : inputs) {
    const std::string name = fs::path(input).filename().string();
    const std::string original = read_file(input);
    EXPECT_EQ(read_file(dir / ("out/" + name)), original) << name;
    // Compared with the input file and not with the extracted one, so a mistake shared by the
    // tool's packing and extracting would still show up here.
    EXPECT_EQ(game.load("res\\" + name), original) << name;
  }
  const Result verified = run({"verify", dir / "game/res"});
  EXPECT_EQ(verified.status, 0) << verified.err;
  EXPECT_EQ(verified.out, "ok: " + std::to_string(inputs.size()) + " members\n");
}

// Pins the bytes on disk. An index entry is five little-endian 32-bit numbers: name offset, data
// offset, stored size, a zero and unpacked size. For b.txt they are 6, 1, 3, 0, 4: its name
// follows the six bytes of "A.txt" with its zero, and its data follows the single byte of A.txt.
// Four zero bytes close the index.
TEST(KobuArc, PackWritesSortedEntriesNamesAndPackedData) {
  TempDir dir;
  dir.write("in/b.txt", "AAAA");
  dir.write("in/A.txt", "x");
  ASSERT_EQ(run({"pack", dir / "res", dir / "in"}).status, 0);
  // A.txt sorts before b.txt once letters are folded (in plain byte order too here).
  EXPECT_EQ(read_file(dir / "res.at2"),
            "\0\0\0\0"
            "\0\0\0\0"
            "\1\0\0\0"
            "\0\0\0\0"
            "\1\0\0\0"
            "\6\0\0\0"
            "\1\0\0\0"
            "\3\0\0\0"
            "\0\0\0\0"
            "\4\0\0\0"
            "\0\0\0\0"s);
  // Of the five zeros at the end, the first terminates "b.txt" and the other four are the trailer
  // of the name table.
  EXPECT_EQ(read_file(dir / "res.nme"), "A.txt\0b.txt\0\0\0\0\0"s);
  // "AAAA" becomes the literal 41 and the reference FF 00, which copies three bytes from one byte
  // back: 1 + 3 = 4 bytes out of 3 stored.
  EXPECT_EQ(read_file(dir / "res.det"), "x\x41\xFF\x00"s);

  const Result listed = run({"list", dir / "res"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out,
            "    stored   unpacked   ratio  name\n"
            "         1          1  100.0%  A.txt\n"
            "         3          4   75.0%  b.txt\n"
            "2 members, 4 bytes stored, 5 bytes unpacked (80.0%)\n");
}

// The order matters to the game: a member out of folded order may not be found, which is what
// verify reports for such an archive.
TEST(KobuArc, FoldingDecidesTheOrderAndDoubleByteNamesConvert) {
  TempDir dir;
  dir.write("in/_x", "underscore");
  dir.write("in/B", "letter");
  dir.write("in/タイトル.txt", "title");
  ASSERT_EQ(run({"pack", dir / "game/res", dir / "in"}).status, 0);
  // '_' (0x5F) sorts before 'b' (0x62), though after 'B' (0x42) in plain byte order.
  EXPECT_EQ(read_file(dir / "game/res.nme"), "_x\0B\0"s + sjis("タイトル.txt") + "\0\0\0\0\0"s);
  Game game(dir / "game");
  // Each lookup differs from the packed name in letter case, the last one in the extension behind
  // a double-byte name.
  EXPECT_EQ(game.load("res\\b"), "letter");
  EXPECT_EQ(game.load("res\\_X"), "underscore");
  EXPECT_EQ(game.load(sjis("res\\タイトル.TXT")), "title");
}

TEST(KobuArc, ArchiveNamedWithOrWithoutExtensionInAnyLetterCase) {
  TempDir dir;
  dir.write("in/a.txt", "aaaaaaaa");
  // The extension is taken off to get the base name. Appending to the name as given would have
  // produced res.det.at2.
  ASSERT_EQ(run({"pack", dir / "res.det", dir / "in"}).status, 0);
  ASSERT_TRUE(fs::exists(dir / "res.at2"));
  ASSERT_FALSE(fs::exists(dir / "res.det.at2"));
  const Result plain = run({"list", dir / "res"});
  ASSERT_EQ(plain.status, 0);
  // Two of the three files now differ in letter case from each other and from res.det, so on a
  // case-sensitive file system each has to be searched for separately.
  fs::rename(dir / "res.at2", dir / "RES.AT2");
  fs::rename(dir / "res.nme", dir / "Res.Nme");
  for (const std::string named : {"res", "res.at2", "res.NME", "RES.det"}) {
    const Result r = run({"list", dir / named});
    EXPECT_EQ(r.status, 0) << named << r.err;
    EXPECT_EQ(r.out, plain.out) << named;
  }
  Game game(dir.path());
  EXPECT_EQ(game.load("res\\A.TXT"), "aaaaaaaa");
}

TEST(KobuArc, PackRefusesNamesTheRuntimeCouldNotTellApartOrSpell) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::string archive;
    int status;
    std::string message;
  };
  // In CP932 ア is 83 41 and ヂ is 83 61. Folding also touches trail bytes, so 41 ('A') becomes 61
  // ('a') and the two names are the same. The length counts archive name, separator and member
  // name: 9 + 1 + 250 = 260 bytes, one more than the 259 that still fit at the end of this test.
  const Case kCases[] = {
      {"letter case", {"one/A.txt", "two/a.txt"}, "res", 1, "members \"A.txt\" and \"a.txt\" would be the same member"},
      {"folded trail byte", {"one/ア.txt", "two/ヂ.txt"}, "res", 1, "would be the same member"},
      {"no CP932 spelling", {"one/😀.txt"}, "res", 1, "the file name \"😀.txt\" has no Shift-JIS (CP932) spelling"},
      {"no CP932 spelling of the archive", {"one/a.txt"}, "😀", 1, "the archive name \"😀\" has no Shift-JIS"},
      {"too long for the runtime", {"one/" + std::string(250, 'n')}, std::string(9, 'r'), 1, "is too long"},
  };
  for (const Case& c : kCases) {
    TempDir dir;
    std::vector<std::string> args = {"pack", dir / c.archive};
    // A member is named after the file alone. The folders one/ and two/ keep the clashing files
    // apart on disk but not in the archive.
    for (const std::string& f : c.files) args.push_back(dir.write(f, "x"));
    const Result r = run(args);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_TRUE(contains(r.err, c.message)) << c.what << ": " << r.err;
    // A refused pack must not leave an index that looks like an archive.
    EXPECT_FALSE(fs::exists(dir / (c.archive + ".at2"))) << c.what;
  }
  TempDir dir;
  // 4 + 1 + 254 = 259 bytes: fits.
  EXPECT_EQ(run({"pack", dir / "rrrr", dir.write("one/" + std::string(254, 'n'), "x")}).status, 0);
}

TEST(KobuArc, CommandLineErrors) {
  TempDir dir;
  // `short` has an index too small for its own trailer. `nodata` has a well-formed index without
  // entries, so its absent data file is the one thing left to complain about.
  dir.write("short.at2", "abc");
  dir.write("short.nme", "\0\0\0\0"s);
  dir.write("short.det", "");
  dir.write("nodata.at2", "\0\0\0\0"s);
  dir.write("nodata.nme", "\0\0\0\0"s);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const Case kCases[] = {
      {{}, 2, "kobu-arc: no command given\n\nUsage: kobu-arc"},
      {{"unpack", "x"}, 2, "unknown command \"unpack\""},
      {{"pack", dir / "res"}, 2, "pack needs an archive and at least one file or folder"},
      {{"list"}, 2, "list needs exactly one archive"},
      {{"extract", dir / "res", "-C"}, 2, "-C needs a folder"},
      {{"verify"}, 2, "verify needs exactly one archive"},
      {{"pack", dir / "res", dir / "missing.txt"}, 1, "no such file or folder: " + dir / "missing.txt"},
      {{"list", dir / "missing"}, 1, "no archive file " + dir / "missing.at2"},
      {{"list", dir / "short"}, 1, "index of 3 bytes is shorter than its 4-byte trailer"},
      {{"verify", dir / "nodata"}, 1, "no archive file " + dir / "nodata.det"},
  };
  for (const Case& c : kCases) {
    const Result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.message;
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    EXPECT_EQ(r.out, "") << c.message;
  }
  const Result help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix.
  // Requested help goes to the normal output, while the usage text after a mistake goes to the
  // error stream.
  EXPECT_EQ(help.out.rfind("Usage: kobu-arc COMMAND", 0), 0u);
  EXPECT_EQ(help.err, "");
}

TEST(KobuArc, FoldersAddTheirOwnFilesButNotSubfoldersOrTheArchiveItself) {
  TempDir dir;
  dir.write("in/a.txt", "a");
  dir.write("in/sub/b.txt", "b");
  // The archive is written into the folder being packed. It does not exist yet on this first run,
  // so the subfolder is all that is reported.
  const Result first = run({"pack", dir / "in/res", dir / "in"});
  ASSERT_EQ(first.status, 0);
  EXPECT_EQ(first.err, "kobu-arc: skipping the folder " + dir / "in/sub" + " (folders are not packed recursively)\n");
  // Packing again finds the archive's own files in the folder and leaves them out.
  const Result second = run({"pack", dir / "in/res", dir / "in"});
  ASSERT_EQ(second.status, 0);
  EXPECT_TRUE(contains(second.err, "skipping " + dir / "in/res.at2" + " (a file of the archive being written)"));
  // The counts stay at one member and one byte. Without the skip, the second archive would contain
  // the first.
  EXPECT_EQ(second.out, "packed 1 members, 1 bytes into 1 bytes (100.0%)\n");
}

TEST(KobuArc, ExtractChosenMembersInAnyLetterCase) {
  TempDir dir;
  dir.write("in/a.txt", "a");
  dir.write("in/b.txt", "bbbbbbbb");
  ASSERT_EQ(run({"pack", dir / "res", dir / "in"}).status, 0);
  // One name in another letter case and one that does not exist. The unknown name turns the status
  // to 1 but does not keep b.txt from being extracted, and the output shows the stored spelling.
  const Result r = run({"extract", dir / "res", "B.TXT", "zzz", "-C", dir / "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "b.txt\n");
  EXPECT_EQ(r.err, "kobu-arc: no member \"zzz\" in " + dir / "res" + "\n");
  EXPECT_EQ(read_file(dir / "out/b.txt"), "bbbbbbbb");
  EXPECT_FALSE(fs::exists(dir / "out/a.txt"));
}

// Writes an archive as it lies on disk, entries as given.
void write_raw_archive(const TempDir& dir, const std::string& base, const std::vector<std::string>& names,
                       const std::string& data_per_member) {
  auto u32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  std::string index, table, data;
  for (const std::string& n : names) {
    // Both offsets are the sizes of the table and the data before this member is appended, so the
    // entry has to be built first. The stored and unpacked sizes are equal because the data is all
    // literals; `data_per_member` must therefore contain no 0xFF. Names are neither sorted nor
    // checked, which lets a test use names that no file could have.
    index += u32(static_cast<std::uint32_t>(table.size())) + u32(static_cast<std::uint32_t>(data.size())) +
             u32(static_cast<std::uint32_t>(data_per_member.size())) + u32(0) +
             u32(static_cast<std::uint32_t>(data_per_member.size()));
    table += n + '\0';
    data += data_per_member;
  }
  dir.write(base + ".at2", index + "\0\0\0\0"s);
  dir.write(base + ".nme", table + "\0\0\0\0"s);
  dir.write(base + ".det", data);
}

TEST(KobuArc, ExtractNeverWritesOutsideItsFolder) {
  TempDir dir;
  // The names climb out of the folder, name the parent itself, contain either kind of slash, or
  // are a Shift-JIS lead byte without its trail byte. "ok" stands among them to show that a
  // refused member does not stop the others.
  write_raw_archive(dir, "evil", {"../escaped", "..", "sub/x", "a\\b", "ok", "\x81"}, "data");
  const Result r = run({"extract", dir / "evil", "-C", dir / "out/inner"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "ok\n");
  // A backslash is shown escaped, like every character that is not itself in a listing.
  for (const std::string bad : {"../escaped", "..", "sub/x", "a\\\\b"}) {
    EXPECT_TRUE(contains(r.err, "member \"" + bad + "\" not extracted: its name cannot be a file name here")) << bad;
  }
  // "../escaped" taken from out/inner would land here.
  EXPECT_FALSE(fs::exists(dir / "out/escaped"));
  EXPECT_FALSE(fs::exists(dir / "out/inner/sub"));
  EXPECT_EQ(read_file(dir / "out/inner/ok"), "data");
  // A single entry in the folder also covers the name 0x81, whose message is not checked above.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out/inner"), fs::directory_iterator()), 1);
}

// A game folder unpacked from a tarball can carry a link where a member is extracted; the
// member replaces the link and the file it names stays as it was.
TEST(KobuArc, ExtractReplacesALinkInsteadOfWritingThroughIt) {
  TempDir dir;
  dir.write("in/a.txt", "member bytes");
  ASSERT_EQ(run({"pack", dir / "res", dir / "in"}).status, 0);
  const std::string victim = dir.write("victim.txt", "not a member");
  // Makes the folder `out`, which has to exist before a link can be placed in it.
  dir.write("out/.keep", "");
  fs::create_symlink(victim, dir / "out/a.txt");
  const Result r = run({"extract", dir / "res", "-C", dir / "out"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a.txt\n");
  EXPECT_EQ(read_file(victim), "not a member");
  EXPECT_FALSE(fs::is_symlink(dir / "out/a.txt"));
  EXPECT_EQ(read_file(dir / "out/a.txt"), "member bytes");
  // The two entries are .keep and a.txt, so extraction leaves no helper file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 2);
}

// Control bytes of a member name would reach the terminal as escape sequences: they are
// shown escaped, and no file is made with such a name.
TEST(KobuArc, ControlBytesInMemberNamesAreShownEscapedAndNeverBecomeFiles) {
  TempDir dir;
  // The first name would set a terminal's title and the last would switch its text to red; the
  // others hold a delete byte and a tab.
  write_raw_archive(dir, "odd", {"\x1b]0;title\x07", "a\\b\x7f", "ok", "tab\there", "\x1b[31mred"}, "data");
  const Result listed = run({"list", dir / "odd"});
  // Such names do not make listing fail; they are an error for extract alone.
  EXPECT_EQ(listed.status, 0) << listed.err;
  for (const std::string shown : {"  \\x1B]0;title\\x07\n", "  a\\\\b\\x7F\n", "  ok\n", "  tab\\there\n",
                                  "  \\x1B[31mred\n"})
    EXPECT_TRUE(contains(listed.out, shown)) << shown;
  const Result extracted = run({"extract", dir / "odd", "-C", dir / "out"});
  EXPECT_EQ(extracted.status, 1);
  EXPECT_EQ(extracted.out, "ok\n");
  EXPECT_TRUE(contains(extracted.err, "member \"tab\\there\" not extracted: its name holds control characters"))
      << extracted.err;
  EXPECT_TRUE(contains(extracted.err, "member \"\\x1B[31mred\" not extracted: its name holds control characters"))
      << extracted.err;
  for (const Result* r : {&listed, &extracted}) {
    for (const char c : r->out + r->err) {
      // A plain char may be signed, and bytes from 0x80 up would then be negative and fail the
      // comparison with 0x20.
      const auto b = static_cast<unsigned char>(c);
      EXPECT_TRUE(b == '\n' || (b >= 0x20 && b != 0x7f)) << "a raw control byte " << int{b};
    }
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 1);
  EXPECT_EQ(read_file(dir / "out/ok"), "data");
}

// Each case damages a freshly packed archive in one place. Verify has to name the member
// concerned, give the reason and still count both members.
TEST(KobuArc, VerifyNamesBrokenMembers) {
  using Edit = std::function<void(std::string & index, std::string & names, std::string & data)>;
  struct Case {
    const char* what;
    // Positions in the index follow from its 20-byte entries: i[16] to i[19] are the unpacked size
    // of a.txt, lowest byte first, and i[20] is the lowest byte of the name offset of b.txt.
    // Setting i[19] to 7F turns the size 5 into 0x7F000005, which is 2130706437.
    Edit edit;
    // With size 4, the literal fills byte 0 and the copy of four starts at byte 1 and would end at
    // 5, hence "1 of 4". With size 6, the data runs out after 5. A reference takes two bytes and
    // yields at most six, so no member can unpack to more than three times its stored size.
    std::string message;
  };
  // Two members as packed: a.txt (5 bytes "AAAAA" -> 41 FF 01) and b.txt.
  const Case kCases[] = {
      {"data cut short", [](std::string&, std::string&, std::string& d) { d.resize(d.size() - 1); },
       "bad member \"b.txt\": stored data (offset 3, 3 bytes) lies outside the data file (5 bytes)"},
      {"unpacked size too large", [](std::string& i, std::string&, std::string&) { i[16] = 6; },
       "bad member \"a.txt\": packed data unpacks to less than the stated size (at unpacked byte 5 of 6)"},
      {"unpacked size too small", [](std::string& i, std::string&, std::string&) { i[16] = 4; },
       "bad member \"a.txt\": packed data unpacks to more than the stated size (at unpacked byte 1 of 4)"},
      {"lone 0xFF",
       [](std::string&, std::string&, std::string& d) {
         // The data of a.txt becomes 41 41 FF: two literals, then an FF with no control byte left
         // in the member.
         d[1] = 'A';
         d[2] = '\xFF';
       },
       "bad member \"a.txt\": packed data ends after a lone 0xFF (at unpacked byte 2 of 5)"},
      {"out of order", [](std::string&, std::string& n, std::string&) { n[0] = 'c'; },
       "bad member \"b.txt\": out of order after \"c.txt\": the game may not find it"},
      {"name outside", [](std::string& i, std::string&, std::string&) { i[20] = 100; },
       "bad member \"entry 1\": name offset 100 lies outside the name table (12 bytes)"},
      {"huge unpacked size", [](std::string& i, std::string&, std::string&) { i[19] = '\x7F'; },
       "bad member \"a.txt\": unpacked size 2130706437 is more than three times the stored size 3"},
  };
  for (const Case& c : kCases) {
    TempDir dir;
    dir.write("in/a.txt", "AAAAA");
    dir.write("in/b.txt", "BBBBB");
    ASSERT_EQ(run({"pack", dir / "res", dir / "in"}).status, 0);
    // The edits address fixed byte positions, so the layout is confirmed before any of them is
    // applied.
    ASSERT_EQ(read_file(dir / "res.det"),
              "A\xFF\x01"
              "B\xFF\x01"s);
    std::string index = read_file(dir / "res.at2"), names = read_file(dir / "res.nme"),
                data = read_file(dir / "res.det");
    c.edit(index, names, data);
    dir.write("res.at2", index);
    dir.write("res.nme", names);
    dir.write("res.det", data);
    const Result r = run({"verify", dir / "res"});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    // The whole error text is compared, so the intact member must not be reported along with the
    // damaged one.
    EXPECT_EQ(r.err, "kobu-arc: " + c.message + "\nkobu-arc: 1 of 2 members are bad\n") << c.what;
  }
}

}  // namespace
}  // namespace kobu::tools
