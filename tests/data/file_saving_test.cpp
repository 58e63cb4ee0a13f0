/*
 * Checks that a save either replaces the stored file completely or leaves the earlier one byte for
 * byte as it was, for both the plain and the scrambled encoding. The tests store kOld through the
 * platform's own files, then try kNew, often through a wrapper that fails or ends the process at a
 * chosen point, and compare the disk with the bytes taken before. The wrapper lies over the same
 * files the fixture reads from, so a fault set on it touches only saves that are handed the
 * wrapper. The last test gives the readers missing, empty and garbled input and expects a failed
 * read to empty the record.
 */
#include "data/file_saving.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "data/scrambled_encoding.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/bytes.h"
#include "tests/support/base_services.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/temp_dir.h"

namespace kobu::data {
namespace {

using testing::byte_span;
using testing::string_of;

using testing::read_file;


// Members are built in the order written: services, resources and faulty take the platform in
// their initializers, so it has to stay above them.
struct Fixture {
  testing::TempDir dir;
  platform::HeadlessPlatform platform;
  testing::BaseServices services{platform};
  Resources resources{platform.files(), services.diagnostics};
  testing::FaultyFileSystem faulty{platform.files()};

  Fixture() { platform.dialogs().set_transcript(nullptr); }

  // A backslash joins the parts because these are engine paths. The name may hold one itself, as
  // in missing\save.dat.
  std::string path(const std::string& name) { return platform.files().engine_path(dir.path()).value() + "\\" + name; }

  // The path always comes from the real platform, while the writing goes to the files passed in,
  // so the same save can run with or without faults.
  SaveResult save(platform::FileSystem& files, const std::string& name, const std::string& contents, bool scrambled) {
    FileRecord record;
    record.path = path(name);
    EXPECT_TRUE(assign_contents(record, byte_span(contents)));
    return scrambled ? file_write_scrambled(files, record) : file_write_plain(files, record);
  }
  // Reads through resources, which uses the platform's files and not the wrapper, so a fault still
  // set cannot disturb the check. Any result but Read gives nullopt; an empty file gives an empty
  // string.
  std::optional<std::string> read_back(const std::string& name, bool scrambled) {
    FileRecord record;
    record.path = path(name);
    const ReadResult r = scrambled ? file_read_scrambled(resources, record) : file_read_plain(resources, record);
    if (r != ReadResult::Read) return std::nullopt;
    // A finished read leaves the record at its start and without spare room.
    EXPECT_EQ(record.position, 0);
    EXPECT_EQ(record.capacity, record.length);
    return string_of(record.contents());
  }
  // The bytes the file of this name holds on the disk.
  std::string on_disk(const std::string& name) { return read_file(dir / name); }
  // The temporary files of saves of save.dat that are still there.
  std::vector<std::string> leftovers() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      // The dash matters: a file called just save.dat.kobu-new is not counted.
      if (name.starts_with("save.dat.kobu-new-")) names.push_back(name);
    }
    return names;
  }
};

// The two differ in length, 17 bytes against 27, so a file that holds only the first part of the
// new save equals neither of them.
const std::string kOld = "the previous save";
const std::string kNew = "a new save, a little longer";

struct Encoding {
  bool scrambled;
  const char* name;
};
constexpr Encoding kEncodings[] = {{false, "plain"}, {true, "scrambled"}};

// The bytes a save should leave on the disk. Comparing files with this needs an encoding that
// gives the same bytes each time for the same contents.
std::string stored_form(const std::string& contents, bool scrambled) {
  return scrambled ? string_of(encode_scrambled(byte_span(contents))) : contents;
}

TEST(FileSaving, SavedFilesReadBackAndReplaceTheOldOnes) {
  for (const Encoding& e : kEncodings) {
    Fixture f;
    ASSERT_EQ(f.save(f.platform.files(), "save.dat", kOld, e.scrambled), SaveResult::Saved) << e.name;
    EXPECT_EQ(f.on_disk("save.dat"), stored_form(kOld, e.scrambled)) << e.name;
    // Asked for in capitals, yet the folder listing below must still show the spelling already on
    // the disk.
    ASSERT_EQ(f.save(f.platform.files(), "SAVE.DAT", kNew, e.scrambled), SaveResult::Saved) << e.name;
    EXPECT_EQ(f.read_back("save.dat", e.scrambled), kNew) << e.name;
    // The name matched the old file in any letter case; nothing else is left in the folder.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(f.dir.path()))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"save.dat"}) << e.name;
  }
}

