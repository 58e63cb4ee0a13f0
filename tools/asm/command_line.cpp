/*
 * Turns the argument lists of the two tools into calls of the assembler, the reference writer and
 * the disassembler, and their outcome into an exit status. Both entry points parse first, answer
 * help and version requests before any file is touched, then read the input and write the result.
 * Parsing writes its own error message, and the entry point adds the usage text after it and
 * returns 2. No state is kept between calls. A file that cannot be written ends the run with 1, so
 * files written earlier in that run stay on disk.
 */
#include "tools/asm/command_line.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "tools/asm/assembler.h"
#include "tools/asm/command_reference.h"
#include "tools/asm/disassembler.h"
#include "tools/common/output_file.h"
#include "tools/common/tool_info.h"

namespace kobu::tools::assembly {
namespace fs = std::filesystem;
namespace {

std::string asm_usage() {
  return "Usage: kobu-asm IN.s [-o OUT.o] [-I DIR]... [--depfile FILE]\n"
         "       kobu-asm --commands-md [-o OUT.md]\n"
         "\n"
         "Assembles a Kobu Stage Shell script into an object file.\n"
         "\n"
         "  -o OUT.o          the object file to write (default: IN with the extension .o)\n"
         "  -I DIR            look for .include files in DIR when they are not beside the\n"
         "                    including file (may be given several times)\n"
         "  --depfile FILE    also write the files read, as a make rule for OUT.o\n"
         "                    (OUT.o.map is always written beside OUT.o: the source line of\n"
         "                    each instruction, the labels and variable names, for debuggers)\n"
         "  --commands-md     write the reference of every command (commands.md of the\n"
         "                    documents) to OUT.md or standard output instead of assembling\n"
         "  --version         show the version\n"
         "  --help            show this text\n"
         "\n"
         "Errors are written as FILE:LINE: MESSAGE. Exit status: 0 on success, 1 when the\n"
         "assembly fails, 2 for a wrong command line.\n"
         "\n"
         "The assembly language: " +
         document_path("assembly.md") + "\nEvery command: " + document_path("commands.md") + "\n";
}

std::string dis_usage() {
  return "Usage: kobu-dis IN.o [-o OUT.s]\n"
         "\n"
         "Turns a Kobu Stage Shell object file back into assembly text; assembling that text\n"
         "gives the same bytes.\n"
         "\n"
         "  -o OUT.s    the text file to write (default: standard output)\n"
         "  --version   show the version\n"
         "  --help      show this text\n"
         "\n"
         "Exit status: 0 on success, 1 when a file cannot be read or written, 2 for a wrong\n"
         "command line.\n"
         "\n"
         "The assembly language: " +
         document_path("assembly.md") + "\n";
}

// Writes the file; false (and the reason on `err`) when it cannot be written.
bool write_file(const fs::path& path, const std::string& bytes, std::ostream& err) {
  // The returned text doubles as the status: empty means the file was written.
  const std::string problem = write_output_file(path, bytes);
  if (!problem.empty()) err << "kobu-asm: " << problem << "\n";
  return problem.empty();
}

// Make's spelling of a path in a rule: blanks and '#' escaped.
std::string make_path(const std::string& path) {
  std::string s;
  for (char c : path) {
    if (c == ' ' || c == '#') s += '\\';
    if (c == '$') s += '$';
    s += c;
  }
  return s;
}

// After a successful parse, `input` is empty only when help, version or commands_md is set. The
// entry points handle those cases first, which is why they can dereference `input` afterwards
// without a test.
struct Arguments {
  std::optional<std::string> input;
  std::optional<std::string> output;
  std::optional<std::string> depfile;
  std::vector<fs::path> include_dirs;
  bool help = false;
  bool version = false;
  bool commands_md = false;
};

// nullopt after writing the reason to err.
std::optional<Arguments> parse(const std::vector<std::string>& args, bool assembler, std::ostream& err) {
  Arguments a;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as the option's value and moves the loop's own index past it, so the
    // value is not parsed again as an option. For `-o x.o` at index 0, i becomes 1 here and 2 at
    // the loop's step. The value is taken whatever it looks like: `-o --help` names a file
    // `--help`.
    const auto value = [&](const char* option) -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        err << option << " needs a value\n";
        return std::nullopt;
      }
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      a.help = true;
    } else if (arg == "--version") {
      a.version = true;
    } else if (arg == "-o") {
      // A repeated -o replaces the earlier value, whereas each -I adds a directory and keeps the
      // order given.
      if (!(a.output = value("-o"))) return std::nullopt;
    } else if (assembler && arg == "-I") {
      const auto dir = value("-I");
      if (!dir) return std::nullopt;
      a.include_dirs.emplace_back(*dir);
    } else if (assembler && arg.starts_with("-I") && arg.size() > 2) {
      a.include_dirs.emplace_back(arg.substr(2));
    } else if (assembler && arg == "--commands-md") {
      a.commands_md = true;
    } else if (assembler && arg == "--depfile") {
      // Reached by the disassembler for -I, --depfile and --commands-md too, since their branches
      // require `assembler`. A lone "-" is one character long and passes on as an input name.
      if (!(a.depfile = value("--depfile"))) return std::nullopt;
    } else if (arg.size() > 1 && arg[0] == '-') {
      err << "unknown option " << arg << "\n";
      return std::nullopt;
    } else if (a.input) {
      err << "only one input file can be given\n";
      return std::nullopt;
    } else {
      a.input = arg;
    }
  }
  // These checks wait until the loop is done because options and input may come in either order.
  // This one applies even when --help is present; the next one lets help and version pass without
  // an input.
  if (a.commands_md && a.input) {
    err << "--commands-md takes no input file\n";
    return std::nullopt;
  }
  if (!a.help && !a.version && !a.commands_md && !a.input) {
    err << "no input file given\n";
    return std::nullopt;
  }
  return a;
}

}  // namespace

