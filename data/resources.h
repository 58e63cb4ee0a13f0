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
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "data/data_file.h"
#include "platform/files.h"

namespace kobu::data {

// A request name and every path made from it must fit a 260-byte buffer with its NUL.
inline constexpr std::size_t kMaxPathBytes = 259;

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

  // Whether load_resource would find the name: a loose file, or a member listed in its
  // archive. Members are looked for in every entry, whatever the order of the index, and
  // nothing is unpacked, so a member whose stored data is broken still exists.
  bool resource_exists(std::string_view name);

  // A loose data file open for reading ("rb"): `name` in the install folder, else the
  // media root followed by `name`. Folders are never taken.
  DataFile open_data_file(std::string_view name);

 private:
  platform::FileSystem& files_;
  base::Diagnostics& diagnostics_;
  mutable std::mutex media_root_mutex_;
  std::string media_root_;
};

}  // namespace kobu::data