TEST(FileSaving, AFullDiskAtEveryByteLeavesThePreviousSave) {
  for (const Encoding& e : kEncodings) {
    // A failed write may show at once or only when buffered bytes are flushed, so the whole sweep
    // runs in both modes.
    for (const bool unbuffered : {false, true}) {
      Fixture f;
      ASSERT_EQ(f.save(f.platform.files(), "save.dat", kOld, e.scrambled), SaveResult::Saved);
      const std::string old_bytes = f.on_disk("save.dat");
      // Counted in stored bytes, since the limit applies to what reaches the disk and not to the
      // length of the contents.
      const std::size_t size = stored_form(kNew, e.scrambled).size();
      f.faulty.set_unbuffered(unbuffered);
      // k is the number of bytes that still fit: 0 fails at the first byte, size - 1 at the last.
      // The plain form of kNew gives 27 rounds, k from 0 to 26.
      for (std::size_t k = 0; k < size; ++k) {
        f.faulty.fail_writes_after(static_cast<std::int64_t>(k));
        ASSERT_EQ(f.save(f.faulty, "save.dat", kNew, e.scrambled), SaveResult::WriteFailed) << e.name << " " << k;
        // Holds only if each new limit restarts the count and a write that crosses the limit still
        // puts down the part that fits.
        EXPECT_EQ(f.faulty.bytes_written(), static_cast<std::int64_t>(k));
        EXPECT_EQ(f.on_disk("save.dat"), old_bytes) << e.name << " " << k;
        EXPECT_EQ(f.leftovers(), std::vector<std::string>{}) << e.name << " " << k;
      }
      EXPECT_EQ(f.read_back("save.dat", e.scrambled), kOld);
      // With room for the whole file the save goes through.
      f.faulty.fail_writes_after(static_cast<std::int64_t>(size));
      EXPECT_EQ(f.save(f.faulty, "save.dat", kNew, e.scrambled), SaveResult::Saved) << e.name;
      EXPECT_EQ(f.read_back("save.dat", e.scrambled), kNew) << e.name;
    }
  }
}

