// Turns the tools' output into seed inputs for the targets whose inputs are framed:
//   seed_tool archive BASE OUT      BASE.at2/.nme/.det as one input of the archive target
//   seed_tool members BASE FOLDER   each member's stored data as an input of member_unpack,
//                                   named after the archive and the entry
//   seed_tool head IN OUT N         the first N bytes of a file
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/archive_format.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void append_u16(Bytes& out, std::size_t v) {
  if (v > 0xFFFF) throw std::runtime_error("a part too large for a 16-bit size");
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void archive(const std::string& base, const std::string& out_path) {
  const Bytes index = read_bytes(base + ".at2"), names = read_bytes(base + ".nme"), stored = read_bytes(base + ".det");
  Bytes out;
  append_u16(out, index.size());
  append_u16(out, names.size());
  out.insert(out.end(), index.begin(), index.end());
  out.insert(out.end(), names.begin(), names.end());
  out.insert(out.end(), stored.begin(), stored.end());
  write_bytes(out_path, out);
}

void members(const std::string& base, const std::string& folder) {
  const Bytes index = read_bytes(base + ".at2"), stored = read_bytes(base + ".det");
  const std::size_t count = kobu::data::entry_count(index.size() - kobu::data::kTrailerSize);
  for (std::size_t i = 0; i < count; ++i) {
    const kobu::data::ArchiveEntry e = kobu::data::read_entry(index.data(), i);
    if (e.unpacked_size > 0xFFFF || std::size_t{e.data_offset} + e.stored_size > stored.size()) continue;
    Bytes out;
    append_u16(out, e.unpacked_size);
    out.insert(out.end(), stored.begin() + e.data_offset, stored.begin() + e.data_offset + e.stored_size);
    write_bytes(folder + "/" + std::filesystem::path(base).filename().string() + "-" + std::to_string(i), out);
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "archive") archive(args[1], args[2]);
    else if (args.size() == 3 && args[0] == "members") members(args[1], args[2]);
    else if (args.size() == 4 && args[0] == "head") {
      Bytes bytes = read_bytes(args[1]);
      bytes.resize(std::min<std::size_t>(bytes.size(), std::stoul(args[3])));
      write_bytes(args[2], bytes);
    } else {
      std::fputs("usage: seed_tool archive BASE OUT | members BASE FOLDER | head IN OUT N\n", stderr);
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "seed_tool: %s\n", e.what());
    return 1;
  }
  return 0;
}
