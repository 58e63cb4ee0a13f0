/*
 * Moves whole script files between disk and a FileRecord. Both readers load the file through
 * read_whole and hand the bytes to assign_contents, the scrambled one decoding them in between.
 * Both writers pass replace_file a callback that feeds the record's contents to a sink, so the
 * steps that protect the old file exist once for either format.
 */
#include "data/file_saving.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "data/save_folder.h"

namespace kobu::data {
namespace {

std::optional<std::vector<std::uint8_t>> read_whole(Resources& resources, std::string_view path) {
  DataFile file = resources.open_data_file(path);
  if (!file) return std::nullopt;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return std::nullopt;
  const long size = std::ftell(file.get());
  // The size comes from seeking to the end, so the second seek must rewind or fread would find
  // nothing.
  if (size < 0 || size > kMaxFileContents || std::fseek(file.get(), 0, SEEK_SET) != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  // An empty file passes, as 0 bytes read equals a size of 0; a short read drops everything.
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return std::nullopt;
  return bytes;
}

}  // namespace

std::string temporary_save_prefix(std::string_view path) { return std::string(path) + ".kobu-new-"; }

SaveResult replace_file(platform::FileSystem& files, std::string_view path,
                        const std::function<bool(const ByteSink&)>& produce) {
  // Checked up front because a rename may replace a file that is itself write-protected. A path
  // without attributes counts as a new file and goes on.
  const std::uint32_t attributes = files.file_attributes(path);
  if (attributes != platform::INVALID_FILE_ATTRIBUTES &&
      (attributes & (platform::FILE_ATTRIBUTE_READONLY | platform::FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    return SaveResult::NotCreated;
  }
  std::string temporary;
  std::FILE* file = files.create_unique_file(temporary_save_prefix(path), temporary);
  if (!file) return SaveResult::NotCreated;
  bool written = produce([file](std::span<const std::uint8_t> piece) {
    return piece.empty() || std::fwrite(piece.data(), 1, piece.size(), file) == piece.size();
  });
  // The call stands left of && so that it runs even after a failed write; likewise fclose below,
  // which must release the handle before the file is removed or renamed.
  written = files.sync_file(file) && written;
  written = std::fclose(file) == 0 && written;
  if (!written) {
    files.remove_file(temporary);
    return SaveResult::WriteFailed;
  }
  if (!files.rename_file(temporary, path)) {
    files.remove_file(temporary);
    return SaveResult::NotCreated;
  }
  // The new file is in place whatever this says; a folder that cannot be flushed only
  // leaves the rename to the system's own time.
  files.sync_directory(folder_of(path));
  return SaveResult::Saved;
}

SaveResult file_write_plain(platform::FileSystem& files, const FileRecord& record) {
  return replace_file(files, record.path, [&record](const ByteSink& sink) { return sink(record.contents()); });
}

SaveResult file_write_scrambled(platform::FileSystem& files, const FileRecord& record) {
  // Refused before replace_file runs, so an oversized record leaves the disk untouched.
  if (record.length >= kScrambledLimit) return SaveResult::TooLarge;
  return replace_file(files, record.path,
                      [&record](const ByteSink& sink) { return write_scrambled(record.contents(), sink); });
}

ReadResult file_read_plain(Resources& resources, FileRecord& record) {
  const std::optional<std::vector<std::uint8_t>> bytes = read_whole(resources, record.path);
  if (!bytes || !assign_contents(record, *bytes)) {
    // Drops whatever the record held before, so a failed read cannot pass off old contents as the
    // file's.
    assign_contents(record, {});
    return ReadResult::NotOpened;
  }
  return ReadResult::Read;
}

ReadResult file_read_scrambled(Resources& resources, FileRecord& record) {
  // Clearing first covers each early return below.
  assign_contents(record, {});
  const std::optional<std::vector<std::uint8_t>> stored = read_whole(resources, record.path);
  if (!stored) return ReadResult::NotOpened;
  std::vector<std::uint8_t> contents;
  switch (decode_scrambled(*stored, contents)) {
    case DecodeResult::Decoded: break;
    case DecodeResult::Empty: return ReadResult::NotOpened;
    case DecodeResult::Garbled: return ReadResult::Garbled;
  }
  return assign_contents(record, contents) ? ReadResult::Read : ReadResult::NotOpened;
}

}  // namespace kobu::data
