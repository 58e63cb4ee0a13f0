/*
 * Runs the command line of the archive tool, which packs files into an archive, lists it, extracts
 * members or checks them. run_kobu_arc() picks the command by the first argument and passes the
 * whole argument list on, so args[1] is the archive. Commands return an exit status and throw for
 * what stops them; trouble with a single member in list, extract or verify goes to err, the work
 * continues, and the status becomes failure. Names are handled as UTF-8 outside the archive and
 * CP932 inside it, and are converted at that border.
 */
#include "tools/arc/kobu_arc.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "data/archive_format.h"
#include "data/resources.h"
#include "platform/text/text_encoding.h"
#include "tools/arc/archive_error.h"
#include "tools/arc/archive_paths.h"
#include "tools/arc/archive_reader.h"
#include "tools/arc/archive_writer.h"
#include "tools/common/escaped_text.h"
#include "tools/common/output_file.h"
#include "tools/common/tool_info.h"

namespace kobu::tools {
namespace fs = std::filesystem;
namespace {

std::string usage() {
  return
    "Usage: kobu-arc COMMAND ARGUMENTS...\n"
    "\n"
    "Resource archives for Kobu Stage Shell games. An archive is three files side by side:\n"
    "ARCHIVE.at2 (index), ARCHIVE.nme (member names) and ARCHIVE.det (packed data).\n"
    "ARCHIVE may be given with or without one of these extensions.\n"
    "\n"
    "  kobu-arc pack ARCHIVE FILE_OR_DIR...\n"
    "      Pack files into a new archive. A folder adds the files directly inside it\n"
    "      (not those of its subfolders). A member is named by its file name alone.\n"
    "  kobu-arc list ARCHIVE\n"
    "      Show every member with its stored size, unpacked size and ratio.\n"
    "  kobu-arc extract ARCHIVE [MEMBER...] [-C DIR]\n"
    "      Write the named members (all when none is named) into DIR (default: here).\n"
    "  kobu-arc verify ARCHIVE\n"
    "      Check that every member unpacks to its stated size and the index is in order.\n"
    "  kobu-arc --help | --version\n"
    "      Show this text, or the version.\n"
    "\n"
    "Exit status: 0 on success, 1 when the command fails, 2 for a wrong command line.\n"
    "\n"
    "The tool: " + document_path("kobu-arc.md") + "\n"
    "The archive format: " + document_path("archive-format.md") + "\n";
}

// Kept apart from ArchiveError so that run_kobu_arc() can answer a wrong command line with the
// usage text and its own exit status.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string cp932_or_throw(const std::string& utf8, const char* what) {
  auto cp932 = platform::utf8_to_cp932(utf8);
  if (!cp932) throw ArchiveError(std::string(what) + " \"" + utf8 + "\" has no Shift-JIS (CP932) spelling");
  return *cp932;
}

std::vector<std::uint8_t> read_input(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ArchiveError("cannot open " + path.string());
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ArchiveError("cannot read " + path.string());
  return bytes;
}

// A member's file replaces whatever has its name in the folder: a folder unpacked from
// elsewhere can hold a link there, which must not take the bytes to another file.
void write_member_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  const std::string problem =
      replace_output_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!problem.empty()) throw ArchiveError(problem);
}

bool is_output(const fs::path& file, const std::vector<fs::path>& outputs) {
  std::error_code error;
  for (const fs::path& o : outputs) {
    // Compares the files themselves, not their spelling, so ./bgm.at2 and bgm.at2 match. An output
    // that does not exist yet sets error and counts as no match.
    if (fs::equivalent(file, o, error)) return true;
  }
  return false;
}

// The files a pack command names: files as given, folders by the files directly in them.
std::vector<fs::path> pack_inputs(const std::vector<std::string>& named, std::ostream& err) {
  std::vector<fs::path> files;
  for (const std::string& n : named) {
    const fs::path path(n);
    std::error_code error;
    // Links are followed, so a link to a file is packed with that file's bytes under the link's
    // own name. With the error_code form a missing path comes back as a status, not an exception,
    // and reaches the last branch.
    const fs::file_status status = fs::status(path, error);
    if (fs::is_regular_file(status)) {
      files.push_back(path);
    } else if (fs::is_directory(status)) {
      std::vector<fs::path> inside;
      // A failed open or step sets error and ends the loop; the check after it then refuses the
      // half-read folder rather than packing part of it.
      for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
        inside.push_back(it->path());
      if (error) throw ArchiveError("cannot read the folder " + path.string() + ": " + error.message());
      // Folder iteration has no set order; sorting makes the warnings and the order of the inputs
      // repeatable.
      std::sort(inside.begin(), inside.end());
      for (const fs::path& p : inside) {
        std::error_code e;
        if (fs::is_regular_file(p, e))
          files.push_back(p);
        else if (fs::is_directory(p, e))
          err << "kobu-arc: skipping the folder " << p.string() << " (folders are not packed recursively)\n";
        else
          err << "kobu-arc: skipping " << p.string() << " (not a regular file)\n";
      }
    } else if (fs::exists(status)) {
      throw ArchiveError(path.string() + " is neither a file nor a folder");
    } else {
      throw ArchiveError("no such file or folder: " + path.string());
    }
  }
  return files;
}

