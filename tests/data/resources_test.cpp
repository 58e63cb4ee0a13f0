/*
 * Checks how named data is found and loaded from loose files and from archives, each looked for in
 * the install folder before the media root, and what is logged when a load is refused. An archive
 * is three files with one stem: an index of 20-byte entries (.at2), a table of NUL-ended names
 * (.nme) and the packed members (.det); the first two end in a four-byte trailer. Tests write such
 * files into a temporary folder that serves as the install folder, load by name and compare size
 * and bytes, where -1 means not found. The closing tests cover threads, peeking, memory charges
 * and opening loose files directly.
 */
#include "data/resources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "tests/support/base_services.h"
#include "tests/support/temp_dir.h"

namespace kobu::data {
namespace {

using platform::sjis;
using namespace std::string_literals;
using testing::TempDir;

// Lowest byte first, whatever the byte order of the machine: 100 gives 64 00 00 00 in hex.
std::string u32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// Ends the .at2 and .nme files and belongs to neither the entries nor the names: an offset that
// points at it counts as outside the table.
const std::string kTrailer(4, '\0');

std::string index_entry(std::uint32_t name_offset, std::uint32_t data_offset, std::uint32_t stored,
                        std::uint32_t unpacked) {
  // Five fields of four bytes, 20 in all. Members load with this filler in the fourth field, so a
  // load must not depend on a sensible value there.
  return u32(name_offset) + u32(data_offset) + u32(stored) + u32(0xDEADBEEF) + u32(unpacked);
}

struct Member {
  std::string name;    // CP932
  std::string stored;  // packed bytes
  std::uint32_t unpacked;
};

// Writes <path>.at2/.nme/.det holding the members in the order given, sorted or not.
void write_archive(const TempDir& dir, const std::string& path, const std::vector<Member>& members) {
  std::string index, names, data;
  for (const Member& m : members) {
    // Both offsets are taken before the member is appended, so they point to where its name and
    // bytes will start. After a first member "a" with 3 stored bytes, the second entry gets name
    // offset 2, counting the NUL, and data offset 3.
    index += index_entry(static_cast<std::uint32_t>(names.size()), static_cast<std::uint32_t>(data.size()),
                         static_cast<std::uint32_t>(m.stored.size()), m.unpacked);
    names += m.name + '\0';
    data += m.stored;
  }
  dir.write(path + ".at2", index + kTrailer);
  dir.write(path + ".nme", names + kTrailer);
  dir.write(path + ".det", data);
}

// Literal bytes only: text without 0xFF packs as itself.
Member literal(const std::string& name, const std::string& text) {
  return {name, text, static_cast<std::uint32_t>(text.size())};
}

struct Loaded {
  std::int64_t size;
  std::string bytes;
  bool operator==(const Loaded&) const = default;
};

// Lets gtest show the size and the text in a failure message instead of the raw bytes of the
// object.
std::ostream& operator<<(std::ostream& os, const Loaded& l) { return os << l.size << " \"" << l.bytes << "\""; }

// An empty resource has size 0 instead, so the two cases stay apart.
const Loaded kNotFound{-1, ""};

// Resources on a headless platform whose install folder (the current directory) and data
// folder are "<dir>/game", with a save folder so the log is written.
struct Fixture {
  // Must stay above platform, whose initializer already builds the config path from it.
  TempDir dir;
  platform::HeadlessPlatform platform;
  testing::BaseServices services{platform};
  Resources resources{platform.files(), services.diagnostics};

  Fixture()
      : platform([&] {
          platform::PlatformOptions o;
          o.config_dir = dir / "config";
          return o;
        }()) {
    platform.dialogs().set_transcript(nullptr);
    // Written only to bring the save folder into being.
    dir.write("game/save/.keep", "");
    services.settings.data_folder = engine(dir / "game");
    EXPECT_TRUE(platform.files().set_current_directory(services.settings.data_folder));
  }

  std::string engine(const std::string& disk) { return platform.files().engine_path(disk).value(); }
  std::string log() const { return testing::read_file(dir / "game/save/kobu_error.log"); }

