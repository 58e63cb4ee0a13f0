#include "data/resources.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <vector>

#include "data/archive_format.h"
#include "data/packed_stream.h"
#include "platform/text/text_encoding.h"

namespace kobu::data {
namespace {

using platform::sjis;
using Bytes = std::unique_ptr<std::uint8_t[]>;

// A table read that keeps failing is logged with counts 0 to this, then given up.
constexpr int kLastRetryCount = 3;

// Allocation failures (a huge file, a hostile size that got this far) are load failures,
// not exceptions.
Bytes allocate(std::size_t size) { return Bytes(new (std::nothrow) std::uint8_t[size]); }

bool path_fits(std::string_view path) { return path.size() <= kMaxPathBytes; }

// A name with a NUL inside could never reach a file: it ends there as a C string.
bool usable_name(std::string_view name) { return path_fits(name) && name.find('\0') == std::string_view::npos; }

// The size of an open file as the file system reports it; -1 when it cannot be told.
std::int64_t file_size(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return size;
}

// An existing file that is not a folder. On the system the games come from a folder
// cannot be opened as a file; here fopen would succeed on one and only the read fail.
bool is_file(platform::FileSystem& files, std::string_view path) {
  if (!path_fits(path)) return false;
  const std::uint32_t attributes = files.file_attributes(path);
  return attributes != platform::INVALID_FILE_ATTRIBUTES && (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) == 0;
}

DataFile open_for_reading(platform::FileSystem& files, std::string_view path) {
  if (!is_file(files, path)) return DataFile();
  return DataFile(files.open_file(path, "rb"));
}

struct SplitName {
  std::string_view archive;
  std::string_view member;
};

// The archive is the part before the first backslash; a 0x5C that is the second byte of
// a double-byte character belongs to that character.
std::optional<SplitName> split_name(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto b = static_cast<unsigned char>(name[i]);
    if (platform::is_cp932_lead_byte(b) && i + 1 < name.size()) {
      ++i;
      continue;
    }
    if (b == '\\') return SplitName{name.substr(0, i), name.substr(i + 1)};
  }
  return std::nullopt;
}

// An index or name table without its trailer.
struct Table {
  Bytes bytes;
  std::size_t size = 0;
};

struct Archive {
  std::string base;  // path without extension, the media root in front when found there
  Table index;
  Table names;
  std::size_t count = 0;
};

// One attempt: the whole file in one read. Fails when the size cannot be told or is
// below the trailer's, when memory runs out, or when the read comes back short.
bool read_whole_table(std::FILE* file, Table& table) {
  const std::int64_t size = file_size(file);
  if (size < static_cast<std::int64_t>(kTrailerSize)) return false;
  Bytes bytes = allocate(static_cast<std::size_t>(size));
  if (!bytes) return false;
  if (std::fread(bytes.get(), 1, static_cast<std::size_t>(size), file) != static_cast<std::size_t>(size)) return false;
  table.bytes = std::move(bytes);
  table.size = static_cast<std::size_t>(size) - kTrailerSize;
  return true;
}

std::string unpack_failure(const UnpackResult& result, const ArchiveEntry& entry) {
  switch (result.error) {
    case UnpackError::TruncatedEscape:
      return sjis("圧縮データが0xFFの直後で終わっています");
    case UnpackError::ReferenceBeforeStart:
      return sjis("圧縮データが展開位置") + std::to_string(result.produced) + sjis("で先頭より前を参照しています");
    case UnpackError::OutputOverrun:
      return sjis("圧縮データが展開後のサイズ") + std::to_string(entry.unpacked_size) + sjis("バイトを超えます");
    case UnpackError::OutputShort:
      return sjis("圧縮データが") + std::to_string(result.produced) + sjis("バイトで終わり、展開後のサイズ") +
             std::to_string(entry.unpacked_size) + sjis("バイトに足りません");
    case UnpackError::None:
      break;
  }
  return {};
}

void reject_member(base::Diagnostics& diagnostics, std::string_view archive_base, std::string_view member,
                   const std::string& reason) {
  diagnostics.write_log(sjis("アーカイブ「") + std::string(archive_base) + sjis("」のメンバー「") +
                            std::string(member) + sjis("」を読み込みません：") + reason,
                        sjis("アーカイブの内容が壊れています"));
}

class ArchiveReader {
 public:
  ArchiveReader(platform::FileSystem& files, base::Diagnostics& diagnostics)
      : files_(files), diagnostics_(diagnostics) {}

