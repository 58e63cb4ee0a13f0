/*
 * Keeps the files a script has open as in-memory records, each under a numeric handle. Opening for
 * reading loads the whole contents at once, while opening for writing touches the disk at most to
 * make folders; the contents are written only when the handle is closed. A read that fails
 * therefore shows at open, a save that fails at close, as a message and not as a return value.
 */
#include "data/script_files.h"

#include <cstdio>
#include <new>

#include "data/file_saving.h"
#include "data/save_folder.h"
#include "platform/text/text_encoding.h"

namespace kobu::data {
namespace {

using platform::sjis;

// "%s" in a CP932 message filled with a CP932 path.
std::string with_path(std::string_view utf8_format, const std::string& path) {
  // Only the first "%s" is replaced, and the path goes in as plain text, so a percent sign inside
  // it is harmless.
  const std::string format = sjis(utf8_format);
  const std::size_t at = format.find("%s");
  if (at == std::string::npos) return format;
  return format.substr(0, at) + path + format.substr(at + 2);
}

constexpr const char* kNotCreatedText =
    "ファイル『%s』のセーブに失敗しました\n"
    "\t１）ファイルが書き込み禁止属性になっている\n"
    "\t２）ドライブが書き込み禁止設定になっている（リムーバブルメディアなど）\n"
    "\t３）インストールフォルダに障害がある（ＣＤのインストーラでチェックしてください）\n"
    "といった原因が考えられます";
// Differs from the text above by naming a full drive as the first possible cause.
constexpr const char* kWriteFailedText =
    "ファイル『%s』のセーブに失敗しました\n"
    "\t１）ドライブの空き容量が不足している\n"
    "\t２）ファイルが書き込み禁止属性になっている\n"
    "\t３）ドライブが書き込み禁止設定になっている（リムーバブルメディアなど）\n"
    "\t４）インストールフォルダに障害がある（ＣＤのインストーラでチェックしてください）\n"
    "といった原因が考えられます";

}  // namespace

ScriptFiles::ScriptFiles(platform::FileSystem& files, platform::Dialogs& dialogs, const base::Settings& settings,
                         base::HostState& state, base::Diagnostics& diagnostics, Resources& resources)
    : files_(files),
      dialogs_(dialogs),
      settings_(settings),
      state_(state),
      diagnostics_(diagnostics),
      resources_(resources) {}

// Unqualified, the call would find this member again instead of the free function, hence data::.
std::string ScriptFiles::save_folder() { return data::save_folder(settings_, files_); }

// A folder of that name counts too, since only the presence of attributes is tested.
bool ScriptFiles::in_save_folder(std::string_view name) {
  return files_.file_attributes(save_folder() + "\\" + std::string(name)) !=
         platform::INVALID_FILE_ATTRIBUTES;
}

// After INT32_MAX the count starts again at 1 and passes over handles still open, so two open
// records can't share one.
std::int32_t ScriptFiles::next_free_handle() {
  for (;;) {
    if (next_handle_ > INT32_MAX) next_handle_ = 1;
    const auto handle = static_cast<std::int32_t>(next_handle_++);
    if (!open_.contains(handle)) return handle;
  }
}

std::int32_t ScriptFiles::open(std::string_view name, std::int32_t mode) {
  try {
    return open_record(name, mode);
  } catch (const std::bad_alloc&) {
    return -1;  // a file too large to hold
  }
}

std::int32_t ScriptFiles::open_record(std::string_view name, std::int32_t mode) {
  if (mode < 0 || mode > 7) return -1;
  auto record = std::make_unique<FileRecord>();
  // Modes 0 to 3 use the data folder and 4 to 7 the save folder; the low two bits give the kind of
  // access. Mode 6 is thus kind 2 in the save folder.
  record->path = (mode < 4 ? settings_.data_folder : save_folder()) + "\\" + std::string(name);
  record->mode = mode & 3;
  // The path is kept in a 260-byte field with its NUL; a longer one would name another file.
  if (record->path.size() > kMaxPathBytes) return -1;
  if (is_write_mode(record->mode)) {
    // Missing folders are made only for the save folder; for the data folder nothing is created
    // here.
    if (mode >= 4) create_folders_of(files_, record->path);
  } else if (is_scrambled_mode(record->mode)) {
    const ReadResult read = file_read_scrambled(resources_, *record);
    if (read == ReadResult::Garbled) diagnostics_.show_warning(sjis("データが化けています"), sjis("ゲームデータの読み込み"));
    if (read != ReadResult::Read) return -1;
  } else if (file_read_plain(resources_, *record) != ReadResult::Read) {
    return -1;
  }
  // Reached only once reading has succeeded, so a failed open uses up no handle.
  const std::int32_t handle = next_free_handle();
  open_.emplace(handle, std::move(record));
  return handle;
}

void ScriptFiles::report_scrambled_failure(const std::string& path, bool disk_may_be_full) {
  // One warning covers all later scrambled saves that fail, whatever their path; plain saves
  // report each failure.
  if (scrambled_warning_shown_) return;
  scrambled_warning_shown_ = true;
  diagnostics_.show_warning(with_path(disk_may_be_full ? kWriteFailedText : kNotCreatedText, path),
                            sjis("セーブデータの保存"));
}

void ScriptFiles::close(std::int32_t handle) {
  const auto it = open_.find(handle);
  if (it == open_.end()) return;
  // The record goes whatever the save does.
  const std::unique_ptr<FileRecord> record = std::move(it->second);
  // From here find gives null for this handle, even if the save below fails, and the contents go
  // with the record.
  open_.erase(it);
  if (record->mode == kPlainWrite) {
    if (file_write_plain(files_, *record) != SaveResult::Saved) {
      dialogs_.message_box(state_.main_window, with_path("ファイル『%s』のセーブに失敗しました", record->path),
                                      "error on writefile", platform::MB_OK);
    }
  } else if (record->mode == kScrambledWrite) {
    switch (file_write_scrambled(files_, *record)) {
      case SaveResult::Saved: break;
      case SaveResult::WriteFailed: report_scrambled_failure(record->path, true); break;
      // Contents the encoding cannot hold are refused before anything is written, as a
      // file that cannot be created is.
      case SaveResult::NotCreated:
      case SaveResult::TooLarge: report_scrambled_failure(record->path, false); break;
    }
  }
}

// The map still owns the record: the pointer is good only until close is called for the handle.
FileRecord* ScriptFiles::find(std::int32_t handle) {
  const auto it = open_.find(handle);
  return it == open_.end() ? nullptr : it->second.get();
}

}  // namespace kobu::data
