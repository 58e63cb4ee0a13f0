/*
 * Runs the save-file commands: a whole file is read into memory, then decoded, encoded or shown as
 * text. run_kobu_save picks a handler by the first argument, and the handler checks its argument
 * count before it touches a file. The helpers throw instead of returning error codes, so a handler
 * returns only on success, and run_kobu_save alone turns exceptions into messages and exit
 * statuses.
 */
#include "tools/save/kobu_save.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "data/scrambled_encoding.h"
#include "tools/save/save_dump.h"
#include "tools/common/output_file.h"
#include "tools/common/tool_info.h"

namespace kobu::tools {
namespace {

// usage() spells these three values out for the user, so a change here needs one there.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

std::string usage() {
  return
    "Usage: kobu-save COMMAND ARGUMENTS...\n"
    "\n"
    "Script data files of Kobu Stage Shell games: save data and other files the scripts\n"
    "write, plain or scrambled.\n"
    "\n"
    "  kobu-save decode FILE OUT\n"
    "      Write the contents of the scrambled FILE as a plain file OUT.\n"
    "  kobu-save encode FILE OUT\n"
    "      Write the plain FILE as a scrambled file OUT (less than 16777216 bytes).\n"
    "  kobu-save dump [--scrambled] FILE\n"
    "      Show every variable record of a plain FILE (or of a scrambled one) as text:\n"
    "      its dimensions, each element's type and value, strings in UTF-8 with their bytes.\n"
    "  kobu-save --help | --version\n"
    "      Show this text, or the version.\n"
    "\n"
    "Exit status: 0 on success, 1 when the command fails, 2 for a wrong command line.\n"
    "\n"
    "The save folder, both encodings and the variable record: " + document_path("save-files.md") + "\n";
}

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// For a well-formed command that could not be carried out. No handler catches it by name: it
// reaches the one for std::exception, which prints the message without the usage text, so the
// message must explain the problem by itself.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> read_input(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure("cannot open " + path);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Failure("cannot read " + path);
  return bytes;
}

void write_output(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // An empty string means success; other text is the reason for the failure and goes to the user
  // as it is.
  const std::string problem =
      write_output_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!problem.empty()) throw Failure(problem);
}

std::vector<std::uint8_t> decoded(const std::string& path) {
  std::vector<std::uint8_t> contents;
  // Empty and Garbled both end in a Failure, so callers need no result check of their own.
  switch (data::decode_scrambled(read_input(path), contents)) {
    case data::DecodeResult::Decoded: return contents;
    case data::DecodeResult::Empty:
      throw Failure(path + " is no scrambled file with contents: its header gives 0 bytes");
    case data::DecodeResult::Garbled: break;
  }
  throw Failure(path + " is garbled: a position list names a position past the contents, or the file ends "
                "before the last list");
}

int decode(const std::vector<std::string>& args, std::ostream& out) {
  if (args.size() != 3) throw UsageError("decode needs a scrambled file and an output file");
  // Decoding is complete before the output is written, so a garbled input leaves an existing
  // output file untouched.
  const std::vector<std::uint8_t> contents = decoded(args[1]);
  write_output(args[2], contents);
  out << "decoded " << contents.size() << " bytes into " << args[2] << "\n";
  return kExitSuccess;
}

int encode(const std::vector<std::string>& args, std::ostream& out) {
  if (args.size() != 3) throw UsageError("encode needs a plain file and an output file");
  const std::vector<std::uint8_t> contents = read_input(args[1]);
  // The limit is exclusive: a file of exactly kScrambledLimit bytes is already refused.
  if (static_cast<std::int64_t>(contents.size()) >= data::kScrambledLimit) {
    throw Failure(args[1] + " is " + std::to_string(contents.size()) +
                  " bytes: a scrambled file holds less than 16777216 bytes (2^24), whose low byte is its key");
  }
  if (contents.empty()) throw Failure(args[1] + " is empty: the game refuses a scrambled file of 0 bytes");
  const std::vector<std::uint8_t> stored = data::encode_scrambled(contents);
  write_output(args[2], stored);
  out << "encoded " << contents.size() << " bytes as " << stored.size() << " bytes into " << args[2] << "\n";
  return kExitSuccess;
}

int dump(const std::vector<std::string>& args, std::ostream& out) {
  // With three arguments the middle one must be the option: "dump a b" leaves this false and fails
  // the count check below.
  const bool scrambled = args.size() == 3 && args[1] == "--scrambled";
  if (args.size() != 2 && !scrambled) throw UsageError("dump needs one file (and --scrambled before it for a scrambled one)");
  const std::string& file = args.back();
  // Either vector is a temporary that lives until the call has returned, so the span dump_records
  // takes stays valid throughout.
  dump_records(scrambled ? decoded(file) : read_input(file), out);
  return kExitSuccess;
}

}  // namespace

int run_kobu_save(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) throw UsageError("no command given");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
      out << usage();
      return kExitSuccess;
    }
    if (command == "--version") {
      out << tool_version_text("kobu-save");
      return kExitSuccess;
    }
    if (command == "decode") return decode(args, out);
    if (command == "encode") return encode(args, out);
    if (command == "dump") return dump(args, out);
    throw UsageError("unknown command \"" + command + "\"");
  } catch (const UsageError& e) {
    // This handler has to stay ahead of the one for std::exception, which would also match a
    // UsageError and turn status 2 into 1.
    err << "kobu-save: " << e.what() << "\n\n" << usage();
    return kExitUsage;
  } catch (const std::exception& e) {
    err << "kobu-save: " << e.what() << "\n";
    return kExitFailure;
  }
}

}  // namespace kobu::tools
