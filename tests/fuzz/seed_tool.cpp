// Turns the tools' output into seed inputs for the targets whose inputs are framed:
//   seed_tool archive BASE OUT      BASE.at2/.nme/.det as one input of the archive target
//   seed_tool members BASE FOLDER   each member's stored data as an input of member_unpack,
//                                   named after the archive and the entry
//   seed_tool head IN OUT N         the first N bytes of a file
//   seed_tool records TEXT PLAIN RECORDS
//                                   files of variable records as the file commands write
//                                   them (strings from the file TEXT): each one as it is in
//                                   the folder PLAIN and, after a pool size, in RECORDS
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "data/archive_format.h"
#include "data/variable_record.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace data = kobu::data;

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

data::StoredElement element(std::int32_t type, std::uint32_t payload, std::string bytes = {}) {
  return {type, payload, std::move(bytes)};
}

// Variables of every shape and element type, some elements without a value.
void records(const std::string& text_path, const std::string& plain, const std::string& with_pool) {
  using data::StoredVariable;
  const Bytes text = read_bytes(text_path);
  auto text_part = [&text](std::size_t from, std::size_t n) {
    std::string s(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())),
                  text.begin() + static_cast<std::ptrdiff_t>(std::min(from + n, text.size())));
    return s + '\0';
  };
  const std::vector<std::pair<std::string, std::vector<StoredVariable>>> files = {
      {"counts", {{0, 0, {element(1, 12)}}, {0, 0, {element(1, 0xFFFFFFF9u)}}}},
      {"real", {{0, 0, {element(2, 0x40490FDBu)}}}},
      {"text", {{0, 0, {element(3, 0, text_part(0, 200))}}}},
      {"list", {{5, 0, {element(1, 7), element(3, 0, text_part(200, 40)), {}, element(2, 0x3F800000u)}}}},
      {"grid", {{-3, 2, {element(1, 1), element(1, 2), element(1, 3), element(4, 9), element(6, 10), element(8, 11)}}}},
      {"other_types", {{2, 0, {element(5, 0), element(7, 0)}}, {0, 0, {}}}},
  };
  for (const auto& [name, variables] : files) {
    kobu::data::FileRecord record;
    for (const StoredVariable& v : variables)
      if (!kobu::data::write_variable_record(record, v)) throw std::runtime_error("cannot write a record");
    const std::span<const std::uint8_t> contents = record.contents();
    write_bytes(plain + "/" + name, Bytes(contents.begin(), contents.end()));
    Bytes prefixed = {0x00, 0x10, 0x00, 0x00};  // a pool of 4096 values
    prefixed.insert(prefixed.end(), contents.begin(), contents.end());
    write_bytes(with_pool + "/" + name, prefixed);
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
    } else if (args.size() == 4 && args[0] == "records") {
      records(args[1], args[2], args[3]);
    } else {
      std::fputs("usage: seed_tool archive BASE OUT | members BASE FOLDER | head IN OUT N | records TEXT PLAIN RECORDS\n",
                 stderr);
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "seed_tool: %s\n", e.what());
    return 1;
  }
  return 0;
}