  // Steps common to loading and the existence test: the index from the install folder,
  // else from under the media root, which then also holds the name table and the data.
  bool open(std::string_view archive, const std::string& root, Archive& out) {
    out.base = archive;
    std::string path = out.base + std::string(kIndexExtension);
    DataFile file = open_for_reading(files_, path);
    if (!file) {
      out.base = root + std::string(archive);
      path = out.base + std::string(kIndexExtension);
      file = open_for_reading(files_, path);
      if (!file) return false;
    }
    if (!read_table(path, std::move(file), out.index)) return false;
    path = out.base + std::string(kNameTableExtension);
    file = open_for_reading(files_, path);
    if (!file) return false;
    if (!read_table(path, std::move(file), out.names)) return false;
    out.count = entry_count(out.index.size);
    return true;
  }

  // The name of entry `i`, or nullopt after logging why the member is rejected.
  std::optional<std::string_view> entry_name(const Archive& archive, std::size_t i, std::string_view member) {
    const ArchiveEntry entry = read_entry(archive.index.bytes.get(), i);
    const auto name = member_name_at(archive.names.bytes.get(), archive.names.size, entry.name_offset);
    if (name) return name;
    if (entry.name_offset >= archive.names.size) {
      reject(archive, member,
             sjis("項目") + std::to_string(i) + sjis("の名前の位置") + std::to_string(entry.name_offset) +
                 sjis("が名前表（") + std::to_string(archive.names.size) + sjis("バイト）の外です"));
    } else {
      reject(archive, member, sjis("項目") + std::to_string(i) + sjis("の名前が名前表の中で終わっていません"));
    }
    return std::nullopt;
  }

  void reject(const Archive& archive, std::string_view member, const std::string& reason) {
    reject_member(diagnostics_, archive.base, member, reason);
  }

 private:
  // Reads a table, reopening and retrying after each failed attempt; no table from a
  // failed attempt is kept.
  bool read_table(const std::string& path, DataFile file, Table& table) {
    for (int count = 0;; ++count) {
      if (read_whole_table(file.get(), table)) return true;
      diagnostics_.write_log(sjis("ファイル「") + path + sjis("」、エラーカウント") + std::to_string(count),
                             sjis("ファイル操作中にエラーが発生しました"));
      file.reset();
      if (count == kLastRetryCount) return false;
      file = open_for_reading(files_, path);
      if (!file) return false;
    }
  }

  platform::FileSystem& files_;
  base::Diagnostics& diagnostics_;
};

// The member's entry by binary search, in exactly these steps (an index out of order
// shows them). The middle always stays inside the table: updates happen only while
// lo < hi, so lo never passes hi + 1, and (lo + hi) / 2 truncates -1 / 2 to entry 0.
std::optional<std::size_t> search_member(ArchiveReader& reader, const Archive& archive, std::string_view member) {
  if (archive.count == 0) return std::nullopt;
  std::int64_t lo = 0;
  std::int64_t hi = static_cast<std::int64_t>(archive.count) - 1;
  std::int64_t mid = hi / 2;
  for (;;) {
    const auto name = reader.entry_name(archive, static_cast<std::size_t>(mid), member);
    if (!name) return std::nullopt;
    const int order = compare_member_names(*name, member);
    if (order == 0) return static_cast<std::size_t>(mid);
    if (lo >= hi) return std::nullopt;
    if (order > 0)
      hi = mid - 1;
    else
      lo = mid + 1;
    mid = (lo + hi) / 2;
  }
}

}  // namespace

