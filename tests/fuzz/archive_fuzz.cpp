// Resource archives as the runtime reads members from them: the index, the name table and
// the unpacking of stored data, through Resources on files held in memory.
//   u16 n   the index file's size      u16 m   the name table's size
//   n bytes  "arc.at2"   m bytes  "arc.nme"   the rest  "arc.det"
// Every name of the name table (the first few) is loaded and tested for, and one that is
// not there.
#include "base/diagnostics.h"
#include "data/resources.h"
#include "platform/headless/headless_platform.h"
#include "tests/fuzz/fuzz_entry.h"
#include "tests/fuzz/support/data_folder.h"
#include "tests/fuzz/support/input_reader.h"
#include "tests/fuzz/support/memory_file_system.h"

namespace kobu::fuzz {
namespace {

constexpr std::size_t kMostNames = 8;

std::vector<std::uint8_t> to_vector(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace

int fuzz_archive(const std::uint8_t* data, std::size_t size) {
  static platform::HeadlessPlatform platform;
  InputReader in(data, size);
  const std::size_t index_size = in.u16();
  const std::size_t names_size = in.u16();
  const std::span<const std::uint8_t> index = in.bytes(index_size);
  const std::span<const std::uint8_t> names = in.bytes(names_size);
  const std::span<const std::uint8_t> stored = in.rest();

  MemoryFileSystem files;
  files.add("arc.at2", to_vector(index));
  files.add("arc.nme", to_vector(names));
  files.add("arc.det", to_vector(stored));
  base::Settings settings;
  settings.data_folder = empty_data_folder();
  base::HostState state;
  base::Diagnostics diagnostics(platform, settings, state);
  data::Resources resources(files, diagnostics);

  std::vector<std::string> wanted = {"absent"};
  const std::string_view table = as_text(names.data(), names.size());
  for (std::size_t at = 0; at < table.size() && wanted.size() <= kMostNames;) {
    const std::size_t end = std::min(table.find('\0', at), table.size());
    wanted.emplace_back(table.substr(at, end - at));
    at = end + 1;
  }
  for (const std::string& name : wanted) {
    const std::string path = "arc\\" + name;
    std::unique_ptr<std::uint8_t[]> bytes;
    const std::int64_t loaded = resources.load_resource(path, bytes);
    KOBU_FUZZ_EXPECT(loaded >= -1);
    KOBU_FUZZ_EXPECT(loaded < 0 ? bytes == nullptr : loaded == 0 || bytes != nullptr);
    // A stream unpacks to at most three times its size.
    KOBU_FUZZ_EXPECT(loaded <= static_cast<std::int64_t>(3 * stored.size()));
    resources.resource_exists(path);
  }
  return 0;
}

}  // namespace kobu::fuzz
