#include "vm/object_cache.h"

#include <algorithm>

#include "vm/machine.h"
#include "vm/script_context.h"

namespace kobu::vm {
namespace {

// The size of what a loader read: never more than the bytes it actually handed over.
std::int32_t loaded_size(std::int32_t result, const std::vector<std::uint8_t>& bytes) {
  if (result < 1) return 0;
  return static_cast<std::int32_t>(std::min<std::size_t>(static_cast<std::size_t>(result), bytes.size()));
}

}  // namespace

bool ObjectCache::load_code_image(CodeImage& image, std::string_view path, const ResourceLoader& load_resource) {
  // Whatever happens below, the image no longer shows its old program: a failed load
  // leaves it empty. (Keeping old shared bytes with the shared mark cleared would make the
  // next load free the cache's memory.)
  image.owned.clear();
  image.owned.shrink_to_fit();
  image.bytes = nullptr;
  image.size = 0;
  image.position = 0;
  image.shared = false;
  // Paths live in 260-byte buffers; a longer one names no file that can be loaded.
  if (path.size() > kMaxObjectPath || !load_resource) return false;

  for (std::int32_t k = 0; k < count_; ++k) {
    const Entry& e = entries_[static_cast<std::size_t>(k)];
    if (e.path == path) {
      image.bytes = e.bytes.data();
      image.size = e.size;
      image.shared = true;
      return true;
    }
  }

  if (count_ < kCacheEntries) {
    Entry& e = entries_[static_cast<std::size_t>(count_)];
    e.bytes.clear();
    const std::int32_t size = loaded_size(load_resource(path, e.bytes), e.bytes);
    if (size < 1) {
      e.bytes.clear();
      e.bytes.shrink_to_fit();
      return false;
    }
    e.path.assign(path);
    e.size = size;
    ++count_;
    image.bytes = e.bytes.data();
    image.size = size;
    image.shared = true;
    return true;
  }

  // The cache is full: the task reads its own copy and frees it with its image.
  const std::int32_t size = loaded_size(load_resource(path, image.owned), image.owned);
  if (size < 1) {
    image.owned.clear();
    image.owned.shrink_to_fit();
    return false;
  }
  image.bytes = image.owned.data();
  image.size = size;
  return true;
}

void ObjectCache::clear() {
  for (Entry& e : entries_) {
    e.path.clear();
    e.bytes.clear();
    e.bytes.shrink_to_fit();
    e.size = 0;
  }
  count_ = 0;
}

bool load_script(ScriptContext& ctx, std::string_view name) {
  Machine& m = ctx.machine();
  std::string path = "obj\\";
  path.append(name);
  path += ".o";
  if (!m.object_cache().load_code_image(ctx.code, path, m.resource_loader())) return false;
  ctx.state = 0;
  ctx.wake_time = m.clock_ms();
  ctx.script_name = std::string(name);
  ctx.line = -1;
  return true;
}

}  // namespace kobu::vm