Resources::Resources(platform::FileSystem& files, base::Diagnostics& diagnostics)
    : files_(files), diagnostics_(diagnostics) {}

void Resources::set_media_root(std::string_view root) {
  std::lock_guard lock(media_root_mutex_);
  media_root_ = root;
}

std::string Resources::media_root() const {
  std::lock_guard lock(media_root_mutex_);
  return media_root_;
}

DataFile Resources::open_data_file(std::string_view name) {
  try {
    if (!usable_name(name)) return DataFile();
    if (DataFile file = open_for_reading(files_, name)) return file;
    return open_for_reading(files_, media_root() + std::string(name));
  } catch (...) {
    return DataFile();
  }
}

std::int64_t Resources::load_resource(std::string_view name, std::unique_ptr<std::uint8_t[]>& data) {
  base::MemoryCharge unbounded;
  return load_resource(name, data, nullptr, unbounded);
}

std::int64_t Resources::load_resource(std::string_view name, std::unique_ptr<std::uint8_t[]>& data,
                                      base::MemoryBudget* budget, base::MemoryCharge& charge) {
  data.reset();
  charge.release();
  try {
    std::optional<Located> found = locate(name);
    if (!found) return -1;
    const std::string what = sjis("ファイル「") + std::string(name) + sjis("」");
    if (!found->member) {
      // The size the file system reports is charged before a byte is read.
      std::optional<base::MemoryCharge> held = base::charge_to(budget, found->size, what);
      if (!held) return kOverBudget;
      Bytes bytes = allocate(static_cast<std::size_t>(found->size));
      if (!bytes) return -1;
      const auto size = static_cast<std::size_t>(found->size);
      if (std::fread(bytes.get(), 1, size, found->file.get()) != size) return -1;
      data = std::move(bytes);
      charge = std::move(*held);
      return found->size;
    }

    const ArchiveEntry& entry = found->entry;
    // The stored bytes are held only while they are unpacked; both count until then.
    std::optional<base::MemoryCharge> held =
        base::charge_to(budget, std::int64_t{entry.stored_size} + entry.unpacked_size, what);
    if (!held) return kOverBudget;
    Bytes stored = allocate(entry.stored_size);
    if (!stored) return -1;
    if (std::fread(stored.get(), 1, entry.stored_size, found->file.get()) != entry.stored_size) return -1;
    found->file.reset();

    Bytes output = allocate(entry.unpacked_size);
    if (!output) return -1;
    const UnpackResult result = unpack_member(stored.get(), entry.stored_size, output.get(), entry.unpacked_size);
    if (result.error != UnpackError::None) {
      reject_member(diagnostics_, found->archive_base, found->member_name, unpack_failure(result, entry));
      return -1;
    }
    stored.reset();
    held->reduce_to(entry.unpacked_size);
    data = std::move(output);
    charge = std::move(*held);
    return static_cast<std::int64_t>(result.produced);
  } catch (...) {
    data.reset();
    charge.release();
    return -1;
  }
}

std::int64_t Resources::peek_resource(std::string_view name, std::size_t head_bytes, std::vector<std::uint8_t>& head) {
  head.clear();
  try {
    std::optional<Located> found = locate(name);
    if (!found) return -1;
    if (!found->member) {
      head.resize(static_cast<std::size_t>(std::min<std::int64_t>(found->size, static_cast<std::int64_t>(head_bytes))));
      if (std::fread(head.data(), 1, head.size(), found->file.get()) != head.size()) {
        head.clear();
        return -1;
      }
      return found->size;
    }
    // Every token gives at least one byte for at most two stored ones.
    const ArchiveEntry& entry = found->entry;
    const std::size_t wanted = std::min<std::size_t>(head_bytes, entry.unpacked_size);
    const std::size_t stored_bytes = std::min<std::size_t>(entry.stored_size, 2 * wanted);
    std::vector<std::uint8_t> stored(stored_bytes);
    if (std::fread(stored.data(), 1, stored.size(), found->file.get()) != stored.size()) return -1;
    head.resize(wanted);
    head.resize(unpack_prefix(stored.data(), stored.size(), head.data(), head.size()));
    return entry.unpacked_size;
  } catch (...) {
    head.clear();
    return -1;
  }
}

