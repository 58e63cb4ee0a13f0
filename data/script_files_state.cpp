// The files scripts have open, in a save state: a file being written is kept with what
// was written so far, a read file with its contents as they were read (the file on disk
// may have changed since), so that the restored game reads and writes on where it was.
#include "data/script_files.h"

#include "data/save_folder.h"

namespace kobu::data {
namespace {

// Handles are positive and counted in 32 bits.
constexpr std::size_t kMaxOpenFiles = 1u << 20;

}  // namespace

void ScriptFiles::save_state(base::StateWriter& out) const {
  out.i64(next_handle_);
  out.u8(scrambled_warning_shown_ ? 1 : 0);
  out.u32(static_cast<std::uint32_t>(open_.size()));
  for (const auto& [handle, record] : open_) {
    out.i32(handle);
    out.i32(record->mode);
    out.i32(record->position);
    out.text(record->path);
    out.block(record->contents());
  }
}

bool ScriptFiles::read_state(base::StateReader& in, OpenFiles& out) {
  OpenFiles files;
  files.next_handle = in.i64();
  files.scrambled_warning_shown = in.u8() != 0;
  in.expect(files.next_handle >= 1 && files.next_handle <= std::int64_t{INT32_MAX} + 1);
  const std::size_t n = in.count(kMaxOpenFiles, 16);
  for (std::size_t i = 0; i < n && in.ok(); ++i) {
    auto record = std::make_unique<FileRecord>();
    const std::int32_t handle = in.i32();
    record->mode = in.i32();
    record->position = in.i32();
    record->path = in.text(kMaxPathBytes);
    const std::span<const std::uint8_t> contents = in.block(static_cast<std::size_t>(kMaxFileContents));
    if (!in.expect(handle >= 1 && record->mode >= 0 && record->mode <= 7 && record->position >= 0 &&
                   !files.records.contains(handle)))
      break;
    const std::int32_t position = record->position;
    // The capacity is the contents' length rounded up, as the record had it.
    if (!contents.empty() && !assign_contents(*record, contents)) {
      in.fail();
      break;
    }
    record->position = position;
    files.records.emplace(handle, std::move(record));
  }
  if (!in.ok()) return false;
  out = std::move(files);
  return true;
}

void ScriptFiles::restore_state(OpenFiles& files) {
  open_ = std::move(files.records);
  // A file being written in the save folder has its folders there, as when it was opened
  // (this run may never have made them).
  const std::string saves = save_folder() + "\\";
  for (const auto& [handle, record] : open_)
    if (is_write_mode(record->mode) && record->path.starts_with(saves)) create_folders_of(files_, record->path);
  next_handle_ = files.next_handle;
  scrambled_warning_shown_ = files.scrambled_warning_shown;
}

}  // namespace kobu::data