// Runs a save in a child process that the file system ends part-way; its exit status.
int killed_save(Fixture& f, const std::string& contents, bool scrambled) {
  // The fork gives the child a copy of the fixture and its faults but the same folder on the disk.
  // What the child changes in memory never reaches the parent; only its files and its exit status
  // do.
  const pid_t child = ::fork();
  if (child == 0) {
    // The _exit that follows ends the child without destructors or exit handlers, so it neither
    // goes on with the rest of the test nor tears down its copy of the fixture.
    f.save(f.faulty, "save.dat", contents, scrambled);
    ::_exit(0);  // not killed: the parent sees it
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by a signal has no exit status. It gives -1, which is neither 0 nor the planned
  // status, so a crash is not taken for a planned kill.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FileSaving, AWriterKilledAtEveryByteOrBeforeItsRenameLeavesThePreviousSave) {
  // Must differ from the 0 of a child that finished its save.
  constexpr int kKilled = 23;
  for (const Encoding& e : kEncodings) {
    Fixture f;
    ASSERT_EQ(f.save(f.platform.files(), "save.dat", kOld, e.scrambled), SaveResult::Saved);
    const std::string old_bytes = f.on_disk("save.dat");
    const std::string new_bytes = stored_form(kNew, e.scrambled);
    for (std::size_t k = 0; k < new_bytes.size(); ++k) {
      f.faulty.kill_writes_after(static_cast<std::int64_t>(k), kKilled);
      ASSERT_EQ(killed_save(f, kNew, e.scrambled), kKilled) << e.name << " " << k;
      // The writer died with k bytes in its temporary file; the save is the old one.
      const std::vector<std::string> left = f.leftovers();
      ASSERT_EQ(left.size(), 1u) << e.name << " " << k;
      EXPECT_EQ(f.on_disk(left[0]), new_bytes.substr(0, k)) << e.name << " " << k;
      EXPECT_EQ(f.on_disk("save.dat"), old_bytes) << e.name << " " << k;
      // The dead child could not clean up, so the parent does; otherwise the next round would find
      // two leftovers instead of one.
      std::filesystem::remove(f.dir / left[0]);
    }
    // Lifts the byte limit, so this writer gets its whole file down and dies only at the rename.
    f.faulty.fail_writes_after(-1);
    f.faulty.kill_before_rename(kKilled);
    ASSERT_EQ(killed_save(f, kNew, e.scrambled), kKilled) << e.name;
    const std::vector<std::string> left = f.leftovers();
    ASSERT_EQ(left.size(), 1u) << e.name;
    EXPECT_EQ(f.on_disk(left[0]), new_bytes) << e.name;
    EXPECT_EQ(f.on_disk("save.dat"), old_bytes) << e.name;
    EXPECT_EQ(f.read_back("save.dat", e.scrambled), kOld) << e.name;
    // The next save goes through beside what the dead one left, which nothing reads.
    ASSERT_EQ(f.save(f.platform.files(), "save.dat", kNew, e.scrambled), SaveResult::Saved) << e.name;
    EXPECT_EQ(f.read_back("save.dat", e.scrambled), kNew) << e.name;
    EXPECT_EQ(f.leftovers(), left) << e.name;
  }
}

TEST(FileSaving, EveryFailureKeepsThePreviousSave) {
  // The faults are plain function pointers, whose lambdas cannot capture, so they get the wrapper
  // and the fixture as arguments. They run after the first save, because two of them need an
  // existing save.dat to protect.
  struct Case {
    const char* what;
    void (*fault)(testing::FaultyFileSystem&, Fixture&);
    SaveResult result;
  };
  // A failed flush counts as WriteFailed, like a full disk. A failed rename or a protected target
  // counts as NotCreated, even though a file of that name exists.
  const Case kCases[] = {
      {"the rename fails", [](testing::FaultyFileSystem& fs, Fixture&) { fs.fail_rename(); }, SaveResult::NotCreated},
      {"the flush to the disk fails", [](testing::FaultyFileSystem& fs, Fixture&) { fs.fail_sync(); },
       SaveResult::WriteFailed},
      {"the file is write-protected",
       [](testing::FaultyFileSystem& fs, Fixture& f) { fs.mark_read_only(f.path("save.dat")); },
       SaveResult::NotCreated},
      // The superuser could write it all the same: the bits decide.
      {"the file's permission bits protect it",
       [](testing::FaultyFileSystem&, Fixture& f) { ASSERT_EQ(::chmod((f.dir / "save.dat").c_str(), 0444), 0); },
       SaveResult::NotCreated},
  };
  for (const Encoding& e : kEncodings) {
    for (const Case& c : kCases) {
      Fixture f;
      ASSERT_EQ(f.save(f.platform.files(), "save.dat", kOld, e.scrambled), SaveResult::Saved);
      const std::string old_bytes = f.on_disk("save.dat");
      c.fault(f.faulty, f);
      EXPECT_EQ(f.save(f.faulty, "save.dat", kNew, e.scrambled), c.result) << e.name << ": " << c.what;
      EXPECT_EQ(f.on_disk("save.dat"), old_bytes) << e.name << ": " << c.what;
      EXPECT_EQ(f.leftovers(), std::vector<std::string>{}) << e.name << ": " << c.what;
    }
  }
}

// A link planted where the save writes its new contents would hand the bytes to any file
// the link names; the save makes a file of its own and only ever renames that.
TEST(FileSaving, ALinkPlantedBesideTheSaveIsNeverWrittenThrough) {
  for (const Encoding& e : kEncodings) {
    Fixture f;
    ASSERT_EQ(f.save(f.platform.files(), "save.dat", kOld, e.scrambled), SaveResult::Saved);
    const std::string victim = f.dir.write("victim.txt", "not a save");
    std::filesystem::create_symlink(victim, f.dir / "save.dat.kobu-new");
    ASSERT_EQ(f.save(f.platform.files(), "save.dat", kNew, e.scrambled), SaveResult::Saved) << e.name;
    EXPECT_EQ(read_file(victim), "not a save") << e.name;
    // A save that wrote through the link and then renamed it would make save.dat a link to the
    // victim, and reading it back would still give kNew.
    EXPECT_FALSE(std::filesystem::is_symlink(f.dir / "save.dat")) << e.name;
    EXPECT_EQ(f.read_back("save.dat", e.scrambled), kNew) << e.name;
  }
}

TEST(FileSaving, AFileInAMissingFolderIsNotCreated) {
  for (const Encoding& e : kEncodings) {
    Fixture f;
    // A save makes no folders on its way.
    EXPECT_EQ(f.save(f.platform.files(), "missing\\save.dat", kNew, e.scrambled), SaveResult::NotCreated);
  }
}

TEST(FileSaving, ContentsTooLongForTheScrambledEncodingAreNotWritten) {
  Fixture f;
  ASSERT_EQ(f.save(f.platform.files(), "save.dat", kOld, true), SaveResult::Saved);
  FileRecord record;
  record.path = f.path("save.dat");
  // A length equal to the limit is already too long.
  ASSERT_TRUE(set_length(record, kScrambledLimit));
  EXPECT_EQ(file_write_scrambled(f.faulty, record), SaveResult::TooLarge);
  EXPECT_EQ(f.faulty.bytes_written(), 0);
  EXPECT_EQ(f.read_back("save.dat", true), kOld);
}

TEST(FileReading, MissingFoldersGarbledAndEmptyFilesReadNothing) {
  Fixture f;
  f.dir.write("plain.dat", "plain bytes");
  f.dir.write("empty.dat", "");
  std::filesystem::create_directory(f.dir / "folder");
  std::string garbled = string_of(encode_scrambled(byte_span("abc")));
  // The encoded form of three bytes has to be longer than 100 bytes here; otherwise the unsigned
  // subtraction would wrap round.
  garbled.resize(garbled.size() - 100);
  f.dir.write("garbled.dat", garbled);
  f.dir.write("zero.dat", std::string(4, '\0') + std::string(257, '\0'));
  struct Case {
    const char* name;
    bool scrambled;
    ReadResult result;
  };
  // An empty file is a good plain file of length 0 but a garbled scrambled one. The file of 261
  // zero bytes counts as NotOpened although it exists.
  const Case kCases[] = {
      {"plain.dat", false, ReadResult::Read},      {"empty.dat", false, ReadResult::Read},
      {"missing.dat", false, ReadResult::NotOpened}, {"folder", false, ReadResult::NotOpened},
      {"missing.dat", true, ReadResult::NotOpened},  {"folder", true, ReadResult::NotOpened},
      {"garbled.dat", true, ReadResult::Garbled},    {"empty.dat", true, ReadResult::Garbled},
      {"zero.dat", true, ReadResult::NotOpened},     {"plain.dat", true, ReadResult::Garbled},
  };
  for (const Case& c : kCases) {
    FileRecord record;
    record.path = f.path(c.name);
    // Filled beforehand, so the checks below show that a failed read clears the record rather than
    // leaving an empty one as it was.
    ASSERT_TRUE(write_bytes(record, byte_span("left over")));
    const ReadResult r = c.scrambled ? file_read_scrambled(f.resources, record) : file_read_plain(f.resources, record);
    EXPECT_EQ(r, c.result) << c.name << " " << c.scrambled;
    if (r != ReadResult::Read) {
      EXPECT_EQ(record.length, 0) << c.name;
      EXPECT_EQ(record.data, nullptr) << c.name;
    }
  }
  EXPECT_EQ(f.read_back("plain.dat", false), "plain bytes");
  EXPECT_EQ(f.read_back("empty.dat", false), "");
}

}  // namespace
}  // namespace kobu::data
