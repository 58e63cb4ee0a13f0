#pragma once
// Game data by name. A data file is named by a relative engine path such as
// "obj\tarnwick.o" or "bgm\title.ogg" and is looked for, in this order:
//   1. a loose file in the install folder (the platform's current directory),
//   2. a loose file under the media root (the root is put in front of the name as it is,
//      with no separator of its own, so it normally ends with one),
//   3. a member of the resource archive named by the part before the first backslash
//      ("bgm" -> bgm.at2 / bgm.nme / bgm.det), in the install folder or else under the
//      media root.
// Every look-up goes through platform::FileSystem, so names match in any letter case.
// Nothing is cached: the archive files are opened anew for every request.
//
// Every call keeps its paths, tables and handles to itself, so any number of threads may
// load at once while another one changes the media root.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "base/memory_budget.h"
#include "data/archive_format.h"
#include "data/data_file.h"
#include "platform/files.h"

namespace kobu::data {

// A request name and every path made from it must fit a 260-byte buffer with its NUL.
inline constexpr std::size_t kMaxPathBytes = 259;

// What a charged load gives when the memory budget cannot take the file: nothing is read.
inline constexpr std::int64_t kOverBudget = -2;

class Resources {
 public:
  Resources(platform::FileSystem& files, base::Diagnostics& diagnostics);
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  // The path prefix of the game's disc (CP932); empty until a disc search sets it.
  void set_media_root(std::string_view root);
  std::string media_root() const;

  // Loads a whole data file into a new buffer put in `data` and returns its size: a loose
  // file's size, or for a member the bytes unpacked. Returns -1 when the file is found
  // nowhere or cannot be read, and then leaves `data` empty. An empty loose file loads
  // with size 0 (and a buffer of no bytes); callers treat anything below 1 as a failure.
  std::int64_t load_resource(std::string_view name, std::unique_ptr<std::uint8_t[]>& data);
  // The same with the bytes charged to `budget` (null: unbounded) before any is read: the
  // loose file's size, or for a member its stored and unpacked bytes until it is unpacked.
  // The charge goes to `charge`, which the caller keeps as long as it keeps the bytes. A
  // file the budget cannot take is not read: kOverBudget, and the budget's trace entry.
  std::int64_t load_resource(std::string_view name, std::unique_ptr<std::uint8_t[]>& data,
                             base::MemoryBudget* budget, base::MemoryCharge& charge);

  // The size load_resource would give, found without loading the file, and in `head` its
  // first `head_bytes` bytes (all of a shorter file; of a member, the first ones it
  // unpacks to). -1 (and no head) when the file is found nowhere or cannot be read.
  std::int64_t peek_resource(std::string_view name, std::size_t head_bytes, std::vector<std::uint8_t>& head);

  // Whether load_resource would find the name: a loose file, or a member listed in its
  // archive. Members are looked for in every entry, whatever the order of the index, and
  // nothing is unpacked, so a member whose stored data is broken still exists.
  bool resource_exists(std::string_view name);

  // A loose data file open for reading ("rb"): `name` in the install folder, else the
  // media root followed by `name`. Folders are never taken.
  DataFile open_data_file(std::string_view name);

 private:
  // Where a name was found: a loose file open at its start (`size` its size), or a member
  // whose stored bytes lie inside the data file, open at them (`size` the unpacked size).
  struct Located {
    DataFile file;
    std::int64_t size = 0;
    bool member = false;
    ArchiveEntry entry;
    std::string archive_base;
    std::string member_name;
  };
  // The look-up common to loading and peeking; nothing when the name is found nowhere,
  // or its member's entry is broken (logged).
  std::optional<Located> locate(std::string_view name);

  platform::FileSystem& files_;
  base::Diagnostics& diagnostics_;
  mutable std::mutex media_root_mutex_;
  std::string media_root_;
};

}  // namespace kobu::data
