#pragma once
// Script files on disk: reading a whole file into a record, and writing a record out in
// one piece.
//
// A save never loses the previous one. The bytes go to a new temporary file of its own in
// the same folder, which is flushed to the disk together with its folder entry and then
// renamed over the old file in one step: a program that dies, a disk that fills or a
// write that fails half-way leaves the old file as it was (and at most a temporary file,
// which nothing reads). The temporary file is created afresh under a name nobody has
// taken, so a link planted beside the save is never written through, and the rename
// replaces the name itself, never a file a link at that name points to.
#include <cstdint>
#include <string>
#include <string_view>

#include "data/file_record.h"
#include "data/resources.h"
#include "data/scrambled_encoding.h"
#include "platform/files.h"

namespace kobu::data {

enum class SaveResult {
  Saved,
  NotCreated,   // the file could not be created or replaced (a read-only file or folder...)
  WriteFailed,  // a write, the flush to the disk or the closing failed: the disk may be full
  TooLarge,     // contents of 2^24 bytes or more cannot be scrambled
};

// What the name of the temporary file a save of `path` writes first starts with; a few
// random letters and digits follow.
std::string temporary_save_prefix(std::string_view path);

// Writes what `produce` hands to its sink as the new file at `path` (see above). A file
// at `path` that is write-protected is left alone (NotCreated), as overwriting it would.
SaveResult replace_file(platform::FileSystem& files, std::string_view path,
                        const std::function<bool(const ByteSink&)>& produce);

// The record's `length` bytes, as they are or scrambled, to its `path`.
SaveResult file_write_plain(platform::FileSystem& files, const FileRecord& record);
SaveResult file_write_scrambled(platform::FileSystem& files, const FileRecord& record);

enum class ReadResult {
  Read,
  NotOpened,  // no such file, or it cannot be read
  Garbled,    // scrambled data that cannot be decoded
};

// Reads the whole file at the record's path (through open_data_file) into its contents,
// position 0. On anything but Read the record keeps no contents.
ReadResult file_read_plain(Resources& resources, FileRecord& record);
ReadResult file_read_scrambled(Resources& resources, FileRecord& record);

}  // namespace kobu::data
