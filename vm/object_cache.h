#pragma once
// Compiled script object files ("obj\<name>.o"): loading them, and sharing the first 128
// distinct ones between every task that runs them.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vm/code_image.h"
#include "vm/limits.h"

namespace kobu::base {
class StateWriter;
class StateReader;
}  // namespace kobu::base

namespace kobu::vm {

class ScriptContext;

// Reads a whole data file by name: fills `bytes` with it and returns its size, or a value
// below 1 when the file cannot be read.
using ResourceLoader = std::function<std::int32_t(std::string_view name, std::vector<std::uint8_t>& bytes)>;

// The longest path an object file may have: paths live in 260-byte buffers.
inline constexpr std::size_t kMaxObjectPath = 259;

class ObjectCache {
 public:
  // Loads or shares the image of `path` into `image` (position 0). The first 128 distinct
  // paths are read once and shared (never evicted, never changed); after that every load
  // reads a private copy that the image owns. False when the file cannot be read; a failed
  // read never enters the cache, so a later load tries the file again.
  bool load_code_image(CodeImage& image, std::string_view path, const ResourceLoader& load_resource);

  std::int32_t count() const { return count_; }
  // Frees every cached image. Images still pointing at them must be detached first.
  void clear();

  // The cached images (machine_state.cpp); load_state reads into an empty cache. A shared
  // image is named by its entry: index_of gives it, -1 for bytes the cache does not hold.
  void save_state(base::StateWriter& out) const;
  bool load_state(base::StateReader& in);
  std::int32_t index_of(const std::uint8_t* bytes) const;
  // The bytes and size of entry `index` < count().
  const std::uint8_t* entry_bytes(std::int32_t index) const { return entries_[static_cast<std::size_t>(index)].bytes.data(); }
  std::int32_t entry_size(std::int32_t index) const { return entries_[static_cast<std::size_t>(index)].size; }

 private:
  struct Entry {
    std::string path;
    std::vector<std::uint8_t> bytes;
    std::int32_t size = 0;
  };
  std::array<Entry, kCacheEntries> entries_;
  std::int32_t count_ = 0;
};

// "obj\<name>.o" into the task's code image. On success the task is running (state 0),
// wakes at the current clock, is named `name` in error captions and has line -1; its
// variables and stacks are left alone.
bool load_script(ScriptContext& ctx, std::string_view name);

}  // namespace kobu::vm