int run_kobu_asm(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto a = parse(args, true, err);
  if (!a) {
    err << asm_usage();
    return kExitUsage;
  }
  if (a->help) {
    out << asm_usage();
    return kExitSuccess;
  }
  if (a->version) {
    out << tool_version_text("kobu-asm");
    return kExitSuccess;
  }
  // Comes before the assembling steps because there is no input to dereference in this mode.
  if (a->commands_md) {
    const std::string md = command_reference_markdown();
    if (!a->output) {
      out << md;
      return kExitSuccess;
    }
    return write_file(*a->output, md, err) ? kExitSuccess : kExitFailure;
  }
  AssemblyOptions options;
  options.include_dirs = a->include_dirs;
  // Assembly finishes before the first output is opened, so a source with errors leaves an
  // existing object file untouched.
  const AssemblyResult result = assemble_file(*a->input, options);
  if (!result.ok()) {
    err << result.error_text();
    return kExitFailure;
  }
  // The default output lies beside the input: `dir/a.s` gives `dir/a.o`.
  const fs::path output = a->output ? fs::path(*a->output) : fs::path(*a->input).replace_extension(".o");
  if (!write_file(output, std::string(result.image.begin(), result.image.end()), err)) return kExitFailure;
  // Beside the object, for debuggers; the object's bytes do not depend on it.
  fs::path map_path = output;
  // Appends to the whole name, so `a.o` gives `a.o.map`; replacing the extension would give
  // `a.map`.
  map_path += ".map";
  if (!write_file(map_path, line_map_text(result.line_map), err)) return kExitFailure;
  if (a->depfile) {
    // The object is the only target. With sources a.s and b.s the rule reads `a.o: a.s b.s`. It is
    // written last, so a run that fails on the object or the map writes no new rule.
    std::string rule = make_path(output.string()) + ":";
    for (const std::string& s : result.sources) rule += " " + make_path(s);
    if (!write_file(*a->depfile, rule + "\n", err)) return kExitFailure;
  }
  return kExitSuccess;
}

int run_kobu_dis(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto a = parse(args, false, err);
  if (!a) {
    err << dis_usage();
    return kExitUsage;
  }
  if (a->help) {
    out << dis_usage();
    return kExitSuccess;
  }
  if (a->version) {
    out << tool_version_text("kobu-dis");
    return kExitSuccess;
  }
  std::error_code ec;
  std::ifstream in(*a->input, std::ios::binary);
  // On some platforms a directory opens as a stream without an error, hence the second test.
  // Passing `ec` makes that test return false instead of throwing when the path cannot be
  // examined.
  if (!in || !fs::is_regular_file(*a->input, ec)) {
    err << *a->input << ": cannot read the file\n";
    return kExitFailure;
  }
  // Binary mode and stream buffer iterators keep every byte, blanks and line ends included. The
  // extra parentheses around the first iterator stop the line from being parsed as a function
  // declaration.
  const std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    err << *a->input << ": cannot read the file\n";
    return kExitFailure;
  }
  const std::string text = disassemble(image);
  if (!a->output) {
    out << text;
    return kExitSuccess;
  }
  if (!write_file(*a->output, text, err)) return kExitFailure;
  return kExitSuccess;
}

}  // namespace kobu::tools::assembly
