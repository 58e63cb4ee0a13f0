/*
 * Loads an archive's index, name table and data file into memory and then answers questions about
 * entries by their position in the index. The constructor cuts the trailers off the two tables and
 * decodes the index once; damage inside a single entry does not stop it, but is found by problem()
 * when that entry is asked about. unpack() runs problem() first, so packed data is read only from
 * a range already checked. Nothing changes after construction, and an entry number must be below
 * size(), which the accessors do not test.
 */
#include "tools/arc/archive_reader.h"

#include <fstream>
#include <iterator>

#include "data/packed_stream.h"
#include "platform/text/text_encoding.h"
#include "tools/arc/archive_error.h"
#include "tools/common/escaped_text.h"

namespace kobu::tools {
namespace fs = std::filesystem;
namespace {

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ArchiveError("cannot open " + path.string());
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ArchiveError("cannot read " + path.string());
  return bytes;
}

std::vector<std::uint8_t> read_table(const fs::path& path, const char* what) {
  std::vector<std::uint8_t> bytes = read_bytes(path);
  // A file of exactly 4 bytes passes and leaves an empty table; with 3 bytes the subtraction below
  // would wrap around, so it is refused here.
  if (bytes.size() < data::kTrailerSize) {
    throw ArchiveError(path.string() + ": " + what + " of " + std::to_string(bytes.size()) +
                       " bytes is shorter than its 4-byte trailer");
  }
  bytes.resize(bytes.size() - data::kTrailerSize);
  return bytes;
}

const char* unpack_error_text(data::UnpackError error) {
  switch (error) {
    case data::UnpackError::TruncatedEscape:
      return "packed data ends after a lone 0xFF";
    case data::UnpackError::ReferenceBeforeStart:
      return "packed data refers before the start of the member";
    case data::UnpackError::OutputOverrun:
      return "packed data unpacks to more than the stated size";
    case data::UnpackError::OutputShort:
      return "packed data unpacks to less than the stated size";
    case data::UnpackError::None:
      break;
  }
  return "";
}

}  // namespace

ArchiveContents::ArchiveContents(const fs::path& base) {
  const std::vector<std::uint8_t> index = read_table(find_archive_file(base, data::kIndexExtension), "index");
  names_ = read_table(find_archive_file(base, data::kNameTableExtension), "name table");
  data_ = read_bytes(find_archive_file(base, data::kDataExtension));
  const std::size_t count = data::entry_count(index.size());
  stray_index_bytes_ = index.size() - count * data::kEntrySize;
  entries_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) entries_.push_back(data::read_entry(index.data(), i));
}

std::optional<std::string_view> ArchiveContents::name(std::size_t i) const {
  // The view points into names_, so it must not outlive this object.
  return data::member_name_at(names_.data(), names_.size(), entries_[i].name_offset);
}

std::string ArchiveContents::problem(std::size_t i) const {
  const data::ArchiveEntry& e = entries_[i];
  if (e.name_offset >= names_.size()) {
    return "name offset " + std::to_string(e.name_offset) + " lies outside the name table (" +
           std::to_string(names_.size()) + " bytes)";
  }
  if (!name(i)) return "name is not ended by a NUL inside the name table";
  // Added in 64 bits: offset 4294967290 with 10 stored bytes makes 4294967300, where a 32-bit sum
  // would wrap to 4 and pass.
  if (std::uint64_t{e.data_offset} + e.stored_size > data_.size()) {
    return "stored data (offset " + std::to_string(e.data_offset) + ", " + std::to_string(e.stored_size) +
           " bytes) lies outside the data file (" + std::to_string(data_.size()) + " bytes)";
  }
  // Keeps a damaged size field from making unpack() allocate up to 4 GiB for a member of a few
  // bytes.
  if (e.unpacked_size > data::max_unpacked_size(e.stored_size)) {
    return "unpacked size " + std::to_string(e.unpacked_size) + " is more than three times the stored size " +
           std::to_string(e.stored_size);
  }
  return {};
}

std::vector<std::uint8_t> ArchiveContents::unpack(std::size_t i) const {
  if (std::string p = problem(i); !p.empty()) throw ArchiveError(p);
  const data::ArchiveEntry& e = entries_[i];
  std::vector<std::uint8_t> out(e.unpacked_size);
  const data::UnpackResult result =
      data::unpack_member(data_.data() + e.data_offset, e.stored_size, out.data(), out.size());
  if (result.error != data::UnpackError::None) {
    throw ArchiveError(std::string(unpack_error_text(result.error)) + " (at unpacked byte " +
                       std::to_string(result.produced) + " of " + std::to_string(e.unpacked_size) + ")");
  }
  return out;
}

std::string display_name(std::string_view cp932) { return escaped_text(platform::cp932_to_utf8(cp932)); }

}  // namespace kobu::tools
