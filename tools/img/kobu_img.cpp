/*
 * Carries out one command line: the first argument picks the command, and the whole argument list
 * goes on to it, so a command's own operands start at index 1. Each command reads its input file
 * completely into memory, turns it into a Picture and reports from that; encode and decode also
 * write one output file. Nothing is shared between the commands but the small helpers above them.
 * Reports go to `out`, while usage errors and failed reads or writes go to `err`, and the returned
 * number becomes the command's result.
 */
#include "tools/img/kobu_img.h"

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <optional>
#include <sstream>

#include "tools/img/picture_encoder.h"
#include "tools/img/picture_files.h"
#include "tools/img/png_files.h"
#include "tools/common/output_file.h"
#include "tools/common/tool_info.h"

namespace kobu::tools {
namespace {

constexpr int kSuccess = 0, kFailure = 1, kUsage = 2;

std::string usage() {
  return "usage: kobu-img encode --fd|--fe [--alpha] IN OUT   FD or FE picture from a PNG or bitmap\n"
         "       kobu-img decode IN OUT.png                   PNG of what the runtime shows of IN\n"
         "       kobu-img info IN                             what a picture file holds\n"
         "       kobu-img --help | --version                  this text, or the version\n"
         "\n"
         "The tool: " +
         document_path("kobu-img.md") + "\nThe picture formats: " + document_path("picture-formats.md") + "\n";
}

// An empty file that opens is a success with an empty vector; only a failed open gives nothing,
// and its message is already printed, so callers just return.
std::optional<std::vector<std::uint8_t>> read_all(const std::string& path, std::ostream& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err << "kobu-img: cannot open " << path << "\n";
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// write_output_file answers with an empty string on success and otherwise with the problem's text,
// which is printed here once for all callers.
bool write_all(const std::string& path, const std::vector<std::uint8_t>& bytes, std::ostream& err) {
  const std::string problem =
      write_output_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!problem.empty()) err << "kobu-img: " << problem << "\n";
  return problem.empty();
}

// "N bytes, P% of the M bytes of the same picture as PNG"
std::string against_png(std::size_t bytes, const Picture& picture, bool with_alpha) {
  // The PNG is made in memory only to learn its size. When none can be made, the text stops after
  // the byte count; otherwise 500 bytes against a PNG of 2000 read "500 bytes, 25.0% of the 2000
  // bytes".
  const std::optional<std::vector<std::uint8_t>> png = write_png(picture, with_alpha);
  std::ostringstream s;
  s << bytes << " bytes";
  if (png) {
    s << ", " << std::fixed << std::setprecision(1) << 100.0 * double(bytes) / double(png->size()) << "% of the "
      << png->size() << " bytes of the same picture as PNG";
  }
  return s.str();
}

// Options may stand before, between or after the paths. Any word that is not an option counts as a
// path, so a mistyped option makes three paths and ends in the usage text. When both formats are
// given, the last one wins.
int encode(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<char> format;
  bool alpha = false;
  std::vector<std::string> paths;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--fd") format = 'D';
    else if (args[i] == "--fe") format = 'E';
    else if (args[i] == "--alpha") alpha = true;
    else paths.push_back(args[i]);
  }
  if (!format || paths.size() != 2) {
    err << usage();
    return kUsage;
  }
  const auto bytes = read_all(paths[0], err);
  if (!bytes) return kFailure;
  std::string error;
  const std::optional<Picture> picture = read_source_picture(*bytes, error);
  if (!picture) {
    err << "kobu-img: " << paths[0] << ": " << error << "\n";
    return kFailure;
  }
  EncodeStats stats;
  // The alpha plane depends on --alpha alone, not on picture->has_alpha: without the option the
  // alpha of an RGBA source is left out.
  const auto file = *format == 'D' ? encode_fd(*picture, alpha, &stats) : encode_fe(*picture, alpha, &stats);
  if (!file) {
    err << "kobu-img: " << paths[0] << ": too large for an F" << *format << " picture\n";
    return kFailure;
  }
  // Written before anything is reported, so a failed write leaves no success line on `out`.
  if (!write_all(paths[1], *file, err)) return kFailure;
  out << paths[1] << ": F" << *format << " " << picture->width << "x" << picture->height
      << (alpha ? " with alpha" : "") << ", " << against_png(file->size(), *picture, alpha) << "\n";
  out << "  operations:";
  // The map is ordered by name, so the operations print alphabetically.
  for (const auto& [name, count] : stats.operations) out << " " << name << " " << count << ";";
  out << "\n";
  return kSuccess;
}

int decode(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 3) {
    err << usage();
    return kUsage;
  }
  const auto bytes = read_all(args[1], err);
  if (!bytes) return kFailure;
  std::string error, note;
  const std::optional<Picture> picture = runtime_picture(*bytes, error, note);
  if (!picture) {
    err << "kobu-img: " << args[1] << ": " << error << "\n";
    return kFailure;
  }
  // Pixels a bitmap's colour key leaves undrawn stay transparent in the PNG.
  const bool holes =
      std::any_of(picture->pixels.begin(), picture->pixels.end(), [](std::uint32_t v) { return v >> 24 != 0xFF; });
  // The test for a bitmap matters: FD and FE pixels without an alpha plane have 0 in the top byte,
  // so `holes` alone would turn such a picture into a wholly transparent PNG.
  const bool with_alpha = picture->has_alpha || (file_kind(*bytes) == FileKind::Bitmap && holes);
  const auto png = write_png(*picture, with_alpha);
  if (!png) {
    err << "kobu-img: " << args[1] << ": a picture without pixels has no PNG\n";
    return kFailure;
  }
  if (!write_all(args[2], *png, err)) return kFailure;
  // A note does not make the command fail: a corrupt stream still gives a PNG and kSuccess, with
  // the note on `err`.
  if (!note.empty()) err << "kobu-img: " << args[1] << ": " << note << "\n";
  out << args[2] << ": " << picture->width << "x" << picture->height << (with_alpha ? " RGBA" : " RGB")
      << "\n";
  return kSuccess;
}