std::optional<Resources::Located> Resources::locate(std::string_view name) {
  if (!usable_name(name)) return std::nullopt;
  // One media root for the whole request, whatever a disc search does meanwhile.
  const std::string root = media_root();

  DataFile file = open_for_reading(files_, name);
  if (!file) file = open_for_reading(files_, root + std::string(name));
  if (file) {
    const std::int64_t size = file_size(file.get());
    if (size < 0) return std::nullopt;
    Located found;
    found.file = std::move(file);
    found.size = size;
    return found;
  }

  const auto split = split_name(name);
  if (!split) return std::nullopt;
  ArchiveReader reader(files_, diagnostics_);
  Archive archive;
  if (!reader.open(split->archive, root, archive)) return std::nullopt;
  const auto index = search_member(reader, archive, split->member);
  if (!index) return std::nullopt;
  const ArchiveEntry entry = read_entry(archive.index.bytes.get(), *index);
  // The tables are not needed any more; the data may be large.
  archive.index = {};
  archive.names = {};

  if (entry.unpacked_size > max_unpacked_size(entry.stored_size)) {
    reader.reject(archive, split->member,
                  sjis("展開後のサイズ") + std::to_string(entry.unpacked_size) + sjis("バイトが格納サイズ") +
                      std::to_string(entry.stored_size) + sjis("バイトの3倍を超えています"));
    return std::nullopt;
  }
  DataFile det = open_for_reading(files_, archive.base + std::string(kDataExtension));
  if (!det) return std::nullopt;
  // The stored size is checked against the file before anything is allocated for it;
  // this costs one seek to the end, no read.
  const std::int64_t det_size = file_size(det.get());
  if (det_size < 0) return std::nullopt;
  if (std::uint64_t{entry.data_offset} + entry.stored_size > static_cast<std::uint64_t>(det_size)) {
    reader.reject(archive, split->member,
                  sjis("格納データ（位置") + std::to_string(entry.data_offset) + sjis("、") +
                      std::to_string(entry.stored_size) + sjis("バイト）がデータファイル（") +
                      std::to_string(det_size) + sjis("バイト）の外です"));
    return std::nullopt;
  }
  if (std::fseek(det.get(), static_cast<long>(entry.data_offset), SEEK_SET) != 0) return std::nullopt;
  Located found;
  found.file = std::move(det);
  found.size = entry.unpacked_size;
  found.member = true;
  found.entry = entry;
  found.archive_base = archive.base;
  found.member_name = split->member;
  return found;
}

bool Resources::resource_exists(std::string_view name) {
  try {
    if (!usable_name(name)) return false;
    const std::string root = media_root();
    if (is_file(files_, name) || is_file(files_, root + std::string(name))) return true;

    const auto split = split_name(name);
    if (!split) return false;
    ArchiveReader reader(files_, diagnostics_);
    Archive archive;
    if (!reader.open(split->archive, root, archive)) return false;
    // Every entry in table order: this test does not rely on the index being sorted.
    for (std::size_t i = 0; i < archive.count; ++i) {
      const auto entry_name = reader.entry_name(archive, i, split->member);
      if (!entry_name) return false;
      if (compare_member_names(*entry_name, split->member) == 0) return true;
    }
    return false;
  } catch (...) {
    return false;
  }
}

}  // namespace kobu::data