std::string percent(std::uint64_t part, std::uint64_t whole) {
  // An empty whole has no ratio. Otherwise 512 of 2048 gives "25.0%".
  if (whole == 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", 100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return text;
}

int pack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() < 3) throw UsageError("pack needs an archive and at least one file or folder");
  const fs::path base = archive_base(args[1]);
  // A path such as "out/" ends in an empty file name, which would leave files named by their
  // extension alone.
  if (base.filename().empty()) throw UsageError("pack needs an archive name, not a folder: " + args[1]);
  const std::string archive_name = cp932_or_throw(base.filename().string(), "the archive name");
  const std::vector<fs::path> outputs = {with_extension(base, data::kIndexExtension),
                                         with_extension(base, data::kNameTableExtension),
                                         with_extension(base, data::kDataExtension)};

  std::vector<MemberInput> members;
  for (const fs::path& file : pack_inputs({args.begin() + 2, args.end()}, err)) {
    // Packing a folder into an archive inside that same folder meets the three files of an earlier
    // run; without this test they would become members of the new one.
    if (is_output(file, outputs)) {
      err << "kobu-arc: skipping " << file.string() << " (a file of the archive being written)\n";
      continue;
    }
    MemberInput m;
    m.name = cp932_or_throw(file.filename().string(), "the file name");
    // The game names a member as "<archive>\<member>", which must fit the runtime's
    // path buffer.
    if (archive_name.size() + 1 + m.name.size() > data::kMaxPathBytes) {
      throw ArchiveError("the member name \"" + file.filename().string() + "\" is too long: \"" +
                         base.filename().string() + "\\" + file.filename().string() + "\" is more than " +
                         std::to_string(data::kMaxPathBytes) + " bytes in CP932");
    }
    m.data = read_input(file);
    members.push_back(std::move(m));
  }
  // Only file names are kept, so a/x.bmp and b/X.bmp clash and build_archive() throws. An empty
  // folder gives an archive of no members, and the summary then shows "-" as the ratio.
  const ArchiveImage image = build_archive(std::move(members));
  if (base.has_parent_path()) {
    std::error_code error;
    fs::create_directories(base.parent_path(), error);
    if (error) throw ArchiveError("cannot make the folder " + base.parent_path().string() + ": " + error.message());
  }
  write_archive(base, image);
  out << "packed " << data::entry_count(image.index.size() - data::kTrailerSize) << " members, " << image.unpacked_total
      << " bytes into " << image.data.size() << " bytes (" << percent(image.data.size(), image.unpacked_total) << ")\n";
  return kExitSuccess;
}

std::string shown_name(const ArchiveContents& archive, std::size_t i) {
  const auto name = archive.name(i);
  return name ? display_name(*name) : "entry " + std::to_string(i);
}

int list(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) throw UsageError("list needs exactly one archive");
  const ArchiveContents archive(archive_base(args[1]));
  int status = kExitSuccess;
  char line[64];
  out << "    stored   unpacked   ratio  name\n";
  std::uint64_t stored = 0, unpacked = 0;
  for (std::size_t i = 0; i < archive.size(); ++i) {
    const data::ArchiveEntry& e = archive.entry(i);
    // Fits the buffer at its widest: two sizes of 10 digits and a ratio of 15 characters, for
    // 4294967295 stored over 1 unpacked, make 39 with the spaces.
    std::snprintf(line, sizeof line, "%10u %10u %7s  ", e.stored_size, e.unpacked_size,
                  percent(e.stored_size, e.unpacked_size).c_str());
    const auto name = archive.name(i);
    out << line << (name ? display_name(*name) : "?") << "\n";
    // Nothing is unpacked here, so an unreadable name is the one fault of an entry that is
    // reported; its sizes are still shown and counted.
    if (!name) {
      err << "kobu-arc: entry " << i << ": " << archive.problem(i) << "\n";
      status = kExitFailure;
    }
    stored += e.stored_size;
    unpacked += e.unpacked_size;
  }
  out << archive.size() << " members, " << stored << " bytes stored, " << unpacked << " bytes unpacked ("
      << percent(stored, unpacked) << ")\n";
  return status;
}

// The disk name to extract a member to. Throws when the name could leave the folder, does
// not survive the trip to UTF-8 and back, or holds control characters (a file with such
// a name would put them on the terminal of everyone who lists the folder).
std::string extract_file_name(std::string_view cp932) {
  const std::string utf8 = platform::cp932_to_utf8(cp932);
  const auto back = platform::utf8_to_cp932(utf8);
  // The separators are looked for in UTF-8, where the bytes of a multi-byte character are all 0x80
  // or above; in CP932 a second byte could look like a backslash. Comparing with the original
  // bytes refuses a name that the conversion changed, since the file's name would no longer lead
  // back to the member.
  if (!back || *back != cp932 || utf8.empty() || utf8 == "." || utf8 == ".." || utf8.find('/') != std::string::npos ||
      utf8.find('\\') != std::string::npos) {
    throw ArchiveError("its name cannot be a file name here");
  }
  if (has_control_characters(utf8)) throw ArchiveError("its name holds control characters");
  return utf8;
}