int info(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) {
    err << usage();
    return kUsage;
  }
  const auto bytes = read_all(args[1], err);
  if (!bytes) return kFailure;
  const FileKind kind = file_kind(*bytes);
  out << args[1] << ": " << kind_name(kind) << ", " << bytes->size() << " bytes\n";
  std::string error, note;
  std::optional<Picture> picture;
  // runtime_picture refuses PNG files, so they are read as encoder sources instead. An unknown
  // kind is not read at all, which leaves `error` empty for the text below.
  if (kind == FileKind::Png) picture = read_source_picture(*bytes, error);
  else if (kind != FileKind::Unknown) picture = runtime_picture(*bytes, error, note);
  if (!picture) {
    out << "  " << (error.empty() ? "the runtime does not know this file" : error) << "\n";
    // A file of a known kind that cannot be shown still counts as success, since its kind and the
    // reason were reported.
    return kind == FileKind::Unknown ? kFailure : kSuccess;
  }
  out << "  " << picture->width << "x" << picture->height << (picture->has_alpha ? ", with alpha" : "") << "\n";
  if (kind == FileKind::Bitmap) {
    // The bitmap header's depth field, low byte first: 0x18 and 0x00 give 24.
    const std::uint32_t bits = (*bytes)[0x1C] | ((*bytes)[0x1D] << 8);
    // The offset follows from the depth, not from the offset field in the file: 14 bytes of file
    // header and 40 of info header make 54, and a palette of 256 entries of 4 bytes brings 8-bit
    // files to 1078.
    out << "  " << bits << " bits per pixel; rows read from offset " << (bits == 8 ? 1078 : 54) << "\n";
  }
  if (!note.empty()) out << "  " << note << "\n";
  if (kind != FileKind::Png) out << "  " << against_png(bytes->size(), *picture, picture->has_alpha) << "\n";
  else {
    // A PNG is encoded both ways in memory just to compare sizes; a format that cannot hold the
    // picture loses its line without an error.
    const auto fd = encode_fd(*picture, picture->has_alpha);
    const auto fe = encode_fe(*picture, picture->has_alpha);
    if (fd) out << "  as FD: " << against_png(fd->size(), *picture, picture->has_alpha) << "\n";
    if (fe) out << "  as FE: " << against_png(fe->size(), *picture, picture->has_alpha) << "\n";
  }
  return kSuccess;
}

}  // namespace

int run_kobu_img(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << usage();
    return kUsage;
  }
  // Requested help goes to `out` with success, while the same text after a wrong command line goes
  // to `err` with kUsage. Arguments after --help or --version are ignored.
  if (args[0] == "--help" || args[0] == "-h") {
    out << usage();
    return kSuccess;
  }
  if (args[0] == "--version") {
    out << tool_version_text("kobu-img");
    return kSuccess;
  }
  if (args[0] == "encode") return encode(args, out, err);
  if (args[0] == "decode") return decode(args, out, err);
  if (args[0] == "info") return info(args, out, err);
  err << usage();
  return kUsage;
}

}  // namespace kobu::tools