  // Also checks the rule for the buffer: null after any negative size, but not null after a
  // success, even for a resource of 0 bytes.
  Loaded load(std::string_view name) {
    std::unique_ptr<std::uint8_t[]> data;
    const std::int64_t size = resources.load_resource(name, data);
    if (size < 0) {
      EXPECT_EQ(data, nullptr) << name;
      return {size, ""};
    }
    EXPECT_NE(data, nullptr) << name;
    return {size, std::string(reinterpret_cast<const char*>(data.get()), static_cast<std::size_t>(size))};
  }
};

// One log entry as the headless clock stamps it, with text-mode line ends.
std::string log_entry(const std::string& caption, const std::string& text) {
  // Entries follow one another with nothing between them, so tests can compare the whole log with
  // joined entries. Caption and text must already be in CP932, hence the sjis calls around the
  // Japanese literals.
  return "2000/01/01 12:00:00\r\n" + caption + "\r\n" + text + "\r\n\r\n";
}

TEST(LoadResource, LooseFileShadowsTheMember) {
  Fixture f;
  write_archive(f.dir, "game/bgm", {literal("a.ogg", "ARCHIVE")});
  f.dir.write("game/bgm/a.ogg", "LOOSE");
  // The two contents differ in length too, 5 bytes against 7, so a size taken from the member
  // would show.
  EXPECT_EQ(f.load("bgm\\a.ogg"), (Loaded{5, "LOOSE"}));
}

TEST(LoadResource, MembersUnpackToTheirBytes) {
  Fixture f;
  // a.bin is the letter A and a reference of distance 1 and length 3, hence 4 bytes; b.bin is an
  // escaped 0xFF, hence 1. The s suffix keeps the zero byte that would end a plain literal.
  write_archive(f.dir, "game/bgm",
                {{"a.bin", "\x41\xFF\x00"s, 4}, {"b.bin", "\xFF\xFF"s, 1}, {"c.bin", "", 0}, literal("d.txt", "text")});
  struct Case {
    const char* name;
    Loaded loaded;
  };
  const Case kCases[] =
      {
          {"bgm\\a.bin", {4, "AAAA"}}, {"bgm\\b.bin", {1, "\xFF"}},
          {"bgm\\c.bin", {0, ""}},  // an empty member: size 0, which callers take as a failure
          {"bgm\\d.txt", {4, "text"}}, {"bgm\\e.txt", kNotFound},
          {"bgm\\", kNotFound},        {"other\\a.bin", kNotFound},
      };
  for (const Case& c : kCases) EXPECT_EQ(f.load(c.name), c.loaded) << c.name;
  // A missing member or archive is an ordinary answer and logs nothing, unlike a damaged archive.
  EXPECT_EQ(f.log(), "");
}

TEST(LoadResource, NameWithoutBackslashIsNeverAMember) {
  Fixture f;
  // The archive and its member share the requested name, so only the missing backslash can keep
  // the member from being found.
  write_archive(f.dir, "game/bgm", {literal("bgm", "member")});
  EXPECT_EQ(f.load("bgm"), kNotFound);
  EXPECT_FALSE(f.resources.resource_exists("bgm"));
  // A loose file needs no backslash.
  f.dir.write("game/readme", "loose");
  EXPECT_EQ(f.load("readme"), (Loaded{5, "loose"}));
}

TEST(LoadResource, NamesMatchInAnyLetterCase) {
  Fixture f;
  // The requests differ in case from the names on the disk and in the table, so both the file
  // lookup and the comparison of member names have to ignore case.
  write_archive(f.dir, "game/BGM", {literal("title.ogg", "title")});
  f.dir.write("game/Se/CLICK.wav", "click");
  struct Case {
    const char* name;
    Loaded loaded;
  };
  const Case kCases[] = {
      {"BGM\\Title.OGG", {5, "title"}},
      {"bgm\\TITLE.ogg", {5, "title"}},
      {"se\\click.WAV", {5, "click"}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(f.load(c.name), c.loaded) << c.name;
    EXPECT_TRUE(f.resources.resource_exists(c.name)) << c.name;
  }
}

TEST(LoadResource, ArchiveIsNamedUpToTheFirstBackslashThatIsNotATrailByte) {
  Fixture f;
  // 表 is 0x95 0x5C: its second byte is not a separator.
  write_archive(f.dir, "game/表", {literal("a\\b", "first split"), literal(sjis("ソ.txt"), "so")});
  // Only the first separator splits the name; the member keeps its own backslash and is looked up
  // as a\b.
  EXPECT_EQ(f.load(sjis("表\\a\\b")), (Loaded{11, "first split"}));
  // ソ is 0x83 0x5C, so here the trail byte that looks like a backslash lies in the member's name.
  EXPECT_EQ(f.load(sjis("表\\ソ.txt")), (Loaded{2, "so"}));
}

TEST(LoadResource, OneEntryIndex) {
  Fixture f;
  write_archive(f.dir, "game/one", {literal("m", "middle")});
  EXPECT_EQ(f.load("one\\m"), (Loaded{6, "middle"}));
  // "a" sorts before the only entry and "z" after it, so the search leaves the index on either
  // side.
  EXPECT_EQ(f.load("one\\a"), kNotFound);
  EXPECT_EQ(f.load("one\\z"), kNotFound);
}

// With an index out of order the binary search's exact steps show: load misses members
// the search walks past, the existence test does not.
TEST(LoadResource, BinarySearchStepsOnAnUnsortedIndex) {
  struct Case {
    std::vector<std::string> order;
    std::string member;
    bool loads;
  };
  // The middle is (lo + hi) / 2, rounded down. Looking for e in a, b, d, c, e meets d at entry 2,
  // c at entry 3 and then e at entry 4. Looking for a in d, c, b, a meets c at entry 1, then d at
  // entry 0, and never gets to entry 3.
  const Case kCases[] = {
      {{"c", "a", "b"}, "a", true},   // the middle entry first
      {{"c", "a", "b"}, "b", true},   // a < b: to the right
      {{"c", "a", "b"}, "c", false},  // a < c: to the right, past c
      {{"b", "a"}, "b", true},        // the middle of two is entry 0
      {{"b", "a"}, "a", false},       // b > a: hi = -1, entry 0 again, then not found
      {{"d", "c", "b", "a"}, "a", false},
      {{"a", "b", "d", "c", "e"}, "c", false},  // d > c: left half a, b
      {{"a", "b", "d", "c", "e"}, "e", true},
  };
  for (const Case& c : kCases) {
    Fixture f;
    std::vector<Member> members;
    for (const std::string& name : c.order) members.push_back(literal(name, "<" + name + ">"));
    write_archive(f.dir, "game/arc", members);
    const std::string name = "arc\\" + c.member;
    EXPECT_EQ(f.load(name), (c.loads ? Loaded{3, "<" + c.member + ">"} : kNotFound)) << name;
    // True even for the members that load misses, so a yes from the existence test does not
    // promise a load when the index is out of order.
    EXPECT_TRUE(f.resources.resource_exists(name)) << name;
  }
}

TEST(LoadResource, SortedIndexFindsEveryMember) {
  Fixture f;
  std::vector<Member> members;
  for (char c = 'a'; c <= 'z'; ++c) members.push_back(literal(std::string(1, c) + ".o", std::string(3, c)));
  write_archive(f.dir, "game/obj", members);
  for (char c = 'a'; c <= 'z'; ++c) {
    EXPECT_EQ(f.load("obj\\" + std::string(1, static_cast<char>(c - 'a' + 'A')) + ".O"),
              (Loaded{3, std::string(3, c)}));
  }
  // These sort before the first entry and after the last, so the search runs off both ends of the
  // 26 entries.
  EXPECT_EQ(f.load("obj\\0.o"), kNotFound);
  EXPECT_EQ(f.load("obj\\zz.o"), kNotFound);
}

TEST(LoadResource, ArchiveUnderTheMediaRootTakesAllThreeFilesFromThere) {
  Fixture f;
  write_archive(f.dir, "disc/bgm", {literal("a.ogg", "from the disc")});
  // Without an index beside them these are never read.
  f.dir.write("game/bgm.nme", "broken");
  f.dir.write("game/bgm.det", "broken");
  EXPECT_EQ(f.load("bgm\\a.ogg"), kNotFound);
  f.resources.set_media_root(f.engine(f.dir / "disc") + "\\");
  // If each of the three files were looked up on its own, the broken name table in the install
  // folder would be paired with the index from the disc.
  EXPECT_EQ(f.load("bgm\\a.ogg"), (Loaded{13, "from the disc"}));
  EXPECT_TRUE(f.resources.resource_exists("bgm\\a.ogg"));
  // The install folder's archive comes first.
  write_archive(f.dir, "game/bgm", {literal("a.ogg", "installed")});
  EXPECT_EQ(f.load("bgm\\a.ogg"), (Loaded{9, "installed"}));
}

TEST(LoadResource, LooseFilesInTheInstallFolderThenUnderTheMediaRoot) {
  Fixture f;
  f.dir.write("disc/bgm/a.ogg", "disc a");
  f.dir.write("disc/bgm/b.ogg", "disc b");
  f.dir.write("game/bgm/a.ogg", "game a");
  // The root is put in front of the name as it is: no separator of its own.
  f.dir.write("pre_bgm/c.ogg", "prefixed");
  struct Case {
    std::string root, name;
    Loaded loaded;
  };
  const std::string disc = f.engine(f.dir / "disc") + "\\";
  const std::string prefix = f.engine(f.dir / "pre_");
  // The last root has lost its underscore, so root and name join to prebgm\c.ogg, which does not
  // exist; with it they give pre_bgm\c.ogg.
  const Case kCases[] = {
      {disc, "bgm\\a.ogg", {6, "game a"}},
      {disc, "bgm\\b.ogg", {6, "disc b"}},
      {"", "bgm\\b.ogg", kNotFound},
      {prefix, "bgm\\c.ogg", {8, "prefixed"}},
      {prefix.substr(0, prefix.size() - 1), "bgm\\c.ogg", kNotFound},
  };
  for (const Case& c : kCases) {
    f.resources.set_media_root(c.root);
    EXPECT_EQ(f.load(c.name), c.loaded) << c.root << " + " << c.name;
    EXPECT_EQ(f.resources.resource_exists(c.name), c.loaded.size >= 0) << c.root << " + " << c.name;
    // With loose files only, loading, testing and opening must all give the same answer.
    EXPECT_EQ(static_cast<bool>(f.resources.open_data_file(c.name)), c.loaded.size >= 0) << c.root << " + " << c.name;
  }
}

TEST(LoadResource, EmptyLooseFileLoadsWithSizeZero) {
  Fixture f;
  f.dir.write("game/obj/empty.o", "");
  write_archive(f.dir, "game/obj", {literal("empty.o", "member")});
  // Size 0 counts as found, so the empty file still hides the member and the search does not go on
  // to the archive.
  EXPECT_EQ(f.load("obj\\empty.o"), (Loaded{0, ""}));
}

TEST(LoadResource, FoldersAreNotFiles) {
  Fixture f;
  // Writing a file inside makes a.ogg a folder. On Linux fopen can open a folder for reading, so a
  // stream that opens does not prove that there is a file.
  f.dir.write("game/bgm/a.ogg/inside", "x");
  write_archive(f.dir, "game/bgm", {literal("a.ogg", "member")});
  EXPECT_FALSE(f.resources.open_data_file("bgm\\a.ogg"));
  EXPECT_EQ(f.load("bgm\\a.ogg"), (Loaded{6, "member"}));
}

TEST(LoadResource, NamesAndPathsMustFitTheBuffer) {
  Fixture f;
  const std::string folder(200, 'd');
  f.dir.write("game/" + folder + "/" + std::string(58, 'f'), "fits");
  f.dir.write("game/" + folder + "/" + std::string(59, 'f'), "too long");
  f.dir.write("game/nul", "nul");
  struct Case {
    std::string name;
    Loaded loaded;
  };
  // 200 + 1 + 58 is 259 bytes, the longest name accepted; one more f makes 260 and the file is not
  // found although it exists. The last name is 5 bytes with a NUL inside: cut at the NUL it would
  // wrongly load the file nul.
  const Case kCases[] = {
      {folder + "\\" + std::string(58, 'f'), {4, "fits"}},  // 259 bytes
      {folder + "\\" + std::string(59, 'f'), kNotFound},    // 260 bytes
      {"nul\0x"s, kNotFound},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(f.load(c.name), c.loaded) << c.name.size();
    EXPECT_EQ(f.resources.resource_exists(c.name), c.loaded.size >= 0) << c.name.size();
  }
  // The media root counts too: root + name must fit as well.
  f.resources.set_media_root(f.engine(f.dir / "game") + "\\");
  // With the current directory one level up, nul is no longer found by its bare name; only root
  // and name together lead to it.
  f.platform.files().set_current_directory(f.engine(f.dir.path()));
  EXPECT_EQ(f.load("nul"), (Loaded{3, "nul"}));
  // This root is by itself longer than kMaxPathBytes, so the load must fail rather than use a
  // shortened path.
  f.resources.set_media_root(f.engine(f.dir / "game") + "\\" + std::string(kMaxPathBytes, '.'));
  EXPECT_EQ(f.load("nul"), kNotFound);
}

TEST(LoadResource, IndexOfAnySizeCountsWholeEntriesOnly) {
  // The number of entries is the size without the trailer divided by 20, rounded down, so 0 to 19
  // stray bytes behind the one entry leave the count at 1.
  for (std::size_t stray = 0; stray < 20; ++stray) {
    Fixture f;
    f.dir.write("game/arc.at2", index_entry(0, 0, 3, 3) + std::string(stray, 'x') + kTrailer);
    f.dir.write("game/arc.nme", "m"s + '\0' + kTrailer);
    f.dir.write("game/arc.det", "abc");
    EXPECT_EQ(f.load("arc\\m"), (Loaded{3, "abc"})) << stray;
  }
  Fixture f;
  // 19 bytes before the trailer are less than one entry, so the index counts as empty and the good
  // name table and data do not help.
  f.dir.write("game/arc.at2", index_entry(0, 0, 3, 3).substr(0, 19) + kTrailer);
  f.dir.write("game/arc.nme", "m"s + '\0' + kTrailer);
  f.dir.write("game/arc.det", "abc");
  EXPECT_EQ(f.load("arc\\m"), kNotFound);
  EXPECT_FALSE(f.resources.resource_exists("arc\\m"));
}

TEST(LoadResource, IndexWithoutEntriesFindsNothing) {
  Fixture f;
  // A table that is nothing but its trailer is valid and empty, so nothing is logged.
  f.dir.write("game/arc.at2", kTrailer);
  f.dir.write("game/arc.nme", kTrailer);
  f.dir.write("game/arc.det", "");
  EXPECT_EQ(f.load("arc\\a"), kNotFound);
  EXPECT_FALSE(f.resources.resource_exists("arc\\a"));
  EXPECT_EQ(f.log(), "");
}

TEST(LoadResource, TableShorterThanItsTrailerIsReadFourTimesThenGivenUp) {
  struct Case {
    std::string index, names, logged_path;
  };
  // In each case one table has 3 bytes, one fewer than the trailer, while the other table is in
  // order, so the log has to name the short one.
  const Case kCases[] = {
      {"abc", "a\0\0\0\0\0"s, "bgm.at2"},
      {index_entry(0, 0, 1, 1) + kTrailer, "a\0\0"s, "bgm.nme"},
  };
  for (const Case& c : kCases) {
    // Loading and testing for existence read the tables in the same way and must log the same four
    // entries. Each gets a fixture of its own, or the second would add its entries to the log of
    // the first.
    for (const bool load : {true, false}) {
      Fixture f;
      f.dir.write("game/bgm.at2", c.index);
      f.dir.write("game/bgm.nme", c.names);
      f.dir.write("game/bgm.det", "x");
      if (load)
        EXPECT_EQ(f.load("bgm\\a"), kNotFound);
      else
        EXPECT_FALSE(f.resources.resource_exists("bgm\\a"));
      std::string expected;
      for (int count = 0; count <= 3; ++count) {
        expected += log_entry(sjis("ファイル操作中にエラーが発生しました"),
                              sjis("ファイル「") + c.logged_path + sjis("」、エラーカウント") + std::to_string(count));
      }
      EXPECT_EQ(f.log(), expected) << c.logged_path;
    }
  }
  // The exact bytes of the first entry, CP932.
  EXPECT_EQ(sjis("ファイル「bgm.at2」、エラーカウント0"),
            "\x83\x74\x83\x40\x83\x43\x83\x8b\x81\x75"
            "bgm.at2"
            "\x81\x76\x81\x41\x83\x47\x83\x89\x81\x5b\x83\x4a"
            "\x83\x45\x83\x93\x83\x67"
            "0");
}

TEST(LoadResource, TablePathInTheLogCarriesTheMediaRoot) {
  Fixture f;
  f.dir.write("disc/bgm.at2", "ab");
  const std::string root = f.engine(f.dir / "disc") + "\\";
  f.resources.set_media_root(root);
  EXPECT_EQ(f.load("bgm\\a"), kNotFound);
  const std::string first = log_entry(sjis("ファイル操作中にエラーが発生しました"),
                                      sjis("ファイル「") + root + "bgm.at2" + sjis("」、エラーカウント0"));
  // Only the first entry is compared, as those of the later tries follow it.
  EXPECT_EQ(f.log().substr(0, first.size()), first);
}

// Broken archives: the member is not found, nothing outside a buffer is touched (the
// sanitizer build checks), and the log names the archive and the member.
TEST(LoadResource, HostileArchivesAreRejectedAndLogged) {
  const std::string names = "m.bin"s + '\0';
  struct Case {
    const char* what;
    std::string index, names, data;
    std::string reason;  // UTF-8
    // Whether the existence test still says yes. It needs a readable name only, so entries with
    // bad sizes or bad data exist although they do not load.
    bool exists;
  };
  // The name table is 6 bytes, so offset 6 is the first outside it, and the trailer's zeros must
  // not serve as the missing NUL of a name. In 32 bits 4294967295 + 2 wraps to 1, which would seem
  // to lie inside the 4-byte file. A reference turns 2 stored bytes into at most 6, so 7 from 2 is
  // impossible. The stream 0x41 0xFF 0x00 gives 4 bytes, which is too many for a size of 3 and too
  // few for 5.
  const Case kCases[] = {
      {"name offset past the table", index_entry(100, 0, 1, 1), names, "x",
       "項目0の名前の位置100が名前表（6バイト）の外です", false},
      {"name offset at the trailer", index_entry(6, 0, 1, 1), names, "x",
       "項目0の名前の位置6が名前表（6バイト）の外です", false},
      {"name without its NUL", index_entry(0, 0, 1, 1), "m.bin", "x", "項目0の名前が名前表の中で終わっていません",
       false},
      {"stored size past the data file", index_entry(0, 0, 5, 5), names, "AAAA",
       "格納データ（位置0、5バイト）がデータファイル（4バイト）の外です", true},
      {"data offset past the data file", index_entry(0, 10, 1, 1), names, "AAAA",
       "格納データ（位置10、1バイト）がデータファイル（4バイト）の外です", true},
      {"offset and size that wrap in 32 bits", index_entry(0, 0xFFFFFFFF, 2, 2), names, "AAAA",
       "格納データ（位置4294967295、2バイト）がデータファイル（4バイト）の外です", true},
      {"huge stored size", index_entry(0, 0, 0xFFFFFFF0, 0xFFFFFFFF), names, "AAAA",
       "格納データ（位置0、4294967280バイト）がデータファイル（4バイト）の外です", true},
      {"huge unpacked size", index_entry(0, 0, 4, 0xFFFFFFFF), names, "AAAA",
       "展開後のサイズ4294967295バイトが格納サイズ4バイトの3倍を超えています", true},
      {"unpacked size just past three times", index_entry(0, 0, 2, 7), names, "A\xFF",
       "展開後のサイズ7バイトが格納サイズ2バイトの3倍を超えています", true},
      {"lone 0xFF at the end", index_entry(0, 0, 2, 4), names, "A\xFF", "圧縮データが0xFFの直後で終わっています", true},
      {"reference before the start", index_entry(0, 0, 2, 3), names, "\xFF\x00"s,
       "圧縮データが展開位置0で先頭より前を参照しています", true},
      {"more than the unpacked size", index_entry(0, 0, 3, 3), names, "A\xFF\x00"s,
       "圧縮データが展開後のサイズ3バイトを超えます", true},
      {"less than the unpacked size", index_entry(0, 0, 3, 5), names, "A\xFF\x00"s,
       "圧縮データが4バイトで終わり、展開後のサイズ5バイトに足りません", true},
  };
  for (const Case& c : kCases) {
    Fixture f;
    f.dir.write("game/bad.at2", c.index + kTrailer);
    f.dir.write("game/bad.nme", c.names + kTrailer);
    f.dir.write("game/bad.det", c.data);
    EXPECT_EQ(f.load("bad\\m.bin"), kNotFound) << c.what;
    const std::string entry = log_entry(sjis("アーカイブの内容が壊れています"),
                                        sjis("アーカイブ「bad」のメンバー「m.bin」を読み込みません：" + c.reason));
    // The whole log is this one entry: a broken member is reported once, without the repeated
    // tries a short table gets.
    EXPECT_EQ(f.log(), entry) << c.what;
    EXPECT_EQ(f.resources.resource_exists("bad\\m.bin"), c.exists) << c.what;
  }
}

TEST(LoadResource, BrokenEntryOnTheSearchPathRejectsTheRequest) {
  Fixture f;
  // Three entries; the middle one points outside the name table.
  const std::string names = "a\0c\0"s;
  f.dir.write("game/arc.at2", index_entry(0, 0, 1, 1) + index_entry(50, 1, 1, 1) + index_entry(2, 2, 1, 1) + kTrailer);
  f.dir.write("game/arc.nme", names + kTrailer);
  f.dir.write("game/arc.det", "AbC");
  // With entries 0 to 2 the search starts at entry 1, the broken one, so the load is refused
  // although the entry for c is in order.
  EXPECT_EQ(f.load("arc\\c"), kNotFound);
  EXPECT_EQ(
      f.log(),
      log_entry(
          sjis("アーカイブの内容が壊れています"),
          sjis("アーカイブ「arc」のメンバー「c」を読み込みません：項目1の名前の位置50が名前表（4バイト）の外です")));
  // The scan meets entry 0 first, then stops at the broken one.
  EXPECT_TRUE(f.resources.resource_exists("arc\\a"));
  EXPECT_FALSE(f.resources.resource_exists("arc\\c"));
}

TEST(LoadResource, MissingNameTableOrDataFileIsNotFound) {
  for (const char* missing : {"game/arc.nme", "game/arc.det"}) {
    Fixture f;
    write_archive(f.dir, "game/arc", {literal("m", "abc")});
    std::remove((f.dir / missing).c_str());
    EXPECT_EQ(f.load("arc\\m"), kNotFound) << missing;
    // A file that is absent is a plain miss and logs nothing, unlike a table that is there but too
    // short.
    EXPECT_EQ(f.log(), "") << missing;
  }
}

TEST(LoadResource, ManyThreadsLoadWhileTheMediaRootChanges) {
  Fixture f;
  std::vector<Member> members;
  std::vector<std::string> expected;
  for (int i = 0; i < 10; ++i) {
    // Ends in a space, so the reference of distance 1 and length 6 behind it adds six more spaces.
    const std::string head = "member " + std::to_string(i) + " ";
    // The head, then six copies of its last byte.
    members.push_back({"m" + std::to_string(i), head + "\xFF\x03", static_cast<std::uint32_t>(head.size() + 6)});
    expected.push_back(head + std::string(6, ' '));
  }
  write_archive(f.dir, "game/snd", members);
  write_archive(f.dir, "disc1/cd", {literal("x", "on the disc")});
  write_archive(f.dir, "disc2/cd", {literal("x", "on the disc")});
  f.dir.write("game/loose/file.txt", "loose file");
  // Both discs hold the same archive, so cd\x has one right answer whichever root is set at that
  // moment; a root read while half changed would show as a miss.
  const std::string roots[] = {f.engine(f.dir / "disc1") + "\\", f.engine(f.dir / "disc2") + "\\"};
  // Set before any thread starts, since with no root cd\x would not be found at all.
  f.resources.set_media_root(roots[0]);

  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::thread disc_search([&] {
    for (int i = 0; !stop; ++i) f.resources.set_media_root(roots[i % 2]);
  });
  std::vector<std::thread> loaders;
  for (int t = 0; t < 6; ++t) {
    loaders.emplace_back([&, t] {
      for (int i = 0; i < 150; ++i) {
        // Each loader starts at a different member, so the threads are not all asking for the same
        // one in step.
        const int m = (t + i) % 10;
        std::unique_ptr<std::uint8_t[]> data;
        const std::int64_t size = f.resources.load_resource("snd\\M" + std::to_string(m), data);
        // The size is compared first, so after a failed load the null buffer and the -1 never
        // reach the string constructor.
        if (size != static_cast<std::int64_t>(expected[m].size()) ||
            std::string(reinterpret_cast<char*>(data.get()), static_cast<std::size_t>(size)) != expected[m]) {
          ++wrong;
        }
        // Eleven is the length of the text, and memcmp runs only once the size has matched.
        if (f.resources.load_resource("cd\\x", data) != 11 || std::memcmp(data.get(), "on the disc", 11) != 0) ++wrong;
        if (f.resources.load_resource("loose\\file.txt", data) != 10) ++wrong;
        if (!f.resources.resource_exists("snd\\m9")) ++wrong;
      }
    });
  }
  for (auto& t : loaders) t.join();
  // Set only after the loaders are joined, so the root goes on changing for as long as they load;
  // the other way round the test would prove less.
  stop = true;
  disc_search.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(f.log(), "");
}

TEST(PeekResource, TheSizeAndTheFirstBytesOfLooseFilesAndMembers) {
  Fixture f;
  f.dir.write("game/pic.bmp", "BM0123456789");
  // 'A' then references of distance 1: 1 + 6 × 6 bytes from 7 stored ones.
  write_archive(f.dir, "game/cg", {{"run.bin", "\x41\xFF\x03\xFF\x03\xFF\x03\xFF\x03\xFF\x03\xFF\x03"s, 37},
                                   literal("short.txt", "ab")});
  struct Case {
    const char* name;
    std::size_t head_bytes;
    std::int64_t size;
    std::string head;
  };
  // The size returned is that of the whole resource however little is asked for, and the head is
  // shorter than asked when the resource is: 30 bytes of short.txt give 2. Five bytes of run.bin
  // stop inside its first reference, after the literal and four copied bytes.
  const Case kCases[] = {
      {"pic.bmp", 4, 12, "BM01"},
      {"pic.bmp", 100, 12, "BM0123456789"},
      {"cg\\run.bin", 5, 37, "AAAAA"},
      {"cg\\short.txt", 30, 2, "ab"},
      {"missing.bmp", 4, -1, ""},
      {"cg\\missing", 4, -1, ""},
  };
  for (const Case& c : kCases) {
    // Three bytes put in beforehand show that the call replaces what the vector holds, and empties
    // it when nothing is found.
    std::vector<std::uint8_t> head{1, 2, 3};
    EXPECT_EQ(f.resources.peek_resource(c.name, c.head_bytes, head), c.size) << c.name;
    EXPECT_EQ(std::string(head.begin(), head.end()), c.head) << c.name;
  }
}

TEST(LoadResource, AChargedLoadRefusesWhatTheBudgetCannotTakeBeforeReadingIt) {
  Fixture f;
  f.dir.write("game/big.wav", std::string(5000, 'x'));
  write_archive(f.dir, "game/se", {literal("small.wav", std::string(100, 'y'))});
  // The limit is 4096 bytes, so the 5000 of big.wav can never fit, even with nothing in use.
  base::MemoryBudget budget(4096, &f.services.diagnostics);
  std::unique_ptr<std::uint8_t[]> data;
  base::MemoryCharge charge;
  EXPECT_EQ(f.resources.load_resource("big.wav", data, &budget, charge), kOverBudget);
  EXPECT_EQ(data, nullptr);
  // A refused load must leave no charge behind, or the budget would shrink with each refusal.
  EXPECT_EQ(charge.bytes(), 0);
  EXPECT_EQ(f.log(), log_entry(sjis("メモリの上限"),
                               sjis("ファイル「big.wav」に5000バイトが要りますが、メモリの上限4KiBのうち0バイトが使われて"
                                    "います（上限は --memory-limit で変えられます）")));
  // A member is charged with its stored bytes too until it is unpacked; then only with
  // what the caller keeps.
  EXPECT_EQ(f.resources.load_resource("se\\small.wav", data, &budget, charge), 100);
  EXPECT_EQ(charge.bytes(), 100);
  EXPECT_EQ(budget.in_use(), 100);
  charge.release();
  EXPECT_EQ(budget.in_use(), 0);
  // 150 bytes would hold the 100 the caller keeps, but not the 100 stored and 100 unpacked bytes
  // needed together during the load, so it is refused.
  budget.set_limit(150);
  EXPECT_EQ(f.resources.load_resource("se\\small.wav", data, &budget, charge), kOverBudget);
  EXPECT_NE(f.log().find(sjis("ファイル「se\\small.wav」に200バイトが要ります")), std::string::npos);
}

TEST(OpenDataFile, ReadsTheLooseFile) {
  Fixture f;
  f.dir.write("game/save/slot1.dat", "saved");
  DataFile file = f.resources.open_data_file("SAVE\\slot1.DAT");
  ASSERT_TRUE(file);
  // Zeroed and larger than the 5 bytes of the file, so the text read into it is still NUL-ended
  // for the string comparison.
  char buffer[8] = {};
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, file.get()), 5u);
  EXPECT_STREQ(buffer, "saved");
  write_archive(f.dir, "game/bgm", {literal("a.ogg", "member")});
  EXPECT_FALSE(f.resources.open_data_file("bgm\\a.ogg"));  // members are not loose files
}

}  // namespace
}  // namespace kobu::data
