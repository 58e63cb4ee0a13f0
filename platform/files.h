#pragma once
// Files by engine path. Engine paths are CP932 byte strings that use backslashes
// ("obj\tarnwick.o", "U:\Pellorin\KOBU\save.dat"); one may start with a drive, each drive
// a folder the platform gives it whatever bytes its disk name holds, or with a backslash
// (the disk's root), and the others start at the platform's current directory. Game data
// comes from discs and Windows disks, where names are case-insensitive, so every existing
// component is matched without regard to letter case.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace kobu::platform {

inline constexpr std::uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
inline constexpr std::uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr std::uint32_t FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr std::uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The path on the disk (UTF-8) for an engine path. Components that exist are matched
  // case-insensitively; the rest are converted as written, so a new file can be created.
  // Empty (which every call refuses) when the path names no file: a drive without a folder,
  // a NUL byte.
  virtual std::string native_path(std::string_view engine_path) = 0;
  // The engine path (CP932) of a disk path; nullopt when it cannot be named (a part of it
  // outside the drives' own folders has no CP932 spelling).
  virtual std::optional<std::string> engine_path(std::string_view native_path) = 0;

  // FILE_ATTRIBUTE_READONLY marks a file this program may not write, or whose owner has
  // taken the write permission away (which protects it from the superuser too).
  virtual std::uint32_t file_attributes(std::string_view engine_path) = 0;
  // fopen on the resolved path; mode as for fopen ("rb", "ab", "wb", ...). Only a regular
  // file opens: a pipe, a device or a folder gives nullptr at once, as a file that cannot
  // be read. Reading follows a symbolic link to its file; writing never goes through one.
  virtual std::FILE* open_file(std::string_view engine_path, const char* mode) = 0;
  // A new, empty file open for writing ("wb"), named `engine_prefix` followed by a few
  // random letters and digits, in the prefix's folder. It is never a name that exists
  // (a symbolic link included), so nothing else is written. Its engine path goes to
  // `created`; nullptr when no file can be made there.
  virtual std::FILE* create_unique_file(std::string_view engine_prefix, std::string& created) = 0;
  virtual bool create_directory(std::string_view engine_path) = 0;
  virtual bool remove_file(std::string_view engine_path) = 0;
  // Renames a file; an existing file at `to` is replaced in the same step, so a reader
  // sees either the old file or the new one, never a mixture or nothing.
  virtual bool rename_file(std::string_view from, std::string_view to) = 0;
  // Writes what the stream holds to the file and waits until the disk has it; false when
  // either fails.
  virtual bool sync_file(std::FILE* file) = 0;
  // Waits until the disk holds the folder's entries (a file just renamed into it).
  virtual bool sync_directory(std::string_view engine_path) = 0;
  // When a file was last written, in local time; nullopt when it cannot be told.
  virtual std::optional<LocalTime> last_write_time(std::string_view engine_path) = 0;
  // Names (CP932) of the entries of a folder, "." and ".." left out, in the disk's order.
  virtual std::vector<std::string> list_directory(std::string_view engine_path) = 0;

  // Makes the game's folder on the disk (empty: the folder the program was started in) the
  // install folder and the current directory. Its engine path, or nullopt when it is no
  // folder.
  virtual std::optional<std::string> enter_install_folder(std::string_view native_folder) = 0;
  // The current directory (engine path, no trailing separator).
  virtual std::string current_directory() = 0;
  // False when the path is no folder (the current directory stays).
  virtual bool set_current_directory(std::string_view engine_path) = 0;
  // The program file's engine path; nullopt when it cannot be told or named.
  virtual std::optional<std::string> executable_path() = 0;
  // The per-user application-data folder (engine path, no trailing separator).
  virtual std::string app_data_folder() = 0;
};

}  // namespace kobu::platform