int extract(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() < 2) throw UsageError("extract needs an archive");
  fs::path folder = ".";
  std::vector<std::string> wanted;
  for (std::size_t i = 2; i < args.size(); ++i) {
    // -C may stand anywhere after the archive, and the last one wins. The ++i both moves on to the
    // folder and tests that there is one.
    if (args[i] == "-C") {
      if (++i == args.size()) throw UsageError("-C needs a folder");
      folder = args[i];
    } else {
      wanted.push_back(args[i]);
    }
  }
  const ArchiveContents archive(archive_base(args[1]));

  int status = kExitSuccess;
  std::vector<std::size_t> chosen;
  if (wanted.empty()) {
    for (std::size_t i = 0; i < archive.size(); ++i) chosen.push_back(i);
  } else {
    // The search does not stop at a match, so every entry with an equal name is chosen, and a name
    // given twice is extracted twice. ASCII letter case is ignored: "title.bmp" finds "TITLE.BMP".
    // A name not found fails the command but does not hold back the other members.
    for (const std::string& w : wanted) {
      const std::string name = cp932_or_throw(w, "the member name");
      bool found = false;
      for (std::size_t i = 0; i < archive.size(); ++i) {
        const auto n = archive.name(i);
        if (n && data::compare_member_names(*n, name) == 0) {
          chosen.push_back(i);
          found = true;
        }
      }
      if (!found) {
        err << "kobu-arc: no member \"" << w << "\" in " << args[1] << "\n";
        status = kExitFailure;
      }
    }
  }

  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw ArchiveError("cannot make the folder " + folder.string() + ": " + error.message());
  for (const std::size_t i : chosen) {
    try {
      const auto name = archive.name(i);
      if (!name) throw ArchiveError(archive.problem(i));
      const std::string file_name = extract_file_name(*name);
      // unpack() finishes before the file is touched, so a broken member leaves a file already
      // there as it was.
      write_member_file(folder / file_name, archive.unpack(i));
      out << file_name << "\n";
    } catch (const ArchiveError& e) {
      err << "kobu-arc: member \"" << shown_name(archive, i) << "\" not extracted: " << e.what() << "\n";
      status = kExitFailure;
    }
  }
  return status;
}

int verify(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) throw UsageError("verify needs exactly one archive");
  const ArchiveContents archive(archive_base(args[1]));
  std::size_t bad = 0;
  // A warning only: it does not add to bad or change the status.
  if (archive.stray_index_bytes() != 0) {
    err << "kobu-arc: warning: the index has " << archive.stray_index_bytes()
        << " bytes after its last whole entry; they are ignored\n";
  }
  for (std::size_t i = 0; i < archive.size(); ++i) {
    std::string problem;
    try {
      // The bytes are thrown away; what counts is whether unpacking throws.
      archive.unpack(i);
    } catch (const ArchiveError& e) {
      problem = e.what();
    }
    // Members are found by binary search, so each name must sort after the one before.
    if (problem.empty() && i > 0) {
      // The order is tested only for a member that unpacked, so its own name is known to be
      // readable and can be dereferenced below. An equal name is an error as well: "A.BMP" after
      // "a.bmp" compares as 0. If the previous name is unreadable there is nothing to compare
      // with.
      const auto before = archive.name(i - 1);
      if (before && data::compare_member_names(*before, *archive.name(i)) >= 0) {
        problem = "out of order after \"" + display_name(*before) + "\": the game may not find it";
      }
    }
    if (!problem.empty()) {
      err << "kobu-arc: bad member \"" << shown_name(archive, i) << "\": " << problem << "\n";
      ++bad;
    }
  }
  if (bad != 0) {
    err << "kobu-arc: " << bad << " of " << archive.size() << " members are bad\n";
    return kExitFailure;
  }
  out << "ok: " << archive.size() << " members\n";
  return kExitSuccess;
}

}  // namespace

int run_kobu_arc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) throw UsageError("no command given");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
      out << usage();
      return kExitSuccess;
    }
    if (command == "--version") {
      out << tool_version_text("kobu-arc");
      return kExitSuccess;
    }
    if (command == "pack") return pack(args, out, err);
    if (command == "list") return list(args, out, err);
    if (command == "extract") return extract(args, out, err);
    if (command == "verify") return verify(args, out, err);
    throw UsageError("unknown command \"" + command + "\"");
  } catch (const UsageError& e) {
    // This handler has to come before the one for std::exception, which is a base of UsageError
    // and would otherwise catch it and return the general failure status.
    err << "kobu-arc: " << e.what() << "\n\n" << usage();
    return kExitUsage;
  } catch (const std::exception& e) {
    err << "kobu-arc: " << e.what() << "\n";
    return kExitFailure;
  }
}

}  // namespace kobu::tools
